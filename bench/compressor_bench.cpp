// Cost of the compressor kernel per stereo frame at 48 kHz on noise that it is compressing, beside the floor
// it could reach (the same detector and gain arithmetic with fixed gains: no ramps, noise, sensor or meters),
// and on silence after a loud burst.
#include "KernelBench.h"
#include "LumivexCompressorDsp.h"
#include "dsp/PPMAnalyser.h"

using kernelbench::RATE;

namespace
{
// Threshold -30 dB, ratio 4:1, attack 1 ms, release 100 ms: noise peaking at -6 dBFS is reduced by 15-18 dB.
constexpr float THRESHOLD = -30.0f * 0.015625f;
constexpr float RATIO = 0.75f * 0.5f;
const float ATTACK = -(float)std::exp(-1.0 / (0.001 * RATE));
const float RELEASE = (float)std::exp(-1.0 / (RATE * 0.1));

// What the effect runs per block while on: the kernel, its peak meter (handed to the kernel) and the collection
// of word 2.
struct CompressorPath
{
  KernelInfo info{};
  LumivexCompressorDsp dsp;
  PPMAnalyser meter{RATE};
  float gainReduction = 1.0f;

  CompressorPath()
  {
    dsp.SetInfoBlock(&info);
    dsp.init();
    dsp.SetMeter(&meter, MiniDsp::MeterTap::kOutput);
    const Coefficient list[] = {{LumivexCompressorDsp::kInputGain, 1.0f}, {LumivexCompressorDsp::kOutputGain, 1.5f},
                                {LumivexCompressorDsp::kThreshold, THRESHOLD}, {LumivexCompressorDsp::kRatio, RATIO},
                                {LumivexCompressorDsp::kAttack, ATTACK},       {LumivexCompressorDsp::kRelease, RELEASE}};
    for (const Coefficient& c : list) dsp.SetCoefficient(c.id, c.value);
  }
  void Process(float** in, float** out, size_t n)
  {
    dsp.Process(in, 2, out, 2, (unsigned long)n);
    benchmark::DoNotOptimize(meter.Level());
    gainReduction = info.minGain;
    info.minGain = 2.0f;
  }
};

// The floor: per frame the same detector, gain computer and exponential, with constant gains.
struct PlainCompressor
{
  float overshoot = 0.0f, gr = 0.0f;
  float inGain = 1.0f, outGain = 1.5f;

  void Process(float** in, float** out, size_t n)
  {
    const float attackGain = ATTACK + 1.0f, ratioGain = RATIO * 0.166f;
    float s0 = overshoot, g = gr;
    for (size_t i = 0; i < n; ++i)
    {
      float L = in[0][i] * inGain, R = in[1][i] * inGain;
      const float aL = std::fabs(L), aR = std::fabs(R);
      float h = aL > aR ? aL : aR;
      if (!(h <= 1.0f)) h = 1.0f;
      const float m = (LumivexCompressorDsp::ApproxLg(h) * 0.7525f) * 4.0f - THRESHOLD;
      float s = (ratioGain * (m > 0.0f ? m : 0.0f)) * attackGain - s0 * ATTACK;
      s0 = s = (s + 1e-18f) - 1e-18f;
      g = s > g ? (s - g) * 0.2f + g : g * RELEASE;
      g = (g + 1e-18f) - 1e-18f;
      const float k = LumivexCompressorDsp::ApproxExp(g) * outGain;
      out[0][i] = L * k;
      out[1][i] = R * k;
    }
    overshoot = s0;
    gr = g;
  }
};

void BM_CompressorKernel(benchmark::State& state)
{
  CompressorPath path;
  kernelbench::Signal sig;
  kernelbench::Run(state, path, sig);
}

void BM_CompressorFloor(benchmark::State& state)
{
  PlainCompressor plain;
  kernelbench::Signal sig;
  kernelbench::Run(state, plain, sig);
}

void BM_CompressorKernelOverFloor(benchmark::State& state)
{
  CompressorPath path;
  PlainCompressor plain;
  kernelbench::Signal a, b;
  kernelbench::KernelOverFloor(state, path, plain, a, b);
}

// One second at full scale, then a minute of digital silence (release 100 ms): the gain computer's states and
// the meter must have settled on normal numbers or exact zero by then.
void BM_CompressorSilenceAfterBurst(benchmark::State& state)
{
  CompressorPath path;
  kernelbench::SilenceAfterBurst(state, path, (size_t)RATE, (size_t)(60 * RATE));
}
} // namespace

BENCHMARK(BM_CompressorKernel)->Arg(64)->Arg(512);
BENCHMARK(BM_CompressorFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_CompressorKernelOverFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_CompressorSilenceAfterBurst)->Arg(64)->Arg(512);
