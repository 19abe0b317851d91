// Cost of the equaliser kernel per stereo frame at 48 kHz with every band active, beside the floor it could
// reach (four plain double biquads: no ramps, noise, sensor or meter), and on silence after a loud burst.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "LumivexEqDsp.h"
#include "LumivexHF.h"
#include "LumivexLF.h"
#include "LumivexParametric.h"
#include "PPMAnalyser.h"

using namespace Orvanne;

namespace
{
constexpr double kRate = 48000.0;
constexpr size_t kSignalFrames = 48000; // one second of noise, cycled

// The four sections with every band doing something: low shelf, two peaks, high shelf.
struct Design
{
  double coefs[4][5];

  Design()
  {
    LumivexLF low((float)kRate, kSectionLow, kSectShelf);
    LumivexParametric lowMid((float)kRate, kSectionLowMid, kSectParametric);
    LumivexParametric highMid((float)kRate, kSectionHighMid, kSectParametric);
    LumivexHF high((float)kRate, kSectionHigh, kSectShelf);
    LumivexEqSection* s[4] = {&low, &lowMid, &highMid, &high};
    const float settings[4][3] = {{100.0f, 6.0f, 1.0f}, {1000.0f, -6.0f, 1.5f}, {5000.0f, 9.0f, 4.0f}, {8000.0f, 6.0f, 1.0f}};
    for (int b = 0; b < 4; ++b)
    {
      s[b]->frequency = settings[b][0];
      s[b]->gain = settings[b][1];
      s[b]->q = settings[b][2];
      s[b]->Recalc();
      for (int k = 0; k < 5; ++k) coefs[b][k] = s[b]->coefs[k];
    }
  }
};

// What the effect runs per block while on: the kernel and its peak meter.
struct EqPath
{
  KernelInfo info{};
  LumivexEqDsp dsp;
  PPMAnalyser meter{kRate};

  explicit EqPath(const Design& d)
  {
    dsp.SetInfoBlock(&info);
    dsp.init();
    dsp.SetCoefficient(LumivexEqDsp::kInputGainId, 0.9f);
    dsp.SetCoefficient(LumivexEqDsp::kOutputGainId, 1.1f);
    for (int b = 0; b < 4; ++b)
    {
      EqCoefficient list[5];
      for (int k = 0; k < 5; ++k) list[k] = {LumivexEqDsp::CoefficientId(b, k), d.coefs[b][k]};
      dsp.SetCoefficientsDouble(5, list);
    }
  }
  void Process(float** in, float** out, size_t n)
  {
    dsp.Process(in, 2, out, 2, (unsigned long)n);
    benchmark::DoNotOptimize(meter.process(out[0], out[1], (unsigned long)n));
  }
};

// The floor: the same four direct-form-I biquads in double, same order and channel interleave, nothing else.
struct PlainBiquads
{
  double c[4][5];
  double s[4][8] = {};

  explicit PlainBiquads(const Design& d)
  {
    for (int b = 0; b < 4; ++b)
      for (int k = 0; k < 5; ++k) c[b][k] = d.coefs[b][k];
  }
  void Process(float** in, float** out, size_t n)
  {
    const float* srcL = in[0];
    const float* srcR = in[1];
    for (int b = 3; b >= 0; --b)
    {
      const double* k = c[b];
      double* st = s[b];
      for (size_t i = 0; i < n; ++i)
      {
        const double xl = srcL[i], xr = srcR[i];
        const double yl = ((st[0] * k[1] + xl * k[0]) + st[1] * k[2]) - st[2] * k[3] - st[3] * k[4];
        st[1] = st[0], st[0] = xl, st[3] = st[2], st[2] = yl;
        out[0][i] = (float)yl;
        const double yr = ((st[4] * k[1] + xr * k[0]) + st[5] * k[2]) - st[6] * k[3] - st[7] * k[4];
        st[5] = st[4], st[4] = xr, st[7] = st[6], st[6] = yr;
        out[1][i] = (float)yr;
      }
      srcL = out[0];
      srcR = out[1];
    }
  }
};

// Stereo noise, cycled block by block through the processor.
struct Signal
{
  std::vector<float> left, right, outL, outR;
  size_t pos = 0;

  Signal() : outL(kSignalFrames), outR(kSignalFrames)
  {
    uint32_t seed = 99u; // uniform in [-0.5, 0.5), the same on every machine
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return (float)(seed >> 8) * (1.0f / 16777216.0f) - 0.5f;
    };
    for (size_t i = 0; i < kSignalFrames; ++i) left.push_back(next()), right.push_back(next());
  }
  template <typename P>
  void Block(P& p, size_t n)
  {
    if (pos + n > kSignalFrames) pos = 0;
    float* in[2] = {left.data() + pos, right.data() + pos};
    float* out[2] = {outL.data() + pos, outR.data() + pos};
    p.Process(in, out, n);
    pos += n;
  }
};

// Reports seconds per stereo frame (printed with an SI prefix: 20n is 20 ns).
void PerFrame(benchmark::State& state, size_t block)
{
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)block);
  state.counters["per_frame"] = benchmark::Counter(
    (double)block, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename P>
void Run(benchmark::State& state, P& p, Signal& sig)
{
  const size_t block = (size_t)state.range(0);
  for (auto _ : state)
  {
    sig.Block(p, block);
    benchmark::ClobberMemory();
  }
  PerFrame(state, block);
}

void BM_EqKernel(benchmark::State& state)
{
  Design d;
  EqPath path(d);
  Signal sig;
  Run(state, path, sig);
}

void BM_EqFloor(benchmark::State& state)
{
  Design d;
  PlainBiquads plain(d);
  Signal sig;
  Run(state, plain, sig);
}

// Kernel and floor timed in alternation inside one benchmark, so their ratio comes from the same conditions.
void BM_EqKernelOverFloor(benchmark::State& state)
{
  const size_t block = (size_t)state.range(0);
  Design d;
  EqPath path(d);
  PlainBiquads plain(d);
  Signal a, b;
  double kernelNs = 0.0, floorNs = 0.0;
  for (auto _ : state)
  {
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < 16; ++r) a.Block(path, block);
    const auto t1 = std::chrono::steady_clock::now();
    for (int r = 0; r < 16; ++r) b.Block(plain, block);
    const auto t2 = std::chrono::steady_clock::now();
    kernelNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    floorNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double frames = (double)state.iterations() * 16.0 * (double)block;
  state.counters["kernel_ns_per_frame"] = kernelNs / frames;
  state.counters["floor_ns_per_frame"] = floorNs / frames;
  state.counters["kernel/floor"] = floorNs > 0.0 ? kernelNs / floorNs : 0.0;
}

// A second of loud noise, then a minute of digital silence: were the recursion or the meter running into
// denormals, the silent blocks would cost several times the noisy ones.
void BM_EqSilenceAfterBurst(benchmark::State& state)
{
  const size_t block = (size_t)state.range(0);
  Design d;
  EqPath path(d);
  Signal loud;
  for (size_t done = 0; done < kSignalFrames; done += block) loud.Block(path, block);
  std::vector<float> zl(block, 0.0f), zr(block, 0.0f), ol(block), orr(block);
  float* in[2] = {zl.data(), zr.data()};
  float* out[2] = {ol.data(), orr.data()};
  for (size_t done = 0; done < (size_t)(60 * kRate); done += block) path.Process(in, out, block);
  for (auto _ : state)
  {
    path.Process(in, out, block);
    benchmark::ClobberMemory();
  }
  PerFrame(state, block);
}
} // namespace

BENCHMARK(BM_EqKernel)->Arg(64)->Arg(512);
BENCHMARK(BM_EqFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_EqKernelOverFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_EqSilenceAfterBurst)->Arg(64)->Arg(512);
