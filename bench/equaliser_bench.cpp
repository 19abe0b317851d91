// Cost of the equaliser kernel per stereo frame at 48 kHz with every band active, beside the floor it could
// reach (four plain double biquads: no ramps, noise, sensor or meter), and on silence after a loud burst.
#include "KernelBench.h"
#include "LumivexEqDsp.h"
#include "LumivexHF.h"
#include "LumivexLF.h"
#include "LumivexParametric.h"
#include "dsp/PPMAnalyser.h"

using namespace Orvanne;
using kernelbench::RATE;

namespace
{
// The four sections with every band doing something: low shelf, two peaks, high shelf.
struct Design
{
  double coefs[4][5];

  Design()
  {
    LumivexLF low((float)RATE, kSectionLow, kSectShelf);
    LumivexParametric lowMid((float)RATE, kSectionLowMid, kSectParametric);
    LumivexParametric highMid((float)RATE, kSectionHighMid, kSectParametric);
    LumivexHF high((float)RATE, kSectionHigh, kSectShelf);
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
  PPMAnalyser meter{RATE};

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

void BM_EqKernel(benchmark::State& state)
{
  Design d;
  EqPath path(d);
  kernelbench::Signal sig;
  kernelbench::Run(state, path, sig);
}

void BM_EqFloor(benchmark::State& state)
{
  Design d;
  PlainBiquads plain(d);
  kernelbench::Signal sig;
  kernelbench::Run(state, plain, sig);
}

// Kernel and floor timed in alternation, so their ratio comes from the same conditions.
void BM_EqKernelOverFloor(benchmark::State& state)
{
  Design d;
  EqPath path(d);
  PlainBiquads plain(d);
  kernelbench::Signal a, b;
  kernelbench::KernelOverFloor(state, path, plain, a, b);
}

// A second of full-scale noise, then a minute of digital silence.
void BM_EqSilenceAfterBurst(benchmark::State& state)
{
  Design d;
  EqPath path(d);
  kernelbench::SilenceAfterBurst(state, path, (size_t)RATE, (size_t)(60 * RATE));
}
} // namespace

BENCHMARK(BM_EqKernel)->Arg(64)->Arg(512);
BENCHMARK(BM_EqFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_EqKernelOverFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_EqSilenceAfterBurst)->Arg(64)->Arg(512);
