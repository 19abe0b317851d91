// Cost of the gate kernel per stereo frame at 48 kHz on noise that switches it open and closed, beside the floor
// it could reach (the same delay, level estimate, average, state machine and gain conversion, with no sensor,
// gain-reduction word or meter), and on silence after a loud burst.
#include <algorithm>

#include "KernelBench.h"
#include "KyrGateDsp.h"
#include "dsp/PPMAnalyser.h"

using kernelbench::RATE;

namespace
{
// Threshold -30 dB (close -36), attack 1 ms, hold 5 ms, release 10 ms, floor -80 dB, both channels keyed.
float ms2tc(float ms) { return (float)((double)(10000.0f / ms) / RATE); }
const float ATTACK = ms2tc(1.0f);
const float RELEASE = ms2tc(10.0f);
const float HOLD = (float)(RATE * 5.0 / 1000.0);
constexpr float OPEN = -30.0f, CLOSE = -36.0f, FLOOR = -80.0f;

// Noise peaking at -6 dBFS for 25 ms, then at -60 dBFS for 25 ms, and so on: the gate opens and closes 20 times a
// second, and spends time in every state (opening, open, holding, closing, at the floor).
kernelbench::Signal switchingNoise()
{
  kernelbench::Signal sig;
  const size_t half = (size_t)(0.025 * RATE);
  for (size_t n = 0; n < sig.left.size(); ++n)
  {
    const float level = ((n / half) % 2 == 0) ? 1.0f : 0.002f;
    sig.left[n] *= level;
    sig.right[n] *= level;
  }
  return sig;
}

// What the effect runs per block while on: the input meter, the kernel and the collection of word 2.
struct GatePath
{
  KernelInfo info{};
  KyrGateDsp dsp;
  PPMAnalyser meter{RATE};
  float gainReduction = 1.0f;
  bool separateMeter;

  // The meter handed to the kernel (run inside its loop on the input), or with separate, in a pass of its own.
  explicit GatePath(bool separate = false) : separateMeter(separate)
  {
    dsp.SetInfoBlock(&info);
    dsp.init();
    if (!separateMeter) dsp.SetMeter(&meter, MiniDsp::MeterTap::kInput);
    info.minGain = 2.0f;
    const Coefficient list[] = {{KyrGateDsp::kCloseThreshold, CLOSE}, {KyrGateDsp::kOpenThreshold, OPEN},
                                {KyrGateDsp::kAttackStep, ATTACK},    {KyrGateDsp::kHoldLength, HOLD},
                                {KyrGateDsp::kReleaseStep, RELEASE},  {KyrGateDsp::kFloor, FLOOR},
                                {KyrGateDsp::kMode, 0.0f}};
    dsp.SetCoefficients(sizeof list / sizeof list[0], const_cast<Coefficient*>(list));
  }
  void Process(float** in, float** out, size_t n)
  {
    if (separateMeter) meter.process(in[0], in[1], (unsigned long)n);
    dsp.Process(in, 2, out, 2, (unsigned long)n);
    benchmark::DoNotOptimize(meter.Level());
    const float x = info.minGain;
    info.minGain = 2.0f;
    if (x != 2.0f) gainReduction = x;
  }
};

// The floor: per frame the same look-ahead and gain computer, written straight through.
struct PlainGate
{
  float delayL[KyrGateDsp::LOOKAHEAD] = {}, delayR[KyrGateDsp::LOOKAHEAD] = {};
  int pos = 0;
  float history[4] = {}, sum = 0.0f;
  int hpos = 0;
  float gain = 0.0f;
  int hold = 0, closed = 1;

  void Process(float** in, float** out, size_t n)
  {
    const int holdLength = (int)HOLD;
    for (size_t i = 0; i < n; ++i)
    {
      const float L = in[0][i], R = in[1][i];
      const float dL = delayL[pos], dR = delayR[pos];
      delayL[pos] = L;
      delayR[pos] = R;
      pos = (pos + 1 == KyrGateDsp::LOOKAHEAD) ? 0 : pos + 1;

      const float aL = std::fabs(L), aR = std::fabs(R);
      const float e = KyrGateDsp::levelDb(aL > aR ? aL : aR);
      sum = (sum - history[hpos]) + e;
      history[hpos] = e;
      hpos = (hpos + 1) & 3;
      const float avg = sum * 0.25f;
      if (closed == 0)
      {
        if (CLOSE > avg)
        {
          if (hold != 0) --hold; else closed = 1;
        }
        else
        {
          gain = gain + ATTACK < 0.0f ? gain + ATTACK : 0.0f;
          hold = holdLength;
        }
      }
      else if (avg > OPEN)
      {
        closed = 0;
        hold = holdLength;
      }
      else
      {
        gain = gain - RELEASE > FLOOR ? gain - RELEASE : FLOOR;
      }
      const float g = KyrGateDsp::dbToGain(gain);
      out[0][i] = dL * g;
      out[1][i] = dR * g;
    }
  }
};

void BM_GateKernel(benchmark::State& state)
{
  GatePath path;
  kernelbench::Signal sig = switchingNoise();
  kernelbench::Run(state, path, sig);
}

void BM_GateFloor(benchmark::State& state)
{
  PlainGate plain;
  kernelbench::Signal sig = switchingNoise();
  kernelbench::Run(state, plain, sig);
}

void BM_GateKernelOverFloor(benchmark::State& state)
{
  GatePath path;
  PlainGate plain;
  kernelbench::Signal a = switchingNoise(), b = switchingNoise();
  kernelbench::KernelOverFloor(state, path, plain, a, b);
}

// The meter in the kernel's loop against the meter in a pass of its own before the kernel.
void BM_GateMeterInLoopOverOwnPass(benchmark::State& state)
{
  GatePath inLoop, ownPass(true);
  kernelbench::Signal a = switchingNoise(), b = switchingNoise();
  kernelbench::MeterInLoopOverOwnPass(state, inLoop, ownPass, a, b);
}

// One second at full scale, then ten seconds of digital silence: the gate has closed to its floor and the meter
// has fallen; nothing in the gate recurses on audio, so silence costs what noise costs.
void BM_GateSilenceAfterBurst(benchmark::State& state)
{
  GatePath path;
  kernelbench::SilenceAfterBurst(state, path, (size_t)RATE, (size_t)(10 * RATE));
}
// Silence (after a loud second: the gate closed at its floor) and the switching noise, alternated: "silence/noise"
// must stay below 1.
void BM_GateSilenceOverNoise(benchmark::State& state)
{
  GatePath quiet, noisy;
  kernelbench::Signal loud(1.0f), silent = switchingNoise(), noise = switchingNoise();
  for (size_t done = 0; done < (size_t)RATE; done += 480) loud.Block(quiet, 480);
  std::fill(silent.left.begin(), silent.left.end(), 0.0f);
  std::fill(silent.right.begin(), silent.right.end(), 0.0f);
  kernelbench::Alternate(state, quiet, noisy, silent, noise, "silence", "noise");
}
} // namespace

BENCHMARK(BM_GateKernel)->Arg(64)->Arg(512);
BENCHMARK(BM_GateFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_GateKernelOverFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_GateMeterInLoopOverOwnPass)->Arg(64)->Arg(512);
BENCHMARK(BM_GateSilenceAfterBurst)->Arg(64)->Arg(512);
BENCHMARK(BM_GateSilenceOverNoise)->Arg(64)->Arg(512);
