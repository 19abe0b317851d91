// The equaliser kernel against the mathematics: the magnitude it measures on sines against the closed-form
// response of the sections it was given, ramps, coefficient grouping, the noise floor, denormals and recovery
// from non-finite input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "DspTestUtil.h"
#include "LumivexEqDsp.h"
#include "LumivexHF.h"
#include "LumivexLF.h"
#include "LumivexParametric.h"
#include "StereoBiquadChain.h"
#include "dsp/PPMAnalyser.h"

using namespace Orvanne;
using dsptest::toDb;

namespace
{
const double kFlat[5] = {1.0, 0.0, 0.0, 0.0, 0.0};

// A kernel wired to its info block, as the effect holds it.
struct EqKernel
{
  KernelInfo info{};
  LumivexEqDsp dsp;

  EqKernel()
  {
    dsp.SetInfoBlock(&info);
    dsp.init();
  }
  void SetBiquad(int biquad, const double* coefs)
  {
    EqCoefficient list[5];
    for (int k = 0; k < 5; ++k) list[k] = {LumivexEqDsp::CoefficientId(biquad, k), coefs[k]};
    dsp.SetCoefficientsDouble(5, list);
  }
  void Run(std::vector<float>& left, std::vector<float>& right, size_t block = 256)
  {
    dsptest::runStereo([&](float** in, float** out, size_t n) { dsp.Process(in, 2, out, 2, n); }, left, right,
                       block);
  }
  void RunSilence(size_t frames)
  {
    std::vector<float> l(frames, 0.0f), r(frames, 0.0f);
    Run(l, r);
  }
};

// The four sections of the equaliser for one setting, designed at a rate.
struct Bands
{
  std::unique_ptr<LumivexEqSection> s[4];

  Bands(double rate, SectType lowType, SectType highType)
  {
    s[0].reset(new LumivexLF((float)rate, kSectionLow, lowType));
    s[1].reset(new LumivexParametric((float)rate, kSectionLowMid, kSectParametric));
    s[2].reset(new LumivexParametric((float)rate, kSectionHighMid, kSectParametric));
    s[3].reset(new LumivexHF((float)rate, kSectionHigh, highType));
  }
  void Set(int band, float frequency, float gain, float q)
  {
    s[band]->frequency = frequency;
    s[band]->gain = gain;
    s[band]->q = q;
    s[band]->Recalc();
  }
  // Low shelf +6 dB at 100 Hz, peaks -6 dB at 1 kHz (Q 1.5) and +9 dB at 5 kHz (Q 4), high shelf +6 dB at 8 kHz.
  void SetEveryBandActive()
  {
    Set(0, 100.0f, 6.0f, 1.0f);
    Set(1, 1000.0f, -6.0f, 1.5f);
    Set(2, 5000.0f, 9.0f, 4.0f);
    Set(3, 8000.0f, 6.0f, 1.0f);
  }
  double Magnitude(double hz) const
  {
    double m = 1.0;
    for (const auto& section : s) m *= section->Magnitude(hz);
    return m;
  }
};

const double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0};

// Sums of sines on exact 10 Hz bins: a 0.1 s window holds whole cycles of every tone, so Goertzel reads each
// one's amplitude without leakage.
const double kTones[] = {30.0, 80.0, 150.0, 400.0, 1000.0, 2500.0, 5000.0, 8000.0, 12000.0, 16000.0};
constexpr double kToneAmplitude = 0.05;

// Drives a settled kernel with the tones and answers each tone's measured gain in dB.
std::vector<double> MeasureTones(EqKernel& k, double rate, const std::vector<double>& tones)
{
  const size_t settle = (size_t)(0.5 * rate), window = (size_t)(rate / 10.0);
  std::vector<float> left(settle + window, 0.0f);
  for (double f : tones)
  {
    const auto s = dsptest::sine(f, rate, left.size(), kToneAmplitude);
    for (size_t i = 0; i < left.size(); ++i) left[i] += s[i];
  }
  std::vector<float> right = left;
  k.Run(left, right);
  std::vector<double> gains;
  for (double f : tones)
  {
    const double l = std::abs(dsptest::goertzel(left.data() + settle, window, f, rate)) / kToneAmplitude;
    const double r = std::abs(dsptest::goertzel(right.data() + settle, window, f, rate)) / kToneAmplitude;
    EXPECT_NEAR(toDb(l), toDb(r), 1e-3) << f; // both channels filter alike
    gains.push_back(toDb(l));
  }
  return gains;
}
} // namespace

// Every band active, the effect's gains set: the measured magnitude is the product of the sections' closed-form
// responses times the two gains.
TEST(EqualiserKernel, MeasuredResponseIsTheSectionsProduct)
{
  const float inGain = 0.8f, outGain = 1.25f;
  for (double rate : kRates)
    for (int setting = 0; setting < 2; ++setting)
    {
      SCOPED_TRACE(::testing::Message() << "fs=" << rate << " setting " << setting);
      Bands bands(rate, setting == 0 ? kSectShelf : kSectPass, setting == 0 ? kSectShelf : kSectPass);
      if (setting == 0)
      {
        bands.Set(0, 100.0f, 6.0f, 1.0f);   // low shelf
        bands.Set(1, 1000.0f, -6.0f, 1.5f); // peaks
        bands.Set(2, 5000.0f, 9.0f, 4.0f);
        bands.Set(3, 8000.0f, 6.0f, 1.0f); // high shelf
      }
      else
      {
        bands.Set(0, 80.0f, 0.0f, 0.70710678f); // high-pass
        bands.Set(1, 300.0f, 12.0f, 0.667f);
        bands.Set(2, 3000.0f, -12.0f, 4.0f);
        bands.Set(3, 12000.0f, 0.0f, 0.70710678f); // low-pass
      }
      EqKernel k;
      k.dsp.SetCoefficient(LumivexEqDsp::kInputGainId, inGain);
      k.dsp.SetCoefficient(LumivexEqDsp::kOutputGainId, outGain);
      for (int b = 0; b < 4; ++b) k.SetBiquad(b, bands.s[b]->coefs);

      const std::vector<double> tones(std::begin(kTones), std::end(kTones));
      const std::vector<double> measured = MeasureTones(k, rate, tones);
      for (size_t t = 0; t < tones.size(); ++t)
        EXPECT_NEAR(measured[t], toDb(bands.Magnitude(tones[t]) * inGain * outGain), 0.01) << tones[t] << " Hz";
    }
}

// One band at a time: the kernel delivers what the design promises at its set frequency.
TEST(EqualiserKernel, MeasuredGainAtTheSetFrequency)
{
  struct Case
  {
    int band;
    SectType type;
    float frequency, gain, q;
    double expectDb;
  };
  const Case cases[] = {
    {1, kSectParametric, 1000.0f, 12.0f, 1.5f, 12.0},
    {2, kSectParametric, 5000.0f, -9.0f, 4.0f, -9.0},
    {0, kSectPass, 1000.0f, 0.0f, 0.70710678f, -3.0103}, // high-pass corner
    {3, kSectPass, 1000.0f, 0.0f, 0.70710678f, -3.0103}, // low-pass corner
  };
  for (double rate : kRates)
    for (const Case& c : cases)
    {
      Bands bands(rate, c.type == kSectParametric ? kSectShelf : c.type, c.type == kSectParametric ? kSectShelf : c.type);
      bands.Set(c.band, c.frequency, c.gain, c.q);
      EqKernel k;
      for (int b = 0; b < 4; ++b) k.SetBiquad(b, b == c.band ? bands.s[b]->coefs : kFlat);
      const double measured = MeasureTones(k, rate, {(double)c.frequency})[0];
      EXPECT_NEAR(measured, c.expectDb, 0.02) << "band " << c.band << " fs=" << rate;
    }
}

// The low shelf at 15-25 Hz and high rates, where single-precision coefficients sat on or outside the unit
// circle: stable under noise, and its measured bass lift is the designed one. Sections asked for frequencies
// at or above Nyquist (22.05 and 32 kHz sessions) and a high shelf beyond its range stay stable too.
TEST(EqualiserKernel, StableAtTheExtremes)
{
  struct Case
  {
    int band;
    SectType type;
    float frequency, gain, q;
    double rate;
  };
  std::vector<Case> cases;
  for (double rate : {176400.0, 192000.0})
    for (float f : {15.0f, 20.0f, 25.0f})
      for (float g : {-18.0f, 12.0f, 18.0f}) cases.push_back({0, kSectShelf, f, g, 1.0f, rate});
  for (double rate : {22050.0, 32000.0})
  {
    cases.push_back({1, kSectParametric, 20000.0f, 18.0f, 4.0f, rate});
    cases.push_back({0, kSectPass, 20000.0f, 0.0f, 4.0f, rate});
    cases.push_back({3, kSectPass, 20000.0f, 0.0f, 4.0f, rate});
    cases.push_back({3, kSectShelf, 20000.0f, 25.0f, 1.0f, rate});
  }
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "band " << c.band << " f=" << c.frequency << " g=" << c.gain
                                      << " fs=" << c.rate);
    const SectType outer = c.type == kSectParametric ? kSectShelf : c.type;
    Bands bands(c.rate, outer, outer);
    bands.Set(c.band, c.frequency, c.gain, c.q);
    EqKernel k;
    for (int b = 0; b < 4; ++b) k.SetBiquad(b, b == c.band ? bands.s[b]->coefs : kFlat);

    k.RunSilence(1024); // the coefficients have landed (the fade-in from zero is not what this tests)
    dsptest::Noise noise(7u);
    std::vector<float> left = noise.block((size_t)(2 * c.rate), 0.5f), right = noise.block(left.size(), 0.5f);
    k.Run(left, right, 512);
    EXPECT_TRUE(dsptest::allFinite(left) && dsptest::allFinite(right));
    EXPECT_LT(std::max(dsptest::peak(left), dsptest::peak(right)), 20.0f * 0.5f);

    if (c.band == 0 && c.type == kSectShelf)
    {
      // 1 Hz bins: the tones below, at and above the corner, over a 1 s window after 1 s to settle.
      const std::vector<double> tones = {5.0, 10.0, (double)c.frequency, 100.0};
      const size_t settle = (size_t)c.rate, window = (size_t)c.rate;
      std::vector<float> l(settle + window, 0.0f);
      for (double f : tones)
      {
        const auto s = dsptest::sine(f, c.rate, l.size(), 0.1);
        for (size_t i = 0; i < l.size(); ++i) l[i] += s[i];
      }
      std::vector<float> r = l;
      k.Run(l, r, 512);
      for (double f : tones)
      {
        const double measured = std::abs(dsptest::goertzel(l.data() + settle, window, f, c.rate)) / 0.1;
        EXPECT_NEAR(toDb(measured), toDb(bands.s[0]->Magnitude(f)), 0.02) << f << " Hz";
      }
    }
  }
}

// Ramps glide over 512 samples from where they are, and land on their targets.
TEST(EqualiserKernel, RampsReachTheirTargets)
{
  EqKernel k;
  const double first[5] = {1.5, -1.9, 0.9, -1.8, 0.85};
  k.SetBiquad(1, first); // from silence: taken at once
  const LinearRampD& b0 = k.dsp.biquads[1].coef[0];
  EXPECT_EQ(b0.remaining(), 0);
  EXPECT_EQ(b0.target(), 1.5);

  const double second[5] = {0.5, -1.0, 0.25, -0.5, 0.1};
  k.SetBiquad(1, second);
  const double start = b0.current(), step = b0.step();
  EXPECT_EQ(b0.remaining(), 512);
  EXPECT_NEAR(step, (0.5 - 1.5) / 512, 1e-15);
  k.RunSilence(100);
  EXPECT_NEAR(b0.current(), start + 100 * step, 1e-14);

  // A restart mid-way continues from the value reached, and lands 512 samples after the restart.
  const double reached = b0.current();
  k.SetBiquad(1, first);
  EXPECT_EQ(b0.current(), reached);
  EXPECT_EQ(b0.remaining(), 512);
  k.RunSilence(511);
  EXPECT_EQ(b0.remaining(), 1);
  k.RunSilence(1);
  EXPECT_EQ(b0.remaining(), 0);
  for (int c = 0; c < 5; ++c)
  {
    EXPECT_NEAR(k.dsp.biquads[1].coef[c].current(), first[c], 1e-13);
    EXPECT_EQ(k.dsp.biquads[1].coef[c].next(), first[c]); // from then on exactly the target
  }

  // One coefficient id restarts one ramp only.
  k.dsp.SetCoefficient(9, 0.125f);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(k.dsp.biquads[1].coef[c].remaining(), c == 2 ? 512 : 0) << c;
  EXPECT_EQ(k.dsp.biquads[1].coef[2].target(), 0.125);
  // The gains: id 0 is biquad 0's input, id 1 biquad 3's output; the six others went to 1 and stay there.
  k.dsp.SetCoefficient(0, 0.5f);
  k.dsp.SetCoefficient(1, 2.0f);
  EXPECT_EQ(k.dsp.biquads[0].inGain.target(), 0.5);
  EXPECT_EQ(k.dsp.biquads[3].outGain.target(), 2.0);
  for (int b = 0; b < 4; ++b)
  {
    if (b != 0)
    {
      EXPECT_EQ(k.dsp.biquads[b].inGain.next(), 1.0);
    }
    if (b != 3)
    {
      EXPECT_EQ(k.dsp.biquads[b].outGain.next(), 1.0);
    }
  }
}

// How lists are grouped: a filter's five ramps restart together when its last id arrives; ids of that filter
// missing from the list keep their targets; unknown ids, non-finite values and empty lists change nothing.
TEST(EqualiserKernel, CoefficientListsAreGroupedPerFilter)
{
  const double base[5] = {1.0, 0.1, 0.2, 0.3, 0.4};
  struct Case
  {
    const char* name;
    std::vector<EqCoefficient> list;
    bool restarted;         // all five ramps of biquad 1 restarted
    double expected[5];     // biquad 1's targets afterwards
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
    {"four of five", {{7, 2.0}, {8, 2.1}, {9, 2.2}, {10, 2.3}}, false, {1.0, 0.1, 0.2, 0.3, 0.4}},
    {"all five", {{7, 2.0}, {8, 2.1}, {9, 2.2}, {10, 2.3}, {11, 2.4}}, true, {2.0, 2.1, 2.2, 2.3, 2.4}},
    {"last alone", {{11, 2.4}}, true, {1.0, 0.1, 0.2, 0.3, 2.4}},
    {"two and last", {{9, 2.2}, {22, 9.0}, {-1, 9.0}, {11, 2.4}}, true, {1.0, 0.1, 2.2, 0.3, 2.4}},
    {"unknown ids", {{22, 9.0}, {-1, 9.0}, {-32768, 9.0}}, false, {1.0, 0.1, 0.2, 0.3, 0.4}},
    {"a NaN in the set", {{7, 2.0}, {8, nan}, {9, 2.2}, {10, 2.3}, {11, 2.4}}, false, {1.0, 0.1, 0.2, 0.3, 0.4}},
    {"empty", {}, false, {1.0, 0.1, 0.2, 0.3, 0.4}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EqKernel k;
    k.SetBiquad(1, base);
    k.RunSilence(600);
    k.dsp.SetCoefficientsDouble((unsigned long)c.list.size(), c.list.data());
    for (int s = 0; s < 5; ++s)
    {
      EXPECT_EQ(k.dsp.biquads[1].coef[s].target(), c.expected[s]) << s;
      EXPECT_EQ(k.dsp.biquads[1].coef[s].remaining(), c.restarted ? 512 : 0) << s;
    }
    for (int b : {0, 2, 3})
      for (int s = 0; s < 5; ++s) EXPECT_EQ(k.dsp.biquads[b].coef[s].remaining(), 0) << b;
  }

  // The single-precision list groups the same way; gains in it apply one by one.
  EqKernel k;
  Coefficient list[] = {{0, 0.5f}, {12, 1.0f}, {13, 0.5f}, {14, 0.25f}, {15, 0.125f}, {16, 0.0625f}, {1, 4.0f}};
  k.dsp.SetCoefficients(7, list);
  const double expect[5] = {1.0, 0.5, 0.25, 0.125, 0.0625};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(k.dsp.biquads[2].coef[s].target(), expect[s]);
  EXPECT_EQ(k.dsp.biquads[0].inGain.target(), 0.5);
  EXPECT_EQ(k.dsp.biquads[3].outGain.target(), 4.0);
  // Non-finite single values are refused.
  k.dsp.SetCoefficient(3, std::numeric_limits<float>::quiet_NaN());
  k.dsp.SetCoefficient(0, std::numeric_limits<float>::infinity());
  EXPECT_EQ(k.dsp.biquads[0].coef[1].target(), 0.0);
  EXPECT_EQ(k.dsp.biquads[0].inGain.target(), 0.5);
}

// Until coefficients arrive the kernel is exactly silent; afterwards digital silence leaves only the -140 dB
// noise, which keeps every state away from denormals, also in the long tail after a loud burst.
TEST(EqualiserKernel, SilenceNoiseFloorAndNoDenormals)
{
  EqKernel fresh;
  dsptest::Noise noise(3u);
  std::vector<float> l = noise.block(2048), r = noise.block(2048);
  fresh.Run(l, r);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(l[i] == 0.0f && r[i] == 0.0f) << i;

  const double rate = 48000.0;
  Bands bands(rate, kSectShelf, kSectShelf);
  bands.Set(0, 20.0f, 18.0f, 1.0f);
  bands.Set(1, 100.0f, -18.0f, 4.0f);
  bands.Set(2, 5000.0f, 18.0f, 0.667f);
  bands.Set(3, 18000.0f, -18.0f, 1.0f);
  EqKernel k;
  for (int b = 0; b < 4; ++b) k.SetBiquad(b, bands.s[b]->coefs);
  std::vector<float> burstL = noise.block(4800), burstR = noise.block(4800);
  k.Run(burstL, burstR);

  const size_t silence = (size_t)(10 * rate);
  std::vector<float> sl(silence, 0.0f), sr(silence, 0.0f);
  k.Run(sl, sr);
  EXPECT_EQ(dsptest::countDenormals(sl) + dsptest::countDenormals(sr), 0u);
  for (const StereoBiquad& b : k.dsp.biquads)
    for (double s : {b.xl1, b.xl2, b.xr1, b.xr2, b.yl1, b.yl2, b.yr1, b.yr2})
      EXPECT_FALSE(dsptest::isDenormal(s) || s == 0.0) << s;
  // The last second is the noise floor, lifted by the bands: never exact zero, never above -100 dBFS.
  for (size_t i = silence - (size_t)rate; i < silence; ++i)
  {
    ASSERT_TRUE(sl[i] != 0.0f && std::fabs(sl[i]) < 1e-5f) << i << " " << sl[i];
    ASSERT_TRUE(sr[i] != 0.0f && std::fabs(sr[i]) < 1e-5f) << i << " " << sr[i];
  }
}

// Each filter's noise starts at its own table position: 256 apart in construction order, 16 positions.
TEST(EqualiserKernel, NoiseStartPositions)
{
  std::vector<std::unique_ptr<LumivexEqDsp>> kernels;
  for (int k = 0; k < 5; ++k) kernels.emplace_back(new LumivexEqDsp());
  const uint32_t first = kernels[0]->biquads[0].noise.index;
  for (int f = 0; f < 20; ++f)
    EXPECT_EQ(kernels[f / 4]->biquads[f % 4].noise.index, (first + 256u * (uint32_t)f) & 0xF00u) << f;
  EXPECT_EQ(kernels[4]->biquads[0].noise.index, first); // the seventeenth filter starts where the first did
  // Every table is the same, within +-1e-7.
  for (int k = 0; k < EqNoiseGen::kTableSize; ++k)
  {
    ASSERT_EQ(kernels[0]->biquads[0].noise.table[k], kernels[3]->biquads[2].noise.table[k]);
    ASSERT_LE(std::fabs(kernels[0]->biquads[0].noise.table[k]), 1e-7f);
  }
}

// One NaN and one infinite input sample spoil at most their own block: the next block is clean on both
// channels and the response is that of the sections again.
TEST(EqualiserKernel, RecoversFromNonFiniteInputByTheNextBlock)
{
  const double rate = 48000.0;
  Bands bands(rate, kSectShelf, kSectShelf);
  bands.SetEveryBandActive();
  EqKernel k;
  for (int b = 0; b < 4; ++b) k.SetBiquad(b, bands.s[b]->coefs);
  k.RunSilence(1024);

  std::vector<float> l = dsptest::sine(1000.0, rate, 256, 0.5), r = l;
  l[10] = std::numeric_limits<float>::quiet_NaN();
  r[20] = std::numeric_limits<float>::infinity();
  k.Run(l, r);
  EXPECT_FALSE(dsptest::allFinite(l)); // the block it is in may be spoilt

  const size_t frames = (size_t)rate;
  std::vector<float> nl = dsptest::sine(1000.0, rate, frames, 0.5), nr = nl;
  k.Run(nl, nr);
  EXPECT_TRUE(dsptest::allFinite(nl.data(), 256) && dsptest::allFinite(nr.data(), 256));
  EXPECT_TRUE(dsptest::allFinite(nl) && dsptest::allFinite(nr));
  const size_t window = (size_t)(rate / 10);
  const double gain = std::abs(dsptest::goertzel(nl.data() + frames - window, window, 1000.0, rate)) / 0.5;
  EXPECT_NEAR(toDb(gain), toDb(bands.Magnitude(1000.0)), 0.01);
}

// The sensor: input side to info word 1, output side to word 0; a suspended kernel still filters but does not
// sense; an empty block changes nothing.
TEST(EqualiserKernel, SensorWiringAndEmptyBlocks)
{
  EqKernel k;
  for (int b = 0; b < 4; ++b) k.SetBiquad(b, kFlat);
  k.dsp.SetCoefficient(LumivexEqDsp::kOutputGainId, 0.0f);
  k.RunSilence(512);
  std::vector<float> l(64, 0.5f), r(64, 0.5f);
  k.Run(l, r);
  EXPECT_EQ(k.info.word1, 1); // input present
  EXPECT_EQ(k.info.word0, 0); // output: only the noise of the later filters, below -80 dBFS

  const uint32_t index = k.dsp.biquads[0].noise.index;
  k.dsp.Process(nullptr, 2, nullptr, 2, 0);
  EXPECT_EQ(k.dsp.biquads[0].noise.index, index);

  k.dsp.SetActive(false);
  EXPECT_EQ(k.info.word1, 0);
  std::vector<float> l2(128, 0.5f), r2(128, 0.5f);
  k.Run(l2, r2);
  EXPECT_EQ(k.info.word1, 0);
  EXPECT_NE(k.dsp.biquads[0].noise.index, index); // still filtering
}

// The first coefficients after construction, with audio already flowing and the effect's gains fading in from
// 0: no transient above the signal's own steady level. Ramping a low band's coefficients up from 0 would ring
// 30-50 dB above it.
TEST(EqualiserKernel, FirstCoefficientsStartWithoutATransient)
{
  for (double rate : {48000.0, 192000.0})
    for (SectType type : {kSectPass, kSectShelf})
    {
      SCOPED_TRACE(::testing::Message() << "fs=" << rate << " type " << type);
      Bands bands(rate, type, kSectShelf);
      bands.Set(0, 20.0f, -18.0f, 0.70710678f);
      for (int b = 1; b < 4; ++b) bands.Set(b, 1000.0f, 0.0f, 1.0f);
      EqKernel k;
      k.dsp.SetCoefficient(LumivexEqDsp::kInputGainId, 0.0f); // as the effect's constructor does
      k.dsp.SetCoefficient(LumivexEqDsp::kOutputGainId, 0.0f);
      k.dsp.SetCoefficient(LumivexEqDsp::kInputGainId, 1.0f); // then its parameters
      k.dsp.SetCoefficient(LumivexEqDsp::kOutputGainId, 1.0f);
      for (int b = 0; b < 4; ++b) k.SetBiquad(b, bands.s[b]->coefs);

      dsptest::Noise noise(11u);
      const size_t frames = (size_t)(rate / 2);
      std::vector<float> l = noise.block(frames, 0.5f), r = noise.block(frames, 0.5f);
      k.Run(l, r, 512);
      const float start = std::max(dsptest::peak(l.data(), 4096), dsptest::peak(r.data(), 4096));
      const float steady = std::max(dsptest::peak(l.data() + frames / 2, frames / 2),
                                    dsptest::peak(r.data() + frames / 2, frames / 2));
      EXPECT_LT(start, 1.2f * steady);

      // Later changes glide between stable filters, also across a decade at the bottom of the range.
      bands.Set(0, 200.0f, 12.0f, 4.0f);
      k.SetBiquad(0, bands.s[0]->coefs);
      std::vector<float> l2 = noise.block(frames, 0.5f), r2 = noise.block(frames, 0.5f);
      k.Run(l2, r2, 512);
      const float glide = std::max(dsptest::peak(l2.data(), 4096), dsptest::peak(r2.data(), 4096));
      const float after = std::max(dsptest::peak(l2.data() + frames / 2, frames / 2),
                                   dsptest::peak(r2.data() + frames / 2, frames / 2));
      EXPECT_LT(glide, 1.2f * std::max(steady, after));
    }
}


namespace
{
void CompareChainWithTheFiltersOneByOne()
{
  Bands bands(48000.0, kSectShelf, kSectShelf);
  bands.SetEveryBandActive();
  EqKernel k;
  for (int b = 0; b < 4; ++b) k.SetBiquad(b, bands.s[b]->coefs);
  k.dsp.SetCoefficient(LumivexEqDsp::kInputGainId, 0.9f);
  k.dsp.SetCoefficient(LumivexEqDsp::kOutputGainId, 1.1f);
  PPMAnalyser meter(48000.0), refMeter(48000.0);
  k.dsp.SetMeter(&meter);

  // The reference: copies of the kernel's four filters and the meter in a pass of its own.
  StereoBiquad ref[4];
  for (int b = 0; b < 4; ++b) ref[b] = k.dsp.biquads[b];
  dsptest::Noise noise(11u);
  const double changed[5] = {0.9, -1.7, 0.8, -1.75, 0.8};
  const size_t blocks[] = {1, 3, 700, 64, 512, 4096, 16, 17, 700, 1000};
  for (size_t round = 0; round < sizeof blocks / sizeof blocks[0]; ++round)
  {
    const size_t n = blocks[round];
    if (round == 8)
    {
      k.SetBiquad(2, changed);  // lands 512 frames into the 700-frame block
      ref[2].updateCoefs(changed);
      // And a gain no coefficient id reaches, away from 1: the chain must multiply by every gain again.
      k.dsp.biquads[1].inGain.restart(0.5);
      ref[1].inGain.restart(0.5);
    }
    const bool inPlace = round % 2 == 0;
    std::vector<float> l = noise.block(n, 0.9f), r = noise.block(n, 0.9f);
    std::vector<float> ol(n), orr(n), rl(n), rr(n);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    ref[3].Process(l.data(), r.data(), rl.data(), rr.data(), n);
    for (int b = 2; b >= 0; --b) ref[b].Process(rl.data(), rr.data(), rl.data(), rr.data(), n);
    refMeter.process(rl.data(), rr.data(), n);
    k.dsp.Process(in, 2, inPlace ? in : out, 2, n);
    const std::vector<float>& gotL = inPlace ? l : ol;
    const std::vector<float>& gotR = inPlace ? r : orr;
    for (size_t i = 0; i < n; ++i)
    {
      ASSERT_EQ(gotL[i], rl[i]) << "block " << round << ", frame " << i;
      ASSERT_EQ(gotR[i], rr[i]) << "block " << round << ", frame " << i;
    }
    ASSERT_EQ(meter.Level(), refMeter.Level()) << "block " << round;
    for (int b = 0; b < 4; ++b)
    {
      const StereoBiquad& got = k.dsp.biquads[b];
      const double states[8] = {got.xl1, got.xl2, got.xr1, got.xr2, got.yl1, got.yl2, got.yr1, got.yr2};
      const double expected[8] = {ref[b].xl1, ref[b].xl2, ref[b].xr1, ref[b].xr2,
                                  ref[b].yl1, ref[b].yl2, ref[b].yr1, ref[b].yr2};
      for (int s = 0; s < 8; ++s) ASSERT_EQ(states[s], expected[s]) << "filter " << b << ", state " << s;
      ASSERT_EQ(got.noise.index, ref[b].noise.index) << b;
    }
  }
  EXPECT_GT(meter.Level(), 0.1f);
}
} // namespace

// Once the ramps have landed the kernel runs its four filters as one chain in one loop: both channels of a
// filter in two SSE2 lanes, or, with AVX, two filters in one vector, the second half of the chain some frames
// behind the first. Either must give what the filters give run one after the other, bit for bit: on loud
// noise, at every block length (shorter and longer than the wavefront's lag), across a coefficient change whose
// ramps land mid-block, in place or not, and with the meter run inside the loop.
TEST(EqualiserKernel, ChainedLoopMatchesTheFiltersOneByOneBitForBit)
{
  struct RestoreLanes
  {
    bool wide = StereoBiquadChain::UseWideLanes(true);
    ~RestoreLanes() { StereoBiquadChain::UseWideLanes(wide); }
  } restore;
  for (bool wide : {false, true})
  {
    if (wide && !StereoBiquadChain::WideLanesAvailable())
    {
      std::printf("no AVX here: only the SSE2 chain is compared\n");
      continue;
    }
    StereoBiquadChain::UseWideLanes(wide);
    SCOPED_TRACE(wide ? "AVX" : "SSE2");
    CompareChainWithTheFiltersOneByOne();
  }
}
