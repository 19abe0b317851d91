// A new equaliser insert reaches its settings without a transient, whatever its host does before the first block:
// the RTAS library (rate, then every control, then the session's values) and a VST host with or without effOpen.
// Nothing has been heard through the filters yet, so there is nothing for the coefficients to glide from; only the
// effect's gains fade in. The RTAS insert and the VST plug-in must then sound the same from the first block.
#include "RTASTestFakes.h"

#include "EqNoiseGen.h"
#include "Equaliser.h"
#include "HostBuffers.h"
#include "PluginModule.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using Orvanne::Equaliser;

namespace
{
constexpr double kRate = 48000.0; // not the framework's starting rate, so the rate hook runs
constexpr int kBlock = 512, kBlocks = 8, kFrames = kBlock * kBlocks;

struct Setting
{
  const char* what;
  std::vector<std::pair<int, double>> values; // real values; the rest stay at their defaults
};

const Setting kSettings[] = {
  {"flat", {}},
  {"+12 dB on four bands",
   {{Equaliser::kLowGain, 12.0}, {Equaliser::kLowMidGain, 12.0}, {Equaliser::kHighMidGain, 12.0},
    {Equaliser::kHighGain, 12.0}}},
  {"-12 dB on four bands",
   {{Equaliser::kLowGain, -12.0}, {Equaliser::kLowMidGain, -12.0}, {Equaliser::kHighMidGain, -12.0},
    {Equaliser::kHighGain, -12.0}}},
  {"high-pass and low-pass", {{Equaliser::kLowType, 1.0}, {Equaliser::kHighType, 1.0}}},
};

// The VST plug-in, loaded once: its noise sources count from 0 in their own module.
PluginModule& VstEqualiser()
{
  static PluginModule module(ORVANNE_PLUGIN_EQUALISER);
  return module;
}
int gVstInstances = 0;

HostBuffers<float> Sine(double hz)
{
  HostBuffers<float> in(2, kFrames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kFrames; ++i) in[c][(size_t)i] = (float)(1.28 * std::sin(2.0 * M_PI * hz * i / kRate + c));
  return in;
}

float Peak(const HostBuffers<float>& b)
{
  float peak = 0.0f;
  for (int c = 0; c < b.Channels(); ++c)
    for (float v : b[c]) peak = std::max(peak, std::fabs(v));
  return peak;
}

// The settings' largest gain: the product of the four sections' responses at its highest, on a fine grid.
double LargestGain(const Equaliser& eq)
{
  double best = 0.0;
  for (double hz = 10.0; hz < 0.5 * kRate; hz *= 1.001)
  {
    double m = 1.0;
    for (int s = 0; s < Equaliser::kSections; ++s) m *= eq.Section(s).Magnitude(hz);
    best = std::max(best, m);
  }
  return best;
}

enum class VstOrder
{
  kOpen,   // effOpen delivers every parameter at the starting rate; then the host's rate
  kNoOpen, // the host's rate, then every parameter, as the RTAS library does
};

HostBuffers<float> RenderVst(VstOrder order, const Setting& setting, const IPlugBase& params,
                             HostBuffers<float>& in)
{
  TestHost host;
  EXPECT_TRUE(host.Create(VstEqualiser().EntryPoint())) << host.Error();
  ++gVstInstances;
  if (order == VstOrder::kOpen)
    host.Open(kRate, kBlock);
  else
  {
    host.SetSampleRate(kRate);
    host.SetBlockSize(kBlock);
    host.Resume();
    for (int p = 0; p < host.NumParams(); ++p) host.SetParameter(p, host.GetParameter(p));
  }
  for (auto [idx, value] : setting.values) host.SetParameter(idx, (float)params.GetParam(idx)->GetNormalized(value));
  HostBuffers<float> out(2, kFrames);
  for (int done = 0; done < kFrames; done += kBlock) host.ProcessReplacing(in.Get(done), out.Get(done), kBlock);
  return out;
}

float WorstDifference(const HostBuffers<float>& a, const HostBuffers<float>& b)
{
  float worst = 0.0f;
  for (int c = 0; c < a.Channels(); ++c)
    for (size_t i = 0; i < a[c].size(); ++i) worst = std::max(worst, std::fabs(a[c][i] - b[c][i]));
  return worst;
}
} // namespace

// Sines below, at and above the bands' defaults. At the frequency of the largest gain itself a correct start
// rings a little above the bound as the gains' fade-in ends (under 1%), so no sine sits there; these showed the
// overshoot at every setting but the boosts, where only the VST plug-in through effOpen differed.
TEST(RTASEqualiserStart, AFreshInsertReachesItsSettingsWithoutOvershootAndSoundsAsTheVstPlugIn)
{
  ASSERT_TRUE(VstEqualiser().IsLoaded()) << VstEqualiser().Error();
  for (const Setting& setting : kSettings)
    for (double hz : {100.0, 400.0, 1600.0})
      for (VstOrder order : {VstOrder::kOpen, VstOrder::kNoOpen})
      {
        SCOPED_TRACE(::testing::Message() << setting.what << ", " << hz << " Hz, VST "
                                          << (order == VstOrder::kOpen ? "with" : "without") << " effOpen");
        // The RTAS insert takes the noise positions of the VST instance made next.
        EqNoiseGen::Instances = gVstInstances * Equaliser::kSections;
        RTASHost host((int)kRate);
        auto process = host.Insert(Equaliser::kUniqueID);
        ASSERT_NE(process->GetPlug(), nullptr);
        ASSERT_EQ(EqNoiseGen::Instances, (gVstInstances + 1) * Equaliser::kSections) << "one plug per insert";
        const auto& eq = dynamic_cast<const Equaliser&>(*process->GetPlug());
        for (auto [idx, value] : setting.values)
          process->SetHostControlValue(idx + 2, HostValue(eq.GetParam(idx)->GetNormalized(value)));

        HostBuffers<float> in = Sine(hz), rtas(2, kFrames);
        for (int done = 0; done < kFrames; done += kBlock)
          process->RenderBlock(in.Get(done), rtas.Get(done), kBlock);
        const float bound = (float)(Peak(in) * LargestGain(eq)) + 1e-6f;
        EXPECT_LE(Peak(rtas), bound) << "RTAS";

        HostBuffers<float> vst = RenderVst(order, setting, eq, in);
        EXPECT_LE(Peak(vst), bound) << "VST";
        EXPECT_LE(WorstDifference(vst, rtas), 1e-6f * Peak(rtas))
          << "the two add the same noise only if the VST module has made no equaliser but the " << gVstInstances
          << " this test counted; a failure here may be that count, not the sound";
      }
}
