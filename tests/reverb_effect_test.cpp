// The reverb plug-in: how mix, size, damping and tone become kernel coefficients, its power switch, and the tail
// it reports to hosts.
#include <gtest/gtest.h>

#include "EffectTestUtil.h"
#include "PluginModule.h"
#include "Reverb.h"
#include "TestHost.h"
#include "editor/IRECT.h"
#include "editor/ParamBinding.h"
#include "suite/PresetMenu.h"

#include <cmath>

using Orvanne::Reverb;
using fxtest::Recording;

TEST(ReverbEffect, ParametersBecomeKernelCoefficients)
{
  Recording<Reverb> verb;
  // Mix: wet n^2 (the kernel doubles it), dry 1 - n^2.
  for (double n : {0.0, 0.5, 1.0})
  {
    auto sent = verb.Change(Reverb::kMix, n);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, LumivexVerbKernel::kWet);
    EXPECT_EQ(sent[0].value, (float)(n * n));
    EXPECT_EQ(sent[1].id, LumivexVerbKernel::kDry);
    EXPECT_EQ(sent[1].value, (float)(1.0 - n * n));
  }
  verb.Change(Reverb::kSize, 0.0);
  EXPECT_FLOAT_EQ(verb.Last(LumivexVerbKernel::kRoomSize), 0.0f);
  verb.Change(Reverb::kDamping, 0.0);
  EXPECT_FLOAT_EQ(verb.Last(LumivexVerbKernel::kDamping), 1.0f);

  // Tone: the form, then the pole b = exp(-2 pi fc); exactly 1 (no filtering) in the middle.
  const struct
  {
    double n;
    float form;
    float b;
  } tones[] = {{0.0, 0.0f, 0.9751804f}, {0.75, 1.0f, 0.9064904f}, {1.0, 1.0f, 0.0432139f}, {0.5, 1.0f, 1.0f}};
  for (const auto& t : tones)
  {
    auto sent = verb.Change(Reverb::kTone, t.n);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, LumivexVerbKernel::kToneForm);
    EXPECT_EQ(sent[0].value, t.form) << t.n;
    EXPECT_EQ(sent[1].id, LumivexVerbKernel::kTone);
    // Within a unit of the seventh digit the constants are given to, and of one float step near 1.
    EXPECT_NEAR(sent[1].value, t.b, 6e-8) << t.n;
  }
  // Just below the middle: the low-pass, nearly open.
  auto sent = verb.Change(Reverb::kTone, 0.4999999);
  EXPECT_EQ(sent[0].value, 0.0f);
  EXPECT_NEAR(sent[1].value, 0.0432140f, 1e-6);

  for (int idx : {-1, (int)Reverb::kNumParams, (int)Reverb::kPower})
  {
    verb.sent.clear();
    verb.OnParamChange(idx);
    EXPECT_TRUE(verb.sent.empty()) << idx;
  }
}

TEST(ReverbEffect, DryOnlyIsTheInputAndPowerOffDropsTheTail)
{
  Recording<Reverb> verb;
  verb.OnParamReset();
  auto noise = fxtest::Noise(4096);
  HostBuffers<double> out(2, 4096), silence(2, 4096);
  fxtest::Run(verb, noise, out);
  // Mix 0 while the tail still rings: the input, exactly.
  verb.Change(Reverb::kMix, 0.0);
  fxtest::Run(verb, noise, out);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(out[c], fxtest::AsFloat(noise[c]));

  verb.Change(Reverb::kMix, 1.0);
  fxtest::Run(verb, noise, out);
  const float ringing = verb.Level().load();
  EXPECT_GT(ringing, 0.0f);
  verb.Change(Reverb::kPower, 0.0);
  fxtest::Run(verb, noise, out);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(out[c], fxtest::AsFloat(noise[c]));
  verb.Change(Reverb::kPower, 1.0);
  fxtest::Run(verb, silence, out);
  for (int c = 0; c < 2; ++c)
    for (double x : out[c]) ASSERT_EQ(x, 0.0);
}

TEST(ReverbEffect, TailLastsUntilTheLongestLoopHasFallen90Decibels)
{
  PluginModule module(ORVANNE_PLUGIN_REVERB);
  ASSERT_TRUE(module.IsLoaded()) << module.Error();
  TestHost host;
  ASSERT_TRUE(host.Create(module.EntryPoint())) << host.Error();
  host.Open(44100.0, 512);
  const struct
  {
    float size;
    VstIntPtr frames;
  } rows[] = {{0.0f, 49200}, {1.0f, 841320}};
  for (const auto& row : rows)
  {
    host.SetParameter(Reverb::kSize, row.size);
    const double fb = 0.7 + 0.28 * row.size;
    EXPECT_EQ(std::ceil(90.0 / (-20.0 * std::log10(fb))) * 1640, (double)row.frames);
    EXPECT_EQ(host.Dispatch(effGetTailSize), row.frames);
  }
}

TEST(ReverbEffect, HalfMixIsThreeQuartersDryAndAQuarterOfFullWet)
{
  // wet 2 n^2, dry 1 - n^2: at n = 0.5 the output is 0.75 x plus a quarter of what n = 1 gives.
  auto noise = fxtest::Noise(8192);
  HostBuffers<double> half(2, 8192), full(2, 8192);
  for (auto [n, out] : {std::pair{0.5, &half}, {1.0, &full}})
  {
    fxtest::Recording<Reverb> verb;
    verb.OnParamReset();
    verb.Change(Reverb::kMix, n);
    fxtest::Run(verb, noise, *out);
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 8192; ++i)
      ASSERT_NEAR(half[c][i], 0.75 * (float)noise[c][i] + 0.25 * full[c][i], 1e-6) << c << " " << i;
}

TEST(ReverbEffect, DefaultPresetGivesItsKernelCoefficients)
{
  fxtest::Recording<Reverb> verb;
  PresetMenu menu(&verb, IRECT(0, 0, 10, 10), ParamBinding(&verb, -1, 1.0, 1.0, -1, 0, false, {}, false));
  ASSERT_STREQ(menu.GetEntryName(0), "Default");
  menu.LoadPreset(0);
  EXPECT_FLOAT_EQ(verb.Last(LumivexVerbKernel::kWet), 0.0625f);      // wet 0.125
  EXPECT_FLOAT_EQ(verb.Last(LumivexVerbKernel::kDry), 0.9375f);
  EXPECT_NEAR(0.7 + 0.28 * verb.Last(LumivexVerbKernel::kRoomSize), 0.79905671, 1e-7);
  EXPECT_NEAR(0.4 * verb.Last(LumivexVerbKernel::kDamping), 0.15849040, 1e-7);
  EXPECT_EQ(verb.Last(LumivexVerbKernel::kToneForm), 1.0f);
  EXPECT_NEAR(verb.Last(LumivexVerbKernel::kTone), 0.99904168f, 1e-7);
}
