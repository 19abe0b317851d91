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
#include "TempFolder.h"
#include "VstOpcodes.h"
#include "XmlFixture.h"
#include "dsp/PPMAnalyser.h"
#include "editor/IRECT.h"
#include "editor/ParamBinding.h"
#include "suite/PresetList.h"
#include "suite/PresetMenu.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  // What the effect's level meter shows.
  std::function<float(IPlugBase& plug)> level;
  // Whether that meter listens to the effect's input as it stands (otherwise to its output).
  std::function<bool(const IPlugBase& plug)> metersInput;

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
EffectKind Kind(const char* name, std::function<bool(const IPlugBase& plug)> metersInput)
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
          },
          [](IPlugBase& plug) { return static_cast<Effect&>(plug).Level().load(); }, std::move(metersInput)};
}

const EffectKind kEffects[] = {
  Kind<Orvanne::Equaliser>("Equaliser", [](const IPlugBase&) { return false; }),
  Kind<Orvanne::Compressor>("Compressor",
                            [](const IPlugBase& plug) {
                              return plug.GetParam(Orvanne::Compressor::kMeterSource)->GetNormalized() >= 0.5;
                            }),
  Kind<Orvanne::Gate>("Gate", [](const IPlugBase&) { return true; }),
  Kind<Orvanne::Reverb>("Reverb", [](const IPlugBase&) { return false; })};

// A resources folder holding one description, laid out as the staged bundle.
std::string FixtureFolder(const std::string& tag, const char* xmlFile, const std::string& text)
{
  const fs::path folder = fs::path(TempFolder()) / tag;
  const fs::path resources = fxtest::ResourceFolder(folder);
  fs::create_directories(resources);
  std::ofstream(resources / xmlFile, std::ios::binary | std::ios::trunc) << text;
  return folder.string();
}

// The staged description of an effect with only its first `keep` parameters.
std::string Truncated(const EffectKind& kind, int keep)
{
  std::ifstream file(fxtest::StagedResourceFolder() / kind.xml);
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

std::string Lower(std::string text)
{
  for (char& c : text) c = (char)std::tolower((unsigned char)c);
  return text;
}

// A resources folder holding `text` as the effect's description, with the staged images beside it, so that only
// what the description changes can fail.
std::string FixtureWithImages(const std::string& tag, const EffectKind& kind, const std::string& text)
{
  const std::string folder = FixtureFolder(tag, kind.xml, text);
  const fs::path staged = fxtest::StagedResourceFolder();
  for (const auto& entry : fs::directory_iterator(staged))
    if (entry.path().extension() == ".png")
      fs::copy_file(entry.path(),
                    fxtest::ResourceFolder(folder) / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
  return folder;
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
      // The first height is the editor's own.
      {"no-height", Edited(kind, " h=\"", " h=\"-"), "attribute h  invalid for element " + Lower(kind.name)},
      {"twice-named", Edited(kind, "<parameter id=\"1\"", "<parameter id=\"0\""),
       "attribute 0  invalid for element parameter"},
    };
    for (const auto& fixture : fixtures)
    {
      const std::string folder = FixtureWithImages(std::string(kind.name) + "-" + fixture.tag, kind, fixture.text);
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
      IPlugResources* pResources = fxtest::StagedResources(kind.xml);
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

TEST(Effects, KnobCurvesAreTheEffectsOwnWhateverTheDescriptionSays)
{
  window::UseHeadless();
  const std::vector<std::pair<int, EParamLaw>> laws[] = {
    {{5, kLawLog}, {8, kLawLog}, {11, kLawLog}, {15, kLawLog}},
    {{4, kLawLog}, {5, kLawLog2}, {6, kLawLog2}},
    {{1, kLawDB}, {2, kLawLog10}, {3, kLawLog}, {4, kLawLog10}, {5, kLawDB}},
    {},
  };
  for (size_t k = 0; k < std::size(kEffects); ++k)
  {
    const EffectKind& kind = kEffects[k];
    // Every parameter of the description made linear.
    std::string text = Truncated(kind, kind.nParams);
    for (size_t at = text.find(" law=\""); at != std::string::npos; at = text.find(" law=\"", at + 1))
      text.replace(at, text.find('"', at + 6) + 1 - at, " law=\"linear\"");
    const std::string folder = FixtureWithImages(std::string(kind.name) + "-linear", kind, text);
    std::unique_ptr<IPlugBase> plug(kind.create(folder.c_str()));
    ASSERT_TRUE(plug) << kind.name;
    for (auto [idx, law] : laws[k]) EXPECT_EQ(plug->GetParam(idx)->mLaw, law) << kind.name << " " << idx;
  }
}

TEST(Effects, LevelMetersFallAtTheHostsRate)
{
  // A 200 ms release at 48 kHz; at the starting 44.1 kHz the meter would fall about 4 % further over these frames.
  const double release = (float)std::exp(-1.0 / ((double)0.2f * 48000.0));
  const int frames = 4096;
  for (const EffectKind& kind : kEffects)
  {
    std::unique_ptr<IPlugBase> plug(kind.create(ORVANNE_STAGE_DIR));
    ASSERT_TRUE(plug) << kind.name;
    plug->OnParamReset();
    plug->SetSampleRate(48000.0);
    RunNoise(*plug, 4800);
    const float before = kind.level(*plug);
    ASSERT_GT(before, 0.01f) << kind.name;
    plug->GetParam(0)->mValue = 0.0;
    plug->OnParamChange(0);
    RunNoise(*plug, frames);
    EXPECT_NEAR(kind.level(*plug) / before, std::pow(release, frames), 1e-3) << kind.name;
  }
}

namespace
{
uint32_t Bits(float x)
{
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}
} // namespace

TEST(Effects, LevelMetersReadWhatTheMetersOwnPassReadsBitForBit)
{
  // Wherever an effect runs its meter (in a pass of its own, or handed to its kernel's loop), the level after every
  // block must be the meter's own pass over what it listens to, at the host's rate, falling while the power is off,
  // and following the compressor's choice of input or output from the block after the switch.
  const int blocks[] = {512, 1, 77, 256, 13, 512, 3, 200};
  // Loud noise with quiet stretches, so that the dynamics open, close and reduce, and the meter both rises and falls.
  const int frames = 40 * 512;
  auto in = fxtest::Noise(frames, 0.8, 11);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i)
      if ((i / 1500) % 3 == 2) in[c][i] *= 0.003;
  HostBuffers<double> out(2, frames);
  for (const EffectKind& kind : kEffects)
  {
    std::unique_ptr<IPlugBase> plug(kind.create(ORVANNE_STAGE_DIR));
    ASSERT_TRUE(plug) << kind.name;
    plug->OnParamReset();
    auto set = [&](int idx, double normalised) {
      plug->GetParam(idx)->SetNormalized(normalised);
      plug->OnParamChange(idx);
    };
    if (kind.uniqueID == Orvanne::Compressor::kUniqueID)
    {
      set(Orvanne::Compressor::kThreshold, 0.3);
      set(Orvanne::Compressor::kRatio, 0.9);
    }
    if (kind.uniqueID == Orvanne::Gate::kUniqueID) set(Orvanne::Gate::kThreshold, 0.443);
    plug->SetSampleRate(48000.0);
    PPMAnalyser reference(48000.0);

    bool sawInput = false, sawOutput = false;
    int start = 0;
    for (int b = 0; start < frames; ++b)
    {
      const bool compressor = kind.uniqueID == Orvanne::Compressor::kUniqueID;
      if (compressor && (b == 5 || b == 27)) set(Orvanne::Compressor::kMeterSource, 0.0);
      if (compressor && b == 18) set(Orvanne::Compressor::kMeterSource, 1.0);
      if (b == 12) set(0, 0.0);
      if (b == 16) set(0, 1.0);
      if (b == 22)
      {
        plug->SetSampleRate(96000.0);
        reference.SetSampleRate(96000.0);
      }
      const int n = std::min({blocks[b % 8], frames - start, plug->GetBlockSize()});
      plug->ProcessDoubleReplacing(in.Get(start), out.Get(start), n);

      const bool on = plug->GetParam(0)->GetNormalized() >= 0.5;
      const bool input = kind.metersInput(*plug);
      HostBuffers<double>& heard = input ? in : out;
      std::vector<float> left(n), right(n);
      for (int i = 0; i < n; ++i)
      {
        left[i] = (float)heard[0][start + i];
        right[i] = (float)heard[1][start + i];
      }
      const float expected = on ? reference.process(left.data(), right.data(), (unsigned long)n)
                                : reference.bypass((unsigned long)n);
      ASSERT_EQ(Bits(kind.level(*plug)), Bits(expected))
        << kind.name << " block " << b << ": " << kind.level(*plug) << " against " << expected;
      if (on) (input ? sawInput : sawOutput) = true;
      start += n;
    }
    EXPECT_GT(kind.level(*plug), 0.0f) << kind.name;
    if (kind.uniqueID == Orvanne::Compressor::kUniqueID)
    {
      EXPECT_TRUE(sawInput && sawOutput);
    }
  }
}

namespace
{
// An effect whose editor has gone, as where a host sets the rate before an editor exists; the editor is handed back
// for deletion.
template <class Effect>
struct WithoutEditor : fxtest::Recording<Effect>
{
  WithoutEditor() : mEditor(this->mGraphics) { this->mGraphics = nullptr; }
  ~WithoutEditor() override { this->mGraphics = mEditor; }
  IGraphics* mEditor;
};
} // namespace

TEST(Effects, TimeConstantsFollowARateChangeWithoutAnEditor)
{
  WithoutEditor<Orvanne::Compressor> comp;
  comp.OnParamReset();
  comp.SetSampleRate(96000.0);
  const double attackMs = comp.GetParam(Orvanne::Compressor::kAttack)->mValue;
  EXPECT_NEAR(comp.Last(LumivexCompressorDsp::kAttack), -std::exp(-1.0 / (attackMs / 1000.0 * 96000.0)), 1e-7);

  WithoutEditor<Orvanne::Gate> gate;
  gate.OnParamReset();
  gate.SetSampleRate(96000.0);
  const double holdMs = gate.GetParam(Orvanne::Gate::kHold)->mValue;
  EXPECT_NEAR(gate.Last(KyrGateDsp::kHoldLength), 96000.0 * holdMs / 1000.0, 1e-2);
  EXPECT_NEAR(gate.Last(KyrGateDsp::kAttackStep),
              10000.0 / gate.GetParam(Orvanne::Gate::kAttack)->mValue / 96000.0, 1e-7);
}

namespace
{
// The reverb, remembering the last block size whose buffers it made.
struct SizedReverb : fxtest::Recording<Orvanne::Reverb>
{
  SizedReverb() : held(GetBlockSize()) {}
  void OnBlockSizeChanged() override
  {
    Orvanne::Reverb::OnBlockSizeChanged();
    held = GetBlockSize();
  }
  int held;
};
} // namespace

TEST(Effects, ABlockSizeTheyCannotMakeRoomForKeepsBlocksWithinTheRoomTheyHave)
{
  window::UseHeadless();
  const int larger = 4096;
  bool grown = false;
  for (long k = 0; !grown && k < 100; ++k)
  {
    SizedReverb verb;
    AEffect* effect = verb.GetAEffect();
    verb.OnParamReset();
    verb.Change(Orvanne::Reverb::kPower, 0.0);
    {
      failalloc::Scope scope(k);
      effect->dispatcher(effect, effSetBlockSize, 0, larger, nullptr, 0.0f);
    }
    grown = verb.GetBlockSize() == larger;
    EXPECT_LE(verb.GetBlockSize(), verb.held) << "allocation " << k;
    // A host's call of the larger size is still processed whole, the power-off path passing it through.
    auto in = fxtest::Noise(larger);
    HostBuffers<double> out(2, larger);
    effect->processDoubleReplacing(effect, in.Get(), out.Get(), larger);
    for (int c = 0; c < 2; ++c) ASSERT_EQ(out[c], fxtest::AsFloat(in[c])) << "allocation " << k;
    // Once memory is there again, the same size is taken.
    effect->dispatcher(effect, effSetBlockSize, 0, larger, nullptr, 0.0f);
    EXPECT_EQ(verb.GetBlockSize(), larger);
    EXPECT_EQ(verb.held, larger);
  }
  EXPECT_TRUE(grown);
}
