// What the four effects share: their factory presets, how they refuse a description they cannot work with, and
// how they survive running out of memory while they are made.
#include <gtest/gtest.h>

#include "Compressor.h"
#include "EffectTestUtil.h"
#include "Equaliser.h"
#include "FailingAllocation.h"
#include "Gate.h"
#include "HeadlessSystem.h"
#include "Reverb.h"
#include "XmlFixture.h"
#include "editor/IRECT.h"
#include "editor/ParamBinding.h"
#include "suite/PresetList.h"
#include "suite/PresetMenu.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{
// One effect, made as its factory makes it (any exception, from the resources or the effect, answers null), from
// a resources folder of the test's choosing.
struct EffectKind
{
  const char* name;
  const char* xml;
  uint32_t uniqueID;
  int nParams;
  // Takes over pResources; null when the effect throws.
  std::function<IPlugBase*(IPlugResources* pResources)> make;

  IPlugBase* create(const char* folder) const
  {
    IPlugResources* pResources = nullptr;
    try
    {
      pResources = new IPlugResources(folder, Orvanne::kBundleName, xml);
    }
    catch (...)
    {
      return nullptr;
    }
    return make(pResources);
  }
};

template <class Effect>
EffectKind Kind(const char* name)
{
  return {name, Effect::kXMLFile, Effect::kUniqueID, Effect::kNumParams, [](IPlugResources* pResources) -> IPlugBase* {
            try
            {
              IPlugBase* pPlug = new (std::nothrow) Effect(IPlugInstanceInfo{}, pResources);
              if (!pPlug) delete pResources;
              return pPlug;
            }
            catch (...)
            {
              return nullptr;
            }
          }};
}

const EffectKind kEffects[] = {Kind<Orvanne::Equaliser>("Equaliser"), Kind<Orvanne::Compressor>("Compressor"),
                               Kind<Orvanne::Gate>("Gate"), Kind<Orvanne::Reverb>("Reverb")};

// A resources folder holding one description, laid out as the staged bundle.
std::string FixtureFolder(const std::string& tag, const char* xmlFile, const std::string& text)
{
  const fs::path folder = fs::path(testing::TempDir()) / ("orvanne-" + std::to_string(getpid()) + "-" + tag);
  const fs::path resources = folder / Orvanne::kBundleName / "Contents" / "Resources";
  fs::create_directories(resources);
  std::ofstream(resources / xmlFile, std::ios::binary | std::ios::trunc) << text;
  return folder.string();
}

// The staged description of an effect with only its first `keep` parameters.
std::string Truncated(const EffectKind& kind, int keep)
{
  std::ifstream file(fs::path(ORVANNE_STAGE_DIR) / Orvanne::kBundleName / "Contents" / "Resources" / kind.xml);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string cut = "<parameter id=\"" + std::to_string(keep) + "\"";
  const size_t from = text.find(cut), to = text.find("<controls");
  if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
  return text;
}

void RunNoise(IPlugBase& plug, int frames)
{
  auto in = fxtest::Noise(frames, 0.9);
  HostBuffers<double> out(2, frames);
  fxtest::Run(plug, in, out);
  for (int c = 0; c < 2; ++c)
    for (double x : out[c]) ASSERT_TRUE(std::isfinite(x));
}
} // namespace

TEST(Effects, FreshInstancesEqualTheirDefaultPreset)
{
  for (const EffectKind& kind : kEffects)
  {
    std::unique_ptr<IPlugBase> plug(kind.create(ORVANNE_STAGE_DIR));
    ASSERT_TRUE(plug) << kind.name;
    EXPECT_EQ(plug->NParams(), kind.nParams);
    const FactoryPreset* preset = s_PresetList;
    while (preset->mUniqueID && !(preset->mUniqueID == kind.uniqueID && std::string(preset->mName) == "Default"))
      ++preset;
    ASSERT_NE(preset->mUniqueID, 0u) << kind.name;
    for (int i = 0; i < preset->mCount; ++i)
      EXPECT_NEAR(plug->GetParam(i + 1)->GetNormalized(), preset->mValues[i], 1e-3) << kind.name << " " << i + 1;
  }
}

TEST(Effects, EveryFactoryPresetLoadsAndPlaysFinite)
{
  int loaded = 0;
  for (const EffectKind& kind : kEffects)
  {
    std::unique_ptr<IPlugBase> plug(kind.create(ORVANNE_STAGE_DIR));
    ASSERT_TRUE(plug);
    plug->OnParamReset();
    PresetMenu menu(plug.get(), IRECT(0, 0, 10, 10), ParamBinding(plug.get(), -1, 1.0, 1.0, -1, 0, false, {}, false));
    for (int k = 0; k < menu.NEntries(); ++k)
    {
      menu.LoadPreset(k);
      EXPECT_EQ(menu.GetSelected(), k);
      RunNoise(*plug, 44100);
      ++loaded;
    }
  }
  EXPECT_EQ(loaded, 23);
}

// A copy of the staged description with one text replaced.
std::string Edited(const EffectKind& kind, const std::string& from, const std::string& to)
{
  std::string text = Truncated(kind, kind.nParams);
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(Effects, ADescriptionTheyCannotUseIsShownToTheUserAndMakesNoInstance)
{
  window::HeadlessSystem& headless = window::UseHeadless();
  for (const EffectKind& kind : kEffects)
  {
    const struct
    {
      const char* tag;
      std::string text;
      std::string message;
    } fixtures[] = {
      {"missing-image", Edited(kind, "_bg.png", "_nowhere.png"),
       "There was an error loading a resource, please re-install this software"},
      {"too-few", Truncated(kind, kind.nParams - 1),
       std::string(kind.xml) + " defines " + std::to_string(kind.nParams - 1) + " parameters, " +
         std::to_string(kind.nParams) + " expected"},
      {"unreadable", "<root w=\"10\" h=\"10\"><parameter", ""},
    };
    for (const auto& fixture : fixtures)
    {
      const std::string folder = FixtureFolder(std::string(kind.name) + "-" + fixture.tag, kind.xml, fixture.text);
      // The images beside the description, so that only what the fixture breaks can fail.
      const fs::path staged = fs::path(ORVANNE_STAGE_DIR) / Orvanne::kBundleName / "Contents" / "Resources";
      for (const auto& entry : fs::directory_iterator(staged))
        if (entry.path().extension() == ".png")
          fs::copy_file(entry.path(), fs::path(folder) / Orvanne::kBundleName / "Contents" / "Resources" /
                                        entry.path().filename(), fs::copy_options::overwrite_existing);
      headless.Reset();
      std::unique_ptr<IPlugBase> plug(kind.create(folder.c_str()));
      EXPECT_FALSE(plug) << kind.name << " " << fixture.tag;
      const auto alerts = headless.Alerts();
      ASSERT_EQ(alerts.size(), 1u) << kind.name << " " << fixture.tag;
      EXPECT_EQ(alerts[0].header, std::string("Halvenor - Orvanne ") + kind.name);
      if (!fixture.message.empty())
      {
        EXPECT_EQ(alerts[0].message, fixture.message) << fixture.tag;
      }
      EXPECT_EQ(alerts[0].type, 0u);
    }
  }
}

TEST(Effects, RunningOutOfMemoryWhileMadeGivesNothingOrAWholeInstance)
{
  window::UseHeadless();
  for (const EffectKind& kind : kEffects)
  {
    bool made = false;
    for (long k = 0; !made && k < 100000; ++k)
    {
      // The description is read first: the XML library does not survive a failed allocation of its own.
      IPlugResources* pResources = new IPlugResources(ORVANNE_STAGE_DIR, Orvanne::kBundleName, kind.xml);
      std::unique_ptr<IPlugBase> plug;
      {
        failalloc::Scope scope(k);
        plug.reset(kind.make(pResources));
      }
      if (plug)
      {
        EXPECT_EQ(plug->NParams(), kind.nParams);
        EXPECT_TRUE(plug->GetGUI()) << kind.name;
        RunNoise(*plug, 1024);
        made = true;
      }
    }
    EXPECT_TRUE(made) << kind.name;
  }
}
