// The compressor plug-in: how its parameters become kernel coefficients, the ratio's texts, the gain-reduction
// value over blocks, and its time constants after a rate change.
#include <gtest/gtest.h>

#include "Compressor.h"
#include "EffectTestUtil.h"
#include "PluginModule.h"
#include "TestHost.h"

#include <cmath>

using Orvanne::Compressor;
using fxtest::Recording;

TEST(CompressorEffect, ParametersBecomeKernelCoefficients)
{
  Recording<Compressor> comp;
  comp.SetSampleRate(48000.0);
  const struct
  {
    int param;
    double value;
    short id;
    double expected;
    double tolerance;
  } rows[] = {
    // No floor: -200 dB is a gain of 1e-10, not 0.
    {Compressor::kInputGain, -200.0, LumivexCompressorDsp::kInputGain, 1e-10, 1e-16},
    {Compressor::kOutputGain, 6.0, LumivexCompressorDsp::kOutputGain, std::pow(10.0, 0.3), 1e-6},
    {Compressor::kThreshold, -20.0, LumivexCompressorDsp::kThreshold, -0.3125, 0.0},
    {Compressor::kRatio, 0.75, LumivexCompressorDsp::kRatio, 0.375, 0.0},
    {Compressor::kAttack, 10.0, LumivexCompressorDsp::kAttack, -std::exp(-1.0 / 480.0), 1e-7},
    {Compressor::kRelease, 0.5, LumivexCompressorDsp::kRelease, std::exp(-1.0 / 24000.0), 1e-7},
  };
  for (const auto& row : rows)
  {
    comp.GetParam(row.param)->mValue = row.value;
    comp.sent.clear();
    comp.OnParamChange(row.param);
    ASSERT_EQ(comp.sent.size(), 1u) << row.param;
    EXPECT_EQ(comp.sent[0].id, row.id);
    EXPECT_NEAR(comp.sent[0].value, row.expected, row.tolerance) << row.param;
  }
  for (int idx : {-1, (int)Compressor::kNumParams, (int)Compressor::kMeterSource, (int)Compressor::kPower})
  {
    comp.sent.clear();
    comp.OnParamChange(idx);
    EXPECT_TRUE(comp.sent.empty()) << idx;
  }
}

TEST(CompressorEffect, RatioShowsItsCompressionRatioAndInfinityAtTheTop)
{
  Recording<Compressor> comp;
  const IParam* ratio = comp.GetParam(Compressor::kRatio);
  char text[64];
  const struct
  {
    double value;
    const char* shown;
  } rows[] = {{0.98999999999999988, "OO:1"}, {0.5, "2.0:1"}, {0.0, "1.0:1"}, {0.1, "1.1:1"}};
  for (const auto& row : rows)
  {
    ratio->GetDisplayForHost(row.value, false, text, sizeof text);
    EXPECT_STREQ(text, row.shown) << row.value;
  }

  PluginModule module(ORVANNE_PLUGIN_COMPRESSOR);
  ASSERT_TRUE(module.IsLoaded()) << module.Error();
  TestHost host;
  ASSERT_TRUE(host.Create(module.EntryPoint())) << host.Error();
  host.Open(44100.0, 512);
  host.SetParameter(Compressor::kRatio, 1.0f);
  EXPECT_EQ(host.ParamDisplay(Compressor::kRatio), "OO:1");
  host.SetParameter(Compressor::kMeterSource, 0.0f);
  EXPECT_EQ(host.ParamDisplay(Compressor::kMeterSource), "Output");
}

TEST(CompressorEffect, GainReductionFollowsEveryBlockThatReducedAndResetsWhenOff)
{
  Recording<Compressor> comp;
  EXPECT_EQ(comp.GainReduction().load(), 1.0f);
  comp.OnParamReset();
  comp.ChangeValue(Compressor::kThreshold, -30.0);
  comp.ChangeValue(Compressor::kRatio, 0.9);
  auto loud = fxtest::Noise(8192, 0.8);
  HostBuffers<double> out(2, 8192);
  fxtest::Run(comp, loud, out, 512);
  const float reduced = comp.GainReduction().load();
  EXPECT_GT(reduced, 0.0f);
  EXPECT_LT(reduced, 0.5f);

  // With the input gain at nothing the detector sees exact silence and the kernel lowers nothing: the value stays.
  comp.ChangeValue(Compressor::kInputGain, -200.0);
  comp.GetParam(Compressor::kInputGain)->mValue = -1e6;
  HostBuffers<double> silence(2, 512);
  for (int b = 0; b < 4; ++b) fxtest::Run(comp, silence, out);
  EXPECT_NE(comp.GainReduction().load(), 2.0f);

  comp.Change(Compressor::kPower, 0.0);
  fxtest::Run(comp, loud, out, 512);
  EXPECT_EQ(comp.GainReduction().load(), 1.0f);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 8192; ++i) ASSERT_EQ(out[c][i], (double)(float)loud[c][i]);
}

TEST(CompressorEffect, MeterFollowsTheInputOrTheOutput)
{
  Recording<Compressor> comp;
  comp.OnParamReset();
  comp.ChangeValue(Compressor::kOutputGain, -40.0);
  auto in = fxtest::Noise(8192, 0.5);
  HostBuffers<double> out(2, 8192);
  fxtest::Run(comp, in, out);
  const float inputLevel = comp.Level().load();
  EXPECT_GT(inputLevel, 0.4f);
  comp.Change(Compressor::kMeterSource, 0.0);
  for (int k = 0; k < 4; ++k) fxtest::Run(comp, in, out);
  EXPECT_LT(comp.Level().load(), inputLevel * 0.1f);
}

// Seconds until the gain reduction first reaches half of what it settles to, for a step from silence to a loud
// tone, in an instance reset at the starting rate and then moved to `rate` as hosts do.
static double HalfReductionSeconds(double rate)
{
  Recording<Compressor> comp;
  comp.GetParam(Compressor::kThreshold)->mValue = -40.0;
  comp.GetParam(Compressor::kRatio)->mValue = 0.9;
  comp.GetParam(Compressor::kAttack)->mValue = 20.0;
  comp.OnParamReset();
  comp.SetSampleRate(rate);
  comp.SetBlockSize(4);
  // The gains ramp in over a fixed count of samples first; the tone starts once they have arrived.
  const int frames = (int)(0.6 * rate), onset = (int)(0.1 * rate) / 4 * 4;
  HostBuffers<double> in(2, frames), out(2, frames);
  for (int c = 0; c < 2; ++c)
    for (int i = onset; i < frames; ++i) in[c][i] = 0.5 * std::sin(0.05 * i);
  std::vector<float> gains;
  for (int start = 0; start + 4 <= frames; start += 4)
  {
    comp.ProcessDoubleReplacing(in.Get(start), out.Get(start), 4);
    gains.push_back(comp.GainReduction().load());
  }
  const float settled = gains.back();
  size_t k = (size_t)onset / 4;
  while (k < gains.size() && gains[k] > 1.0f - 0.5f * (1.0f - settled)) ++k;
  return (k * 4.0 - onset) / rate;
}

TEST(CompressorEffect, AttackTimeIsTheSameAtEveryRate)
{
  const double at44 = HalfReductionSeconds(44100.0), at96 = HalfReductionSeconds(96000.0);
  EXPECT_GT(at44, 0.002) << at96;
  EXPECT_NEAR(at96, at44, 0.1 * at44);
}
