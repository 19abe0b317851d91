// The equaliser plug-in: how its parameters reach the sections and the kernel, its silent start and its bypass,
// and its redesign at a new rate.
#include <gtest/gtest.h>

#include "EffectTestUtil.h"
#include "Equaliser.h"
#include "LumivexHF.h"
#include "LumivexLF.h"
#include "LumivexParametric.h"

#include <array>
#include <cmath>

using Orvanne::Equaliser;

namespace
{
// The equaliser with its section writes recorded too.
class RecordingEq : public fxtest::Recording<Equaliser>
{
public:
  struct Coefs
  {
    int biquad;
    std::array<double, 5> coefs;
  };
  std::vector<Coefs> sections;

protected:
  void SendCoefs(int biquad, const double* coefs) override
  {
    sections.push_back({biquad, {coefs[0], coefs[1], coefs[2], coefs[3], coefs[4]}});
    Equaliser::SendCoefs(biquad, coefs);
  }
};
} // namespace

TEST(EqualiserEffect, GainsGoToTheKernelAndBandsToTheirSections)
{
  RecordingEq eq;
  eq.ChangeValue(Equaliser::kInputGain, -18.0);
  EXPECT_FLOAT_EQ(eq.Last(LumivexEqDsp::kInputGainId), std::pow(10.0f, -18.0f / 20.0f));
  eq.ChangeValue(Equaliser::kOutputGain, 6.0206);
  EXPECT_NEAR(eq.Last(LumivexEqDsp::kOutputGainId), 2.0f, 1e-4);

  const struct
  {
    int param;
    int section;
  } bands[] = {{Equaliser::kLowGain, 0},     {Equaliser::kLowFreq, 0},    {Equaliser::kLowQ, 0},
               {Equaliser::kLowMidGain, 1},  {Equaliser::kLowMidQ, 1},    {Equaliser::kHighMidFreq, 2},
               {Equaliser::kHighType, 3},    {Equaliser::kHighFreq, 3},   {Equaliser::kHighQ, 3}};
  for (const auto& band : bands)
  {
    eq.sections.clear();
    eq.Change(band.param, 0.7);
    ASSERT_EQ(eq.sections.size(), 1u) << band.param;
    EXPECT_EQ(eq.sections[0].biquad, band.section) << band.param;
    const double* coefs = eq.Section(band.section).coefs;
    EXPECT_EQ(eq.sections[0].coefs, (std::array<double, 5>{coefs[0], coefs[1], coefs[2], coefs[3], coefs[4]}));
  }

  // Gains and frequencies reach their own section as they are.
  const struct
  {
    int param;
    int section;
    float value;
    bool gain;
  } fields[] = {{Equaliser::kLowGain, 0, -6.5f, true},      {Equaliser::kLowFreq, 0, 120.0f, false},
                {Equaliser::kLowMidGain, 1, 4.5f, true},    {Equaliser::kLowMidFreq, 1, 800.0f, false},
                {Equaliser::kHighMidGain, 2, -3.0f, true},  {Equaliser::kHighMidFreq, 2, 3000.0f, false},
                {Equaliser::kHighGain, 3, 7.5f, true},      {Equaliser::kHighFreq, 3, 12000.0f, false}};
  for (const auto& f : fields)
  {
    eq.GetParam(f.param)->mValue = f.value;
    eq.OnParamChange(f.param);
    const Orvanne::LumivexEqSection& section = eq.Section(f.section);
    EXPECT_EQ(f.gain ? section.gain : section.frequency, f.value) << f.param;
  }

  // Q from the normalised value: 0.667 to 4.0.
  for (auto [n, q] : {std::pair{0.0, 0.667f}, {1.0, 4.0f}, {0.5, 2.3335f}})
  {
    eq.Change(Equaliser::kLowMidQ, n);
    EXPECT_FLOAT_EQ(eq.Section(1).q, q) << n;
  }
  eq.ChangeValue(Equaliser::kLowType, 1.0);
  EXPECT_EQ(eq.Section(0).type, Orvanne::kSectPass);
  eq.ChangeValue(Equaliser::kLowType, 0.0);
  EXPECT_EQ(eq.Section(0).type, Orvanne::kSectShelf);
  eq.ChangeValue(Equaliser::kHighFreq, 20000.0);
  EXPECT_EQ(eq.Section(3).frequency, 20000.0f);

  for (int idx : {-1, (int)Equaliser::kNumParams, (int)Equaliser::kPower})
  {
    eq.sent.clear();
    eq.sections.clear();
    eq.OnParamChange(idx);
    EXPECT_TRUE(eq.sent.empty() && eq.sections.empty()) << idx;
  }
}

TEST(EqualiserEffect, GainsBelowTheWordsRangeAreSilence)
{
  fxtest::Recording<Equaliser> eq;
  eq.GetParam(Equaliser::kInputGain)->mValue = -193.0;
  eq.OnParamChange(Equaliser::kInputGain);
  EXPECT_EQ(eq.Last(LumivexEqDsp::kInputGainId), 0.0f);
}

TEST(EqualiserEffect, SilentUntilItsParametersArriveThenFlatAtDefaults)
{
  fxtest::Recording<Equaliser> eq;
  auto noise = fxtest::Noise(2048);
  HostBuffers<double> out(2, 2048);
  fxtest::Run(eq, noise, out);
  for (int c = 0; c < 2; ++c)
    for (double x : out[c]) ASSERT_EQ(x, 0.0);

  // At the defaults every band is flat: once the gains have ramped in (512 samples), the output is the input
  // within the added noise and float rounding.
  eq.OnParamReset();
  fxtest::Run(eq, noise, out);
  fxtest::Run(eq, noise, out);
  for (int c = 0; c < 2; ++c)
    for (int i = 600; i < 2048; ++i) ASSERT_NEAR(out[c][i], noise[c][i], 1e-5) << c << " " << i;

  eq.Change(Equaliser::kPower, 0.0);
  const float level = eq.Level().load();
  fxtest::Run(eq, noise, out);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(out[c], fxtest::AsFloat(noise[c]));
  // The meter falls by the release coefficient per sample.
  EXPECT_NEAR(eq.Level().load(), level * std::pow(0.99988663, 2048.0), 1e-4 * level);
}

TEST(EqualiserEffect, NewRateRedesignsEverySection)
{
  RecordingEq eq;
  eq.OnParamReset();
  eq.ChangeValue(Equaliser::kLowMidGain, 6.0);
  eq.ChangeValue(Equaliser::kHighType, 1.0);
  eq.sections.clear();
  eq.SetSampleRate(48000.0);
  ASSERT_EQ(eq.sections.size(), 4u);
  for (int s = 0; s < 4; ++s)
  {
    const Orvanne::LumivexEqSection& now = eq.Section(s);
    EXPECT_EQ(eq.sections[s].biquad, s);
    EXPECT_EQ(now.sampleRate, 48000.0f);
    std::unique_ptr<Orvanne::LumivexEqSection> fresh;
    if (s == 0) fresh = std::make_unique<Orvanne::LumivexLF>(48000.0f, now.section, now.type);
    else if (s == 3) fresh = std::make_unique<Orvanne::LumivexHF>(48000.0f, now.section, now.type);
    else fresh = std::make_unique<Orvanne::LumivexParametric>(48000.0f, now.section, now.type);
    fresh->frequency = now.frequency;
    fresh->gain = now.gain;
    fresh->q = now.q;
    fresh->Recalc();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(eq.sections[s].coefs[k], fresh->coefs[k]) << s << " " << k;
  }
}

// The level a steady sine of `hz` comes out at, in dB against its input, once the coefficients have glided in.
static double SineGainDb(Equaliser& eq, double hz)
{
  const int frames = 8192, settled = 4096;
  HostBuffers<double> in(2, frames), out(2, frames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i) in[c][i] = 0.25 * std::sin(2.0 * M_PI * hz * i / eq.GetSampleRate());
  fxtest::Run(eq, in, out);
  double eIn = 0.0, eOut = 0.0;
  for (int i = settled; i < frames; ++i)
  {
    eIn += in[0][i] * in[0][i];
    eOut += out[0][i] * out[0][i];
  }
  return 10.0 * std::log10(eOut / eIn);
}

TEST(EqualiserEffect, WholePlugInAnswersAsItsSettingsSay)
{
  const struct
  {
    const char* what;
    std::vector<std::pair<int, double>> settings;  // real values
    double hz;
    double db;
    double rate = 44100.0;
  } cases[] = {
    {"defaults", {}, 1000.0, 0.0},
    {"input gain", {{Equaliser::kInputGain, 6.0}}, 1000.0, 6.0},
    {"output gain", {{Equaliser::kOutputGain, -12.0}}, 300.0, -12.0},
    {"low-mid peak at its centre", {{Equaliser::kLowMidGain, 12.0}, {Equaliser::kLowMidFreq, 1000.0}}, 1000.0, 12.0},
    {"high-mid cut at its centre", {{Equaliser::kHighMidGain, -9.0}, {Equaliser::kHighMidFreq, 5000.0}}, 5000.0, -9.0},
    // A high-pass of Q 0.707 is 3 dB down at its corner.
    {"low high-pass at its corner",
     {{Equaliser::kLowType, 1.0}, {Equaliser::kLowFreq, 200.0}, {Equaliser::kLowQ, 0.707}}, 200.0, -3.01},
    {"high low-pass at its corner",
     {{Equaliser::kHighType, 1.0}, {Equaliser::kHighFreq, 2000.0}, {Equaliser::kHighQ, 0.707}}, 2000.0, -3.01},
    // Set at the starting rate, then run at the host's: the designs follow the rate.
    {"low-mid peak at 96 kHz", {{Equaliser::kLowMidGain, 12.0}, {Equaliser::kLowMidFreq, 1000.0}}, 1000.0, 12.0,
     96000.0},
    {"high low-pass at 48 kHz",
     {{Equaliser::kHighType, 1.0}, {Equaliser::kHighFreq, 2000.0}, {Equaliser::kHighQ, 0.707}}, 2000.0, -3.01,
     48000.0},
  };
  for (const auto& c : cases)
  {
    fxtest::Recording<Equaliser> eq;
    eq.OnParamReset();
    for (auto [idx, value] : c.settings)
    {
      eq.GetParam(idx)->mValue = value;
      eq.OnParamChange(idx);
    }
    eq.SetSampleRate(c.rate);
    EXPECT_NEAR(SineGainDb(eq, c.hz), c.db, 0.05) << c.what;
  }
}

// Nothing is heard through the filters before they first run, so whatever the host does until then (its rate, then
// each parameter in turn, as the RTAS library inserts; the power off meanwhile), the designs land whole with the
// filters' first block: a flat equaliser never lifts its input. From then on a change glides over 512 samples.
TEST(EqualiserEffect, DesignsLandWithTheFiltersFirstBlockAndGlideAfterIt)
{
  const double rate = 48000.0, hz = 400.0;
  const int frames = 6144, start = 4096;
  HostBuffers<double> in(2, frames), out(2, frames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i) in[c][i] = 1.28 * std::sin(2.0 * M_PI * hz * i / rate + c);
  auto peak = [&](int from, int to) {
    double p = 0.0;
    for (int c = 0; c < 2; ++c)
      for (int i = from; i < to; ++i) p = std::max(p, std::fabs(out[c][i]));
    return p;
  };
  for (bool offFirst : {false, true})
  {
    SCOPED_TRACE(offFirst ? "the power off for the first block" : "the power on");
    fxtest::Recording<Equaliser> eq;
    eq.SetSampleRate(rate);
    if (offFirst)
    {
      eq.Change(Equaliser::kPower, 0.0);
      eq.ProcessDoubleReplacing(in.Get(), out.Get(), 512);
      for (int p = 1; p < Equaliser::kNumParams; ++p) eq.OnParamChange(p);
      eq.Change(Equaliser::kPower, 1.0);
    }
    else
      eq.OnParamReset();
    for (int done = 0; done < start; done += 512) eq.ProcessDoubleReplacing(in.Get(done), out.Get(done), 512);
    EXPECT_LE(peak(0, start), 1.28 + 1e-6);

    // +12 dB at the sine's own frequency: a quarter of the way through the glide the sine has not yet come up by
    // half of it; once landed and settled it stands 12 dB up.
    eq.ChangeValue(Equaliser::kLowMidFreq, hz);
    eq.ChangeValue(Equaliser::kLowMidGain, 12.0);
    for (int done = start; done < frames; done += 512) eq.ProcessDoubleReplacing(in.Get(done), out.Get(done), 512);
    const double lifted = 1.28 * std::pow(10.0, 12.0 / 20.0);
    EXPECT_LT(peak(start, start + 128), 1.28 + 0.5 * (lifted - 1.28));
    EXPECT_NEAR(peak(start + 1536, frames), lifted, 1e-3 * lifted);
  }
}

// What lands with the filters' first block is the design the hook was handed, not the section's: an equaliser
// whose hook hands on a plain half for every biquad passes its input at a sixteenth, however flat its sections.
TEST(EqualiserEffect, TheFirstBlockLandsWhatTheHookWasHanded)
{
  struct HalvingEq : fxtest::Recording<Equaliser>
  {
    void SendCoefs(int biquad, const double*) override
    {
      const double half[5] = {0.5, 0.0, 0.0, 0.0, 0.0};
      Equaliser::SendCoefs(biquad, half);
    }
  } eq;
  eq.OnParamReset();
  auto noise = fxtest::Noise(2048);
  HostBuffers<double> out(2, 2048);
  fxtest::Run(eq, noise, out);
  fxtest::Run(eq, noise, out); // the gains have ramped in
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 2048; ++i) ASSERT_NEAR(out[c][i], noise[c][i] / 16.0, 1e-5) << c << " " << i;
}
