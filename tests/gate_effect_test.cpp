// The gate plug-in: how its parameters become kernel coefficients, its power switch and meters, its time
// constants after a rate change, and mono tracks.
#include <gtest/gtest.h>

#include "EffectTestUtil.h"
#include "Gate.h"
#include "PluginModule.h"
#include "TestHost.h"

#include <cmath>

using Orvanne::Gate;
using fxtest::Recording;

namespace
{
struct GateTest : ::testing::Test
{
  Recording<Gate> gate;
};
} // namespace

TEST_F(GateTest, ParametersBecomeKernelCoefficients)
{
  auto sent = gate.ChangeValue(Gate::kThreshold, -40.0);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, KyrGateDsp::kCloseThreshold);
  EXPECT_FLOAT_EQ(sent[0].value, -46.0f);
  EXPECT_EQ(sent[1].id, KyrGateDsp::kOpenThreshold);
  EXPECT_FLOAT_EQ(sent[1].value, -40.0f);
  // Near the bottom of the range the close threshold stays at the range's minimum.
  gate.ChangeValue(Gate::kThreshold, -57.0);
  EXPECT_EQ(gate.Last(KyrGateDsp::kCloseThreshold), -60.0f);

  // 10 dB in 441 samples.
  gate.ChangeValue(Gate::kAttack, 10.0);
  EXPECT_NEAR(gate.Last(KyrGateDsp::kAttackStep), 0.0226757f, 1e-7);
  gate.ChangeValue(Gate::kRelease, 100.0);
  EXPECT_NEAR(gate.Last(KyrGateDsp::kReleaseStep), 10.0 / 4410.0, 1e-8);
  gate.ChangeValue(Gate::kRange, -30.0);
  EXPECT_FLOAT_EQ(gate.Last(KyrGateDsp::kFloor), -30.0f);

  gate.SetSampleRate(48000.0);
  gate.ChangeValue(Gate::kHold, 50.0);
  EXPECT_FLOAT_EQ(gate.Last(KyrGateDsp::kHoldLength), 2400.0f);

  const struct
  {
    double normalised;
    float mode;
  } modes[] = {{0.0, 0.0f}, {0.125, 1.0f}, {0.375, 2.0f}, {0.74, 3.0f}, {1.0, 4.0f}};
  for (const auto& m : modes)
  {
    gate.Change(Gate::kMode, m.normalised);
    EXPECT_EQ(gate.Last(KyrGateDsp::kMode), m.mode) << m.normalised;
  }

  for (int idx : {-1, (int)Gate::kNumParams})
  {
    gate.sent.clear();
    gate.OnParamChange(idx);
    EXPECT_TRUE(gate.sent.empty()) << idx;
  }
}

TEST_F(GateTest, PowerOffPassesTheInputUndelayedAndShowsNoReduction)
{
  EXPECT_EQ(gate.GainReduction().load(), 1.0f);
  EXPECT_EQ(gate.Level().load(), 0.0f);
  gate.OnParamReset();
  gate.ChangeValue(Gate::kThreshold, -20.0);
  // Quiet noise keeps the gate shut, so the kernel reduces the gain.
  auto quiet = fxtest::Noise(4096, 0.01);
  HostBuffers<double> out(2, 4096);
  fxtest::Run(gate, quiet, out);
  EXPECT_LT(gate.GainReduction().load(), 0.5f);
  const float levelOn = gate.Level().load();
  EXPECT_GT(levelOn, 0.0f);

  gate.Change(Gate::kPower, 0.0);
  auto in = fxtest::Noise(1024, 0.5, 7);
  fxtest::Run(gate, in, out, 256);
  EXPECT_EQ(gate.GainReduction().load(), 1.0f);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(out[c][i], (double)(float)in[c][i]) << c << " " << i;
  // The meter falls while the power is off.
  EXPECT_LT(gate.Level().load(), levelOn);
}

TEST_F(GateTest, TimeConstantsFollowTheRateTheHostSetsAfterOpening)
{
  // As VST hosts do: the parameters are reset at the starting rate, then the host sets its own.
  for (double rate : {44100.0, 96000.0})
  {
    Recording<Gate> g;
    g.GetParam(Gate::kThreshold)->mValue = -40.0;
    g.GetParam(Gate::kRange)->mValue = -80.0;
    g.GetParam(Gate::kAttack)->mValue = 10.0;
    g.OnParamReset();
    g.SetSampleRate(rate);
    EXPECT_FLOAT_EQ(g.Last(KyrGateDsp::kAttackStep), g.ms2tc(10.0f));

    // Silence shuts the gate to the floor; a steady tone then opens it at 10 dB per 10 ms: 80 ms for 80 dB.
    const int silent = (int)rate, loud = (int)(0.2 * rate);
    HostBuffers<double> in(2, silent + loud), out(2, silent + loud);
    for (int c = 0; c < 2; ++c)
      for (int i = silent; i < silent + loud; ++i) in[c][i] = 0.5;
    fxtest::Run(g, in, out);
    int open = silent;
    while (open < silent + loud && out[0][open] < 0.5 * 0.999) ++open;
    const double seconds = (open - silent) / rate;
    EXPECT_NEAR(seconds, 0.080, 0.002) << rate;
  }
}

TEST(GateEffect, RateChangeWithoutAnEditorOrParametersIsHarmless)
{
  Recording<Gate> g;
  g.SetSampleRate(192000.0);
  EXPECT_EQ(g.GetSampleRate(), 192000.0);
}

namespace
{
// A staged gate with a mono input, as a host connects one to a mono track.
struct MonoGate : ::testing::Test
{
  void SetUp() override
  {
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    ASSERT_TRUE(host.Create(module.EntryPoint())) << host.Error();
    host.Open(44100.0, 512);
    VstSpeakerArrangement mono{};
    mono.numChannels = 1;
    ASSERT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, (VstIntPtr)&mono, &mono), 1);
  }

  // The output level of the last 4096 of 16384 frames of a quiet tone (below the threshold) in input 0.
  double TailLevel()
  {
    const int frames = 16384;
    HostBuffers<float> in(2, frames), out(2, frames);
    for (int i = 0; i < frames; ++i) in[0][i] = 0.01f * (float)std::sin(0.05 * i);
    for (int start = 0; start < frames; start += 512) host.ProcessReplacing(in.Get(start), out.Get(start), 512);
    double peak = 0.0;
    for (int i = frames - 4096; i < frames; ++i) peak = std::max(peak, (double)std::fabs(out[0][i]));
    return peak;
  }

  PluginModule module{ORVANNE_PLUGIN_GATE};
  TestHost host;
};
} // namespace

TEST_F(MonoGate, KeyedModesGateTheOneChannel)
{
  // Threshold 0 dB (the tone is at -40), range -20 dB.
  host.SetParameter(Gate::kThreshold, 1.0f);
  for (float mode : {0.25f, 0.75f, 1.0f})
  {
    host.SetParameter(Gate::kMode, mode);
    const double level = TailLevel();
    EXPECT_GT(level, 0.0) << mode;
    EXPECT_LT(level, 0.01 * 0.2) << mode;
  }
}

TEST_F(GateTest, GainReductionFollowsTheKeyWhenTheLeftChannelIsSilent)
{
  gate.OnParamReset();
  gate.ChangeValue(Gate::kThreshold, -20.0);
  gate.ChangeValue(Gate::kRange, -40.0);
  for (double mode : {0.75, 1.0})
  {
    gate.Change(Gate::kMode, mode);
    // The right channel keys: loud, the gate opens; quiet, it shuts to the floor. The left channel is silent.
    for (double amplitude : {0.5, 0.001})
    {
      auto in = fxtest::Noise(8192, amplitude);
      std::fill(in[0].begin(), in[0].end(), 0.0);
      HostBuffers<double> out(2, 8192);
      fxtest::Run(gate, in, out);
      EXPECT_NEAR(gate.GainReduction().load(), amplitude > 0.1 ? 1.0 : 0.01, 1e-3) << mode << " " << amplitude;
    }
  }
}

TEST_F(GateTest, PowerOnResumesWithTheDelayLinesItHad)
{
  // An open gate (threshold at the bottom) delays by 10 frames at unity gain.
  gate.OnParamReset();
  gate.ChangeValue(Gate::kThreshold, -60.0);
  auto before = fxtest::Noise(1024, 0.5, 3), after = fxtest::Noise(1024, 0.5, 4);
  HostBuffers<double> out(2, 1024);
  fxtest::Run(gate, before, out);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(out[c][1023], (double)(float)before[c][1013]);
  gate.Change(Gate::kPower, 0.0);
  fxtest::Run(gate, after, out);
  gate.Change(Gate::kPower, 1.0);
  fxtest::Run(gate, after, out);
  for (int c = 0; c < 2; ++c)
  {
    for (int i = 0; i < KyrGateDsp::LOOKAHEAD; ++i)
      EXPECT_EQ(out[c][i], (double)(float)before[c][1024 - KyrGateDsp::LOOKAHEAD + i]) << c << " " << i;
    EXPECT_EQ(out[c][KyrGateDsp::LOOKAHEAD], (double)(float)after[c][0]);
  }
}
