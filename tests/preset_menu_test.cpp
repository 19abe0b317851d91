// The factory preset table and the preset menu: every preset of every effect applied through a scripted menu,
// the table's integrity, the check mark, menus that cannot open, a nested drawing pass, and the plug mutex
// held across a whole preset.
#include <gtest/gtest.h>

#include "ControlTestEditor.h"
#include "EditorTestFakes.h"
#include "suite/PresetList.h"
#include "suite/PresetMenu.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// The presets as designed, in decimals; the table must hold the nearest floats.
struct Expected
{
  const char* name;
  // Values for parameters 1, 2, 3 and onward, in order; parameter 0 is never part of a preset, as
  // the menu test checks.
  std::vector<double> values;
};

// Keyed by four-character effect code, each list in the order the menu must show it, Default
// first. The counts 6, 5, 5 and 7 add up to the 23 rows the table test expects, and each value is
// compared after rounding to float.
const std::map<std::string, std::vector<Expected>> kPresets = {
  {"qkcp",
   {{"Default", {0.5, 0.5, 1, 0, 0.415094, 0.466981}},
    {"Drum Crusher", {0.5, 0.59, 0.465, 1, 0.190054, 0.15}},
    {"Max Pumping", {0.5, 0.59, 0.465, 1, 0, 0}},
    {"Maximizer", {0.5, 0.575, 0.625, 0.795, 0, 0.24}},
    {"Medium Squeeze", {0.5, 0.59, 0.525, 0.7, 0.190054, 0.15}},
    {"Tight Limiter", {0.59, 0.5, 0.91, 1, 0, 0.11}}}},
  {"qkeq",
   {{"Default", {0.5, 0.5, 0, 0.5, 0.340909, 0.5, 0.5, 0.386364, 0.5, 0.5, 0.613636, 0.5, 0, 0.5, 0.633523, 0.5}},
    {"Bright Keys", {0.5, 0.5, 0, 0.5, 0.495, 0.5, 0.5, 0.27, 0.765, 0.725, 0.455, 0.375, 0, 0.66, 0.5, 0.5}},
    {"Clicky Kick", {0.5, 0.5, 0, 0.66, 0.495, 0.5, 0.39, 0.27, 0.765, 0.695, 0.285, 0.905, 0, 0.63, 0.5, 0.5}},
    {"Sibilance Killer", {0.5, 0.5, 0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.285, 0.68, 0.68, 0.5, 0.5, 0.5, 0.5}},
    {"Standard Vox", {0.5, 0.5, 0, 0.445, 0.335, 0.5, 0.435, 0.265, 0.445, 0.56, 0.49, 0.275, 0, 0.595, 0.5, 0.5}}}},
  {"qkgt",
   {{"Default", {0.740566, 0.409091, 0.227273, 0.340909, 0.5, 0}},
    {"Beat Chopper", {0.695, 0.167374, 0.115, 0.14, 0, 0}},
    {"Fierce Gate", {0.745, 0, 0.555, 0, 0.115, 0}},
    {"Short Cut", {0.79, 0, 0.07, 0.15, 0.495, 0}},
    {"Soft Gate", {0.395, 0.49, 0.41, 0.04, 0.5, 0}}}},
  {"qkvb",
   {{"Default", {0.25, 0.353774, 0.603774, 0.599057}},
    {"Cement Stadium", {0.74, 0.815, 0.345, 0.365}},
    {"Empty Garage", {0.5, 0.215, 0.34, 0.5}},
    {"Long Canyon", {0.555, 1, 0.42, 0.5}},
    {"Medium Jam Room", {0.5, 0.47, 0.38, 0.5}},
    {"Metal Room", {0.5, 0.62, 0, 0.78}},
    {"Small Bright Room", {0.5, 0.165, 0.85, 0.115}}}},
};

// Packs the first four characters of the code; the code must have at least four.
uint32_t IdOf(const std::string& code)
{
  return FourCharCode(code[0], code[1], code[2], code[3]);
}

// Seventeen parameters 0..1, all starting at 0.123; records what the host is told, with the parameter's text.
class RecordingPlug : public FakePlug
{
public:
  explicit RecordingPlug(uint32_t id) : FakePlug("1-1+0", 17, 1, nullptr, "effect", id)
  {
    for (int i = 0; i < NParams(); ++i)
    {
      // A range of 0..1 makes the normalized value equal the value, and 0.123 marks a parameter
      // that no preset touched.
      GetParam(i)->InitDouble("p", 0.123, 0.0, 1.0, 0.0, true, false, "", "");
      // Non-empty text lets the test see it cleared: every recorded notification must carry empty
      // text.
      GetParam(i)->mText.Set("typed"); // a preset's values come with no text
    }
  }
  // One entry per host notification, in order: parameter index, value and the parameter's text at
  // that moment.
  std::vector<std::tuple<int, double, std::string>> mToHost;
  void InformHostOfParamChange(int idx, double v) override
  {
    mToHost.emplace_back(idx, v, GetParam(idx)->mText.Get());
  }
  void OnParamChange(int) override {}
};

class PresetMenuTest : public ::testing::Test
{
protected:
  void Build(uint32_t id)
  {
    // Replacing the plug destroys the previous one along with the editor and controls it owns, so
    // each effect starts fresh.
    mPlug = std::make_unique<RecordingPlug>(id);
    mGui = new ControlTestEditor(200, 100, mPlug.get());
    mMenu = new PresetMenu(mPlug.get(), IRECT(10, 10, 60, 30), ParamBinding(mPlug.get(), -1, 0, 1, -1, 1, false, {}, false));
    mGui->AttachControl(mMenu);
    // The control is attached before the editor is handed to the plug, and one tick runs before
    // any click.
    mPlug->AttachGraphics(mGui);
    mGui->Tick();
  }
  // A click on the menu, then the tick that opens it with the scripted answer.
  void Choose(int answer)
  {
    // The answer is 1-based: Choose(k + 1) picks item k, while 0, negatives and numbers past the
    // last item choose nothing.
    mGui->mMenu.answer = answer;
    // (20, 20) lies inside the menu's rectangle (10, 10, 60, 30); the click only asks for the
    // menu, which the tick then opens.
    mGui->OnMouseDown(20, 20, &mLeft);
    mGui->OnMouseUp(20, 20);
    mGui->Tick();
  }
  std::vector<std::string> ItemTexts() const
  {
    std::vector<std::string> t;
    for (const auto& i : mGui->mMenu.items) t.push_back(i.text);
    return t;
  }

  // Members are destroyed in reverse order of declaration, so declaring the log first gives it the
  // longer life.
  CallLog mLog; // outlives the plug, which deletes the controls that write to it
  std::unique_ptr<RecordingPlug> mPlug;
  ControlTestEditor* mGui = nullptr; // owned by the plug
  PresetMenu* mMenu = nullptr;
  IMouseMod mLeft{true};
};

TEST(PresetTable, HoldsTwentyThreeRowsOfNearestFloatsAndOneDefaultPerEffect)
{
  int rows = 0;
  std::map<uint32_t, int> defaults;
  const FactoryPreset* row = s_PresetList;
  // Rows run until one with ID 0, which ends the table.
  for (; row->mUniqueID != 0; ++row, ++rows)
  {
    if (strcmp(row->mName, "Default") == 0) ++defaults[row->mUniqueID];
    // Checked first because the loop below reads all kMaxValues slots and treats those past mCount
    // as padding.
    ASSERT_LE(row->mCount, FactoryPreset::kMaxValues) << row->mName;
    for (int i = 0; i < FactoryPreset::kMaxValues; ++i)
    {
      const double v = row->mValues[i];
      if (i >= row->mCount)
      {
        // Unused slots must be zero.
        EXPECT_EQ(v, 0.0) << row->mName << " " << i;
      }
      EXPECT_TRUE(v >= 0.0 && v <= 1.0) << row->mName << " " << i;
      // A value equal to itself after a round trip through float is one that a float holds
      // exactly.
      EXPECT_EQ(v, (double)(float)v) << row->mName << " " << i;
    }
  }
  // 6 + 5 + 5 + 7 presets, as listed in kPresets.
  EXPECT_EQ(rows, 23);
  // The end row carries no name, count or values.
  EXPECT_EQ(row->mName, nullptr);
  EXPECT_EQ(row->mCount, 0);
  for (int i = 0; i < FactoryPreset::kMaxValues; ++i) EXPECT_EQ(row->mValues[i], 0.0);
  EXPECT_EQ(defaults.size(), 4u);
  for (const auto& d : defaults) EXPECT_EQ(d.second, 1) << d.first;
  EXPECT_EQ(s_PresetList[1].mValues[1], 0.5899999737739563) << "0.59 is held as the float nearest to it";
  EXPECT_EQ(s_PresetList[0].mUniqueID, 0x716B6370u) << "IDs pack the first character highest";
}

TEST_F(PresetMenuTest, EveryPresetOfEveryEffectReachesThePlugThroughTheMenu)
{
  for (const auto& effect : kPresets)
  {
    SCOPED_TRACE(effect.first);
    // A fresh plug per effect, so the 0.123 checks below see only this effect's presets.
    Build(IdOf(effect.first));
    std::vector<std::string> names;
    for (const Expected& e : effect.second) names.push_back(e.name);

    for (size_t k = 0; k < effect.second.size(); ++k)
    {
      SCOPED_TRACE(effect.second[k].name);
      mPlug->mToHost.clear();
      // k + 1 because menu answers are 1-based.
      Choose((int)k + 1);
      EXPECT_EQ(ItemTexts(), names) << "Default first, then table order";
      const std::vector<double>& values = effect.second[k].values;
      // Exactly one notification per value: more would mean that parameters outside the preset
      // were touched.
      ASSERT_EQ(mPlug->mToHost.size(), values.size());
      for (size_t i = 0; i < values.size(); ++i)
      {
        // Value i goes to parameter i + 1, in order.
        EXPECT_EQ(std::get<0>(mPlug->mToHost[i]), (int)i + 1);
        EXPECT_EQ(std::get<1>(mPlug->mToHost[i]), (double)(float)values[i]) << "value " << i;
        EXPECT_EQ(std::get<2>(mPlug->mToHost[i]), "");
        EXPECT_EQ(mPlug->GetParam((int)i + 1)->GetNormalized(), (double)(float)values[i]);
      }
      EXPECT_EQ(mPlug->GetParam(0)->GetNormalized(), 0.123) << "the power switch is no part of a preset";
      // For the 16-value equalizer presets this asks for index 17, one past the last of the 17
      // parameters (0..16).
      if (const IParam* next = mPlug->GetParam((int)values.size() + 1))
      {
        EXPECT_EQ(next->GetNormalized(), 0.123) << "the parameter after the preset's last is left alone";
      }
      // GetSelected is 0-based, unlike the menu answer.
      EXPECT_EQ(mMenu->GetSelected(), (int)k);
    }
  }
}

TEST_F(PresetMenuTest, CheckMarkFollowsTheLastChoiceAndDismissingAppliesNothing)
{
  Build(IdOf("qkeq"));
  // Item lists are recorded when a menu is shown, so this first menu shows nothing marked; its
  // answer 2 selects Bright Keys, index 1.
  Choose(2);
  ASSERT_EQ(mGui->mMenu.items.size(), 5u);
  for (const auto& item : mGui->mMenu.items) EXPECT_FALSE(item.checked) << "nothing chosen yet";
  // Dismissal (0), one past the five items (6), and a negative answer.
  for (int answer : {0, 6, -1})
  {
    SCOPED_TRACE(answer);
    mPlug->mToHost.clear();
    Choose(answer);
    EXPECT_TRUE(mPlug->mToHost.empty());
    for (size_t i = 0; i < mGui->mMenu.items.size(); ++i)
      EXPECT_EQ(mGui->mMenu.items[i].checked, i == 1) << "Bright Keys stays marked";
  }
  EXPECT_EQ(mGui->mMenu.shows, mGui->mMenu.deleted) << "every menu is released after showing";
}

TEST_F(PresetMenuTest, UnknownEffectShowsAnEmptyMenu)
{
  // No table row carries this ID.
  Build(FourCharCode('q', 'k', 'z', 'z'));
  EXPECT_EQ(mMenu->NEntries(), 0);
  Choose(1);
  // The menu still opens once, with no items, so nothing can be applied.
  EXPECT_EQ(mGui->mMenu.shows, 1);
  EXPECT_TRUE(mGui->mMenu.items.empty());
  EXPECT_TRUE(mPlug->mToHost.empty());
}

TEST_F(PresetMenuTest, TwoClicksBeforeADrawShowOneMenu)
{
  Build(IdOf("qkvb"));
  // Dismiss, so the single show applies nothing.
  mGui->mMenu.answer = 0;
  for (int i = 0; i < 2; ++i)
  {
    mGui->OnMouseDown(20, 20, &mLeft);
    mGui->OnMouseUp(20, 20);
  }
  // The two clicks leave one request; the first tick shows it and the second finds none.
  mGui->Tick();
  mGui->Tick();
  EXPECT_EQ(mGui->mMenu.shows, 1);
}

TEST_F(PresetMenuTest, NoMenuAvailableDoesNothingAndForgetsTheClick)
{
  Build(IdOf("qkvb"));
  mGui->mMenuAvailable = false;
  Choose(1);
  EXPECT_EQ(mGui->mMenu.shows, 0);
  EXPECT_TRUE(mPlug->mToHost.empty());
  mGui->mMenuAvailable = true;
  // Marks the menu dirty so the next tick redraws it; a request kept from the earlier click would
  // show here.
  mMenu->SetDirty(false);
  mGui->Tick();
  EXPECT_EQ(mGui->mMenu.shows, 0) << "the click is not replayed once a menu can open";
}

TEST_F(PresetMenuTest, ADrawPassStartedInsideTheMenuIsRefusedAndTheOuterPassDrawsEachControlOnce)
{
  CallLog& log = mLog;
  Build(IdOf("qkvb"));
  auto* other = new EventLogControl(mPlug.get(), IRECT(100, 10, 120, 30), -1, &log, "other");
  mGui->AttachControl(other);
  // Starts true so that a callback that never ran also fails the check.
  bool nested = true;
  // Runs while the menu is open, which happens inside the outer draw pass of Choose's tick.
  mGui->mMenu.onShow = [&] {
    IRECT r(0, 0, 200, 100);
    mGui->IsDirty(&r);
    nested = mGui->Draw(&r);
  };
  // Marking the other control dirty makes the outer pass draw it; a nested pass that went through
  // would draw it a second time.
  other->SetDirty(false);
  Choose(0);
  EXPECT_FALSE(nested);
  EXPECT_EQ(std::count(log.begin(), log.end(), "other draw"), 1);
  log.clear();
  mGui->mMenu.onShow = nullptr;
  IRECT all(0, 0, 200, 100);
  EXPECT_TRUE(mGui->Draw(&all)) << "the editor draws again once the pass has ended";
  EXPECT_EQ(log, CallLog{"other draw"});
}

// Bound to a preset's parameter: asks another thread, at every value it receives, whether the plug mutex is free.
class MutexProbe : public IControl
{
public:
  MutexProbe(IPlugBase* pPlug, int paramIdx) : IControl(pPlug, IRECT(150, 50, 160, 60), paramIdx) {}
  bool Draw(IGraphics*) override { return true; }
  void SetValueFromPlug(double value, int entry) override
  {
    // Asked before the counters change, at the moment the plug hands this control its value.
    const bool freeElsewhere = PlugMutexFreeElsewhere(mPlug);
    ++mValues;
    if (freeElsewhere) ++mUnlocked;
    // The base update still runs, so the probe otherwise behaves like an ordinary bound control.
    IControl::SetValueFromPlug(value, entry);
  }
  int mValues = 0, mUnlocked = 0;
};

TEST_F(PresetMenuTest, APresetIsAppliedWithThePlugMutexHeldThroughout)
{
  Build(IdOf("qkcp"));
  std::vector<MutexProbe*> probes;
  // Parameters 1..6 receive the six values of each compressor preset.
  for (int p = 1; p <= 6; ++p)
  {
    probes.push_back(new MutexProbe(mPlug.get(), p));
    mGui->AttachControl(probes.back());
  }
  // Third item, Max Pumping.
  Choose(3);
  for (MutexProbe* probe : probes)
  {
    // At least one value reached each probe, so an unlocked count of 0 means the mutex was held at
    // every update, not that no update took place.
    EXPECT_GE(probe->mValues, 1);
    EXPECT_EQ(probe->mUnlocked, 0);
  }
}

} // namespace
