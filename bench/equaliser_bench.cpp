// Cost of the equaliser kernel per stereo frame at 48 kHz with every band active, beside the floor it could
// reach (four plain double biquads: no ramps, noise, sensor or meter), and on silence after a loud burst.
#include "KernelBench.h"
#include "LumivexEqDsp.h"
#include "LumivexHF.h"
#include "LumivexLF.h"
#include "LumivexParametric.h"
#include "dsp/PPMAnalyser.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What the effect runs per block while on: the kernel and its peak meter, handed to the kernel.
struct EqPath
{
  KernelInfo info{};
  LumivexEqDsp dsp;
  PPMAnalyser meter{RATE};

  explicit EqPath(const Design& d)
  {
    dsp.SetInfoBlock(&info);
    dsp.init();
    dsp.SetMeter(&meter);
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
    benchmark::DoNotOptimize(meter.Level());
  }
};

// The floor: the same four direct-form-I biquads in double, in the same order, rounding to float between
// filters, run as the kernel runs them (one loop, both channels as two SSE2 lanes), and nothing else: no noise,
// gains, ramps, sensor or meter.
struct PlainBiquadLanes
{
  double c[4][5];
  double s[4][8] = {};

  explicit PlainBiquadLanes(const Design& d)
  {
    for (int b = 0; b < 4; ++b)
      for (int k = 0; k < 5; ++k) c[b][k] = d.coefs[b][k];
  }
#if defined(__SSE2__)
  void Process(float** in, float** out, size_t n)
  {
    __m128d k[4][5], x1[4], x2[4], y1[4], y2[4];
    for (int b = 0; b < 4; ++b)
    {
      for (int j = 0; j < 5; ++j) k[b][j] = _mm_set1_pd(c[b][j]);
      x1[b] = _mm_loadu_pd(s[b]);
      x2[b] = _mm_loadu_pd(s[b] + 2);
      y1[b] = _mm_loadu_pd(s[b] + 4);
      y2[b] = _mm_loadu_pd(s[b] + 6);
    }
    for (size_t i = 0; i < n; ++i)
    {
      __m128 v = _mm_unpacklo_ps(_mm_load_ss(in[0] + i), _mm_load_ss(in[1] + i));
      for (int b = 3; b >= 0; --b)
      {
        const __m128d x = _mm_cvtps_pd(v);
        __m128d y = _mm_add_pd(_mm_mul_pd(x1[b], k[b][1]), _mm_mul_pd(x, k[b][0]));
        y = _mm_add_pd(y, _mm_mul_pd(x2[b], k[b][2]));
        y = _mm_sub_pd(y, _mm_mul_pd(y1[b], k[b][3]));
        y = _mm_sub_pd(y, _mm_mul_pd(y2[b], k[b][4]));
        x2[b] = x1[b], x1[b] = x, y2[b] = y1[b], y1[b] = y;
        v = _mm_cvtpd_ps(y);
      }
      _mm_store_ss(out[0] + i, v);
      _mm_store_ss(out[1] + i, _mm_shuffle_ps(v, v, 1));
    }
    for (int b = 0; b < 4; ++b)
    {
      _mm_storeu_pd(s[b], x1[b]);
      _mm_storeu_pd(s[b] + 2, x2[b]);
      _mm_storeu_pd(s[b] + 4, y1[b]);
      _mm_storeu_pd(s[b] + 6, y2[b]);
    }
  }
#endif
};

// The same filters one pass per filter in scalar double: the floor of the loop the kernel ran before its
// filters were chained.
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
  PlainBiquadLanes plain(d);
  kernelbench::Signal sig;
  kernelbench::Run(state, plain, sig);
}

void BM_EqFloorScalarPasses(benchmark::State& state)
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
  PlainBiquadLanes plain(d);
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
BENCHMARK(BM_EqFloorScalarPasses)->Arg(64)->Arg(512);
BENCHMARK(BM_EqKernelOverFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_EqSilenceAfterBurst)->Arg(64)->Arg(512);
