// Cost of the reverb kernel per stereo frame at 48 kHz on noise at its longest room size, beside the floor it could
// reach (the same tone filter, combs, diffusers and mix with their flushes, with no sensor, block check or meter),
// and on silence after a loud burst.
#include <algorithm>

#include "KernelBench.h"
#include "LumivexVerbKernel.h"
#include "dsp/PPMAnalyser.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using kernelbench::RATE;

namespace
{
// Size 1 (comb feedback 0.98), damping parameter 0.5, mix 0.5 (wet 0.5, dry 0.75), tone 0.75 (high-pass form,
// pole 0.9064904), as the effect would send them.
constexpr float SIZE = 1.0f, DAMPING = 0.5f, WET = 0.25f, DRY = 0.75f, TONE_FORM = 1.0f, TONE_POLE = 0.9064904f;

// What the effect runs per block while on: the kernel and its peak meter, handed to the kernel.
struct VerbPath
{
  KernelInfo info{};
  LumivexVerbKernel dsp;
  PPMAnalyser meter{RATE};

  explicit VerbPath(float size = SIZE)
  {
    dsp.SetInfoBlock(&info);
    dsp.init();
    dsp.SetMeter(&meter, MiniDsp::MeterTap::kOutput);
    dsp.SetCoefficient(LumivexVerbKernel::kRoomSize, size);
    dsp.SetCoefficient(LumivexVerbKernel::kDamping, DAMPING);
    dsp.SetCoefficient(LumivexVerbKernel::kWet, WET);
    dsp.SetCoefficient(LumivexVerbKernel::kDry, DRY);
    dsp.SetCoefficient(LumivexVerbKernel::kToneForm, TONE_FORM);
    dsp.SetCoefficient(LumivexVerbKernel::kTone, TONE_POLE);
  }
  void Process(float** in, float** out, size_t n)
  {
    dsp.Process(in, 2, out, 2, (unsigned long)n);
    benchmark::DoNotOptimize(meter.Level());
  }
};

// The same filters on delay lines of the same lengths, run straight through frame by frame: the floor of the
// arrangement the kernel had before its stretches.
struct PlainVerb
{
  static constexpr int COMBS = LumivexVerbKernel::NUM_COMBS, ALLPASSES = LumivexVerbKernel::NUM_ALLPASSES;
  std::vector<float> lines[2][COMBS + ALLPASSES];
  comb combs[2][COMBS];
  allpass allpasses[2][ALLPASSES];
  OnePole tone[2];
  float wet = WET + WET, dry = DRY;

  PlainVerb()
  {
    const int* combLengths = LumivexVerbKernel::COMB_LENGTHS;
    const int* allpassLengths = LumivexVerbKernel::ALLPASS_LENGTHS;
    for (int ch = 0; ch < 2; ++ch)
    {
      const int spread = ch * LumivexVerbKernel::STEREO_SPREAD;
      for (int k = 0; k < COMBS; ++k)
      {
        lines[ch][k].assign((size_t)(combLengths[k] + spread), 0.0f);
        combs[ch][k].setbuffer(lines[ch][k].data(), combLengths[k] + spread);
        combs[ch][k].setfeedback(SIZE * 0.28f + 0.7f);
        combs[ch][k].setdamp(DAMPING * 0.4f);
      }
      for (int k = 0; k < ALLPASSES; ++k)
      {
        lines[ch][COMBS + k].assign((size_t)(allpassLengths[k] + spread), 0.0f);
        allpasses[ch][k].setbuffer(lines[ch][COMBS + k].data(), allpassLengths[k] + spread);
        allpasses[ch][k].setfeedback(0.5f);
      }
      tone[ch].highPass = (int)TONE_FORM;
      tone[ch].setcoeff(TONE_POLE);
    }
  }
  void Process(float** in, float** out, size_t n)
  {
    for (size_t i = 0; i < n; ++i)
    {
      const float xl = in[0][i], xr = in[1][i];
      const float yl = tone[0].process(xl * 0.015f), yr = tone[1].process(xr * 0.015f);
      float aL = 0.0f, aR = 0.0f;
      for (int k = 0; k < COMBS; ++k)
      {
        aL += combs[0][k].process(yl);
        aR += combs[1][k].process(yr);
      }
      for (int k = 0; k < ALLPASSES; ++k)
      {
        aL = allpasses[0][k].process(aL);
        aR = allpasses[1][k].process(aR);
      }
      out[0][i] = xl * dry + aL * wet;
      out[1][i] = aR * wet + xr * dry;
    }
  }
};

// The floor of the kernel's arrangement: the same arithmetic on plain arrays in stretches between line wraps,
// per channel the tone filter and the eight combs in one loop, then the diffusers, then the mix; one damping,
// feedback and tone setting for all, the diffusers four frames at a time as the kernel runs them, no sensor,
// meter or finite check.
struct PlainVerbStretches
{
  static constexpr int COMBS = LumivexVerbKernel::NUM_COMBS, ALLPASSES = LumivexVerbKernel::NUM_ALLPASSES;
  std::vector<float> lines[2][COMBS + ALLPASSES];
  int pos[2][COMBS + ALLPASSES] = {};
  float combState[2][COMBS] = {}, toneState[2] = {};
  OnePole tone;
  const float feedback = SIZE * 0.28f + 0.7f, damp = DAMPING * 0.4f, pass = 1.0f - DAMPING * 0.4f;
  const float wet = WET + WET, dry = DRY;

  PlainVerbStretches()
  {
    for (int ch = 0; ch < 2; ++ch)
    {
      const int spread = ch * LumivexVerbKernel::STEREO_SPREAD;
      for (int k = 0; k < COMBS; ++k) lines[ch][k].assign((size_t)(LumivexVerbKernel::COMB_LENGTHS[k] + spread), 0.0f);
      for (int k = 0; k < ALLPASSES; ++k)
        lines[ch][COMBS + k].assign((size_t)(LumivexVerbKernel::ALLPASS_LENGTHS[k] + spread), 0.0f);
    }
    tone.highPass = (int)TONE_FORM;
    tone.setcoeff(TONE_POLE);
  }
  void Process(float** in, float** out, size_t frames)
  {
    float acc[2][256];
    for (size_t done = 0; done < frames;)
    {
      size_t n = std::min<size_t>(frames - done, 256);
      for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < COMBS + ALLPASSES; ++k) n = std::min(n, lines[ch][k].size() - (size_t)pos[ch][k]);
      for (int ch = 0; ch < 2; ++ch)
      {
        float* line[COMBS];
        float st[COMBS];
        for (int k = 0; k < COMBS; ++k) line[k] = lines[ch][k].data() + pos[ch][k], st[k] = combState[ch][k];
        float ts = toneState[ch];
        const float* x = in[ch] + done;
        for (size_t i = 0; i < n; ++i)
        {
          const float u = x[i] * 0.015f;
          const float y = u * tone.a0 + ts;
          ts = verbFlush(tone.b1 * y + tone.a1 * u);
          float a = 0.0f;
          for (int k = 0; k < COMBS; ++k)
          {
            const float o = verbFlush(line[k][i]);
            st[k] = verbFlush(st[k] * damp + o * pass);
            line[k][i] = st[k] * feedback + y;
            a += o;
          }
          acc[ch][i] = a;
        }
        toneState[ch] = ts;
        for (int k = 0; k < COMBS; ++k) combState[ch][k] = st[k];
        for (int k = 0; k < ALLPASSES; ++k)
        {
          float* d = lines[ch][COMBS + k].data() + pos[ch][COMBS + k];
          size_t i = 0;
#if defined(__SSE2__)
          const __m128 half = _mm_set1_ps(0.5f), tiny = _mm_set1_ps(1e-18f), minusTiny = _mm_set1_ps(-1e-18f);
          const __m128 silence = _mm_set1_ps(VERB_SILENCE), sign = _mm_set1_ps(-0.0f);
          for (; i + 4 <= n; i += 4)
          {
            const __m128 v = _mm_loadu_ps(d + i);
            const __m128 quiet = _mm_cmplt_ps(_mm_andnot_ps(sign, v), silence);
            const __m128 delayed = _mm_andnot_ps(quiet, _mm_add_ps(_mm_add_ps(v, tiny), minusTiny));
            const __m128 a = _mm_loadu_ps(acc[ch] + i);
            _mm_storeu_ps(d + i, _mm_add_ps(_mm_mul_ps(delayed, half), a));
            _mm_storeu_ps(acc[ch] + i, _mm_sub_ps(delayed, a));
          }
#endif
          for (; i < n; ++i)
          {
            const float delayed = verbFlush(d[i]);
            d[i] = delayed * 0.5f + acc[ch][i];
            acc[ch][i] = delayed - acc[ch][i];
          }
        }
        for (int k = 0; k < COMBS + ALLPASSES; ++k)
          if ((size_t)(pos[ch][k] += (int)n) == lines[ch][k].size()) pos[ch][k] = 0;
      }
      for (size_t i = 0; i < n; ++i)
      {
        out[0][done + i] = in[0][done + i] * dry + acc[0][i] * wet;
        out[1][done + i] = acc[1][i] * wet + in[1][done + i] * dry;
      }
      done += n;
    }
  }
};

void BM_ReverbKernel(benchmark::State& state)
{
  VerbPath path;
  kernelbench::Signal sig;
  kernelbench::Run(state, path, sig);
}

void BM_ReverbFloor(benchmark::State& state)
{
  PlainVerbStretches plain;
  kernelbench::Signal sig;
  kernelbench::Run(state, plain, sig);
}

void BM_ReverbFloorFrameByFrame(benchmark::State& state)
{
  PlainVerb plain;
  kernelbench::Signal sig;
  kernelbench::Run(state, plain, sig);
}

void BM_ReverbKernelOverFloor(benchmark::State& state)
{
  VerbPath path;
  PlainVerbStretches plain;
  kernelbench::Signal a, b;
  kernelbench::KernelOverFloor(state, path, plain, a, b);
}

// One second at full scale, then 20 s of digital silence at size 0.5 (comb feedback 0.84, about 50 dB/s): by then a
// tail without flushes would have fallen some 1000 dB, deep into denormals; this one has ended in exact zeros.
void BM_ReverbSilenceAfterBurst(benchmark::State& state)
{
  VerbPath path(0.5f);
  kernelbench::SilenceAfterBurst(state, path, (size_t)RATE, (size_t)(20 * RATE));
}
} // namespace

BENCHMARK(BM_ReverbKernel)->Arg(64)->Arg(512);
BENCHMARK(BM_ReverbFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_ReverbFloorFrameByFrame)->Arg(64)->Arg(512);
BENCHMARK(BM_ReverbKernelOverFloor)->Arg(64)->Arg(512);
BENCHMARK(BM_ReverbSilenceAfterBurst)->Arg(64)->Arg(512);
