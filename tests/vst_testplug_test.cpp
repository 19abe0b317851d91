// The pass-through test plug-in as a host sees it: it reads its description from the resource bundle beside
// its own module, shows its parameters, passes audio through exactly, and never lets a block see half a
// parameter change.
#include <gtest/gtest.h>

#include "HostBuffers.h"
#include "PluginModule.h"
#include "TempFolder.h"
#include "TestHost.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class VstTestPlug : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(mModule.IsLoaded()) << mModule.Error();
    ASSERT_TRUE(mHost.Create(mModule.EntryPoint())) << mHost.Error();
  }

  PluginModule mModule{ORVANNE_TEST_PLUGIN};
  TestHost mHost;
};

enum
{
  kPower,
  kGain,
  kMode,
  kFrequency,
  kSteps,
  kTrim
};
} // namespace

TEST_F(VstTestPlug, ShowsTheParametersOfItsDescription)
{
  mHost.Open(44100.0, 512);
  struct Row
  {
    const char* name;
    const char* label;
    const char* display;
    bool automatable;
  } rows[] = {
    {"Power", "", "On", true},        {"Gain", "dB", "0", true},  {"Mode", "", "Clean", true},
    {"Frequency", "Hz", "1000", true}, {"Steps", "", "4", true},   {"Trim", "", "0", false},
  };
  ASSERT_EQ(mHost.NumParams(), 6);
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(mHost.ParamName(i), rows[i].name);
    EXPECT_EQ(mHost.ParamLabel(i), rows[i].label) << rows[i].name;
    EXPECT_EQ(mHost.ParamDisplay(i), rows[i].display) << rows[i].name;
    EXPECT_EQ(mHost.Dispatch(effCanBeAutomated, i), rows[i].automatable ? 1 : 0) << rows[i].name;
  }
  struct Set
  {
    int param;
    float value;
    const char* display;
  } sets[] = {{kGain, 1.f, "+12.0"}, {kGain, 0.f, "-24.0"}, {kMode, 1.f, "Bright"}, {kPower, 0.f, "Off"},
              {kFrequency, 0.5f, "632"}, {kFrequency, 1.f, "20000"}, {kFrequency, 0.f, "20"}, {kSteps, 0.5f, "5"},
              {kTrim, 0.75f, "+0.50"}};
  for (const Set& s : sets)
  {
    mHost.SetParameter(s.param, s.value);
    EXPECT_EQ(mHost.ParamDisplay(s.param), s.display) << rows[s.param].name << " at " << s.value;
  }
}

TEST(VstTestPlugResources, FoundBesideTheModuleOnly)
{
  const fs::path staged = ORVANNE_TEST_PLUGIN;
  const fs::path bundle = staged.parent_path() / "Orvanne Plug-in Suite.component";
  const fs::path folder = fs::path(TempFolder()) / "copies";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path copy = folder / staged.filename();
  fs::copy_file(staged, copy);
  {
    // A module copied alone has no description beside it: no instance, and nothing thrown at the host.
    PluginModule module(copy.string());
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    TestHost host;
    EXPECT_FALSE(host.Create(module.EntryPoint()));
  }
  fs::copy(bundle, folder / bundle.filename(), fs::copy_options::recursive);
  {
    // The loader keeps a module loaded by path; a second name gives a fresh one that looks again.
    const fs::path second = folder / ("Second" + staged.filename().string());
    fs::copy_file(staged, second);
    PluginModule module(second.string());
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    TestHost host;
    EXPECT_TRUE(host.Create(module.EntryPoint())) << host.Error();
    EXPECT_EQ(host.NumParams(), 6);
  }
  fs::remove_all(folder);
}

TEST_F(VstTestPlug, PassesAudioThroughAndAppliesItsGain)
{
  const int block = 64, frames = 2 * block + 3;
  mHost.Open(48000.0, block);
  HostBuffers<float> in(2, frames), out(2, frames);
  HostBuffers<double> inD(2, frames), outD(2, frames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i) inD[c][i] = in[c][i] = std::sin(0.1f * (float)i + (float)c) * 0.7f;

  mHost.ProcessReplacing(in.Get(), out.Get(), frames);
  mHost.ProcessDouble(inD.Get(), outD.Get(), frames);
  for (int c = 0; c < 2; ++c)
  {
    EXPECT_EQ(out[c], in[c]);
    EXPECT_EQ(outD[c], inD[c]);
  }

  // +3 dB: the gain parameter's dB law puts 0.5 at three quarters of its -24..+12 range.
  mHost.SetParameter(kGain, 0.5f);
  ASSERT_EQ(mHost.ParamDisplay(kGain), "+3.0");
  const double gain = std::pow(10.0, 3.0 / 20.0);
  mHost.ProcessDouble(inD.Get(), outD.Get(), frames);
  for (int i = 0; i < frames; ++i) ASSERT_NEAR(outD[0][i], inD[0][i] * gain, 1e-12);

  // Off: the input again, added to what the host buffer held for the accumulating entry.
  mHost.SetParameter(kPower, 0.f);
  out.Fill(0.25f);
  mHost.ProcessAccumulating(in.Get(), out.Get(), frames);
  for (int i = 0; i < frames; ++i) ASSERT_EQ(out[1][i], 0.25f + in[1][i]);
}

TEST_F(VstTestPlug, BlocksNeverSeeHalfAChange)
{
  const int block = 32;
  mHost.Open(48000.0, block);
  AEffect* effect = mHost.Effect();
  std::atomic<bool> done{false};
  std::thread automation([&] {
    for (int n = 0; !done.load(); ++n) effect->setParameter(effect, kGain, n % 2 ? 1.f : 0.f);
  });
  HostBuffers<float> in(2, block), out(2, block);
  in.Fill(1.f);
  const float low = (float)std::pow(10.0, -24.0 / 20.0), high = (float)std::pow(10.0, 12.0 / 20.0);
  int torn = 0, wrong = 0, changes = 0;
  float last = 1.f;
  // On a loaded machine the automation thread may not run at all for a while: go on until the threads meet.
  for (int n = 0; n < 20000 || (changes == 0 && n < 2000000); ++n)
  {
    mHost.ProcessReplacing(in.Get(), out.Get(), block);
    changes += out[0][0] != last;
    last = out[0][0];
    // A host leaves time between blocks; without it the other thread may never get the plug's lock.
    std::this_thread::yield();
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < block; ++i)
      {
        torn += out[c][i] != out[0][0];
        wrong += out[c][i] != low && out[c][i] != high && out[c][i] != 1.f;
      }
  }
  done = true;
  automation.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(changes, 0) << "the two threads never met";
}
