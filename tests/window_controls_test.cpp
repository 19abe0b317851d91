// Controls that need the window layer, on a real IGraphicsMac with the headless back end: the preset menu
// opened from a paint, the link that falls back to its backup address, and the file selector's panel.
#include <gtest/gtest.h>

#include "EditorTestFakes.h"
#include "HeadlessSystem.h"
#include "controls/IFileSelectorControl.h"
#include "controls/IInvisibleSwitchControl.h"
#include "controls/IURLControl.h"
#include "editor/IGraphicsMac.h"
#include "plug/FourCharCode.h"
#include "suite/PresetMenu.h"

#include <string>
#include <vector>

using window::ViewEvent;

namespace {

// A plug of 17 parameters that tells no host of changes; each parameter starts at 0.123, a value
// the tests use to see which parameters a preset or switch left alone.
class PresetPlug : public FakePlug
{
public:
  PresetPlug() : FakePlug("1-1+0", 17, 1, nullptr, "effect", FourCharCode('q', 'k', 'v', 'b'))
  {
    for (int i = 0; i < NParams(); ++i) GetParam(i)->InitDouble("p", 0.123, 0.0, 1.0, 0.0, true, false, "", "");
  }
  void InformHostOfParamChange(int, double) override {}
  void OnParamChange(int) override {}
};

// A real IGraphicsMac editor of 200 x 100 on the headless back end; controls are attached before
// Open so the first paint already has them.
class WindowControls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mSystem = &window::UseHeadless();
    // The reset drops any menu choices, URL answers and panel answers a previous test scripted.
    mSystem->Reset();
    mGui = new IGraphicsMac(&mPlug, 200, 100);
  }
  void Open()
  {
    mPlug.AttachGraphics(mGui);
    ASSERT_NE(mGui->OpenWindow(nullptr), nullptr);
    // Open passes no parent, and the pump after it paints the whole editor once.
    mGui->OnHostIdle(); // the first paint
  }
  // A press and release at one point, then a pump so the view hands both to the controls.
  void Click(int x, int y)
  {
    ViewEvent e;
    e.kind = ViewEvent::kMouseDown;
    e.x = x;
    e.y = y;
    mSystem->InjectMouse(mGui->GetWindow(), e);
    e.kind = ViewEvent::kMouseUp;
    mSystem->InjectMouse(mGui->GetWindow(), e);
    mGui->OnHostIdle();
  }

  // A tick, then the pump that paints what it found.
  void Tick()
  {
    // Advancing the clock by 1/24 s makes one tick fall due.
    mSystem->Advance(1.0 / 24);
    mGui->OnHostIdle();
  }

  window::HeadlessSystem* mSystem = nullptr;
  PresetPlug mPlug;
  IGraphicsMac* mGui = nullptr; // owned by the plug
};

TEST_F(WindowControls, PresetMenuOpensFromTheNextPaintAndAppliesTheChoice)
{
  auto* menu = new PresetMenu(&mPlug, IRECT(10, 10, 60, 30), ParamBinding(&mPlug, -1, 0, 1, -1, 1, false, {}, false));
  mGui->AttachControl(menu);
  Open();
  // Opening and the first paint show no menu: the menu waits for a click.
  EXPECT_TRUE(mSystem->Menus().empty());
  // Scripted choices count items from one while GetSelected counts from zero, so choice 3 ends as
  // selection 2.
  mSystem->ScriptMenuChoice(3); // the reverb's third preset, "Empty Garage"
  Click(20, 20);
  mSystem->Advance(1.0 / 24); // the tick that finds the menu dirty
  mGui->OnHostIdle();         // and the paint that shows it
  const auto menus = mSystem->Menus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_GE(menus[0].size(), 3u);
  EXPECT_EQ(menus[0][0].text, "Default");
  EXPECT_EQ(menus[0][2].text, "Empty Garage");
  // The expected values are float literals widened to double, matching the float precision the
  // preset values arrive with.
  EXPECT_EQ(mPlug.GetParam(1)->GetNormalized(), (double)0.5f);
  EXPECT_EQ(mPlug.GetParam(2)->GetNormalized(), (double)0.215f);
  EXPECT_EQ(mPlug.GetParam(0)->GetNormalized(), 0.123) << "the power switch is no part of a preset";
  EXPECT_EQ(menu->GetSelected(), 2);
}

TEST_F(WindowControls, TheClickAfterThePresetMenuStillReachesItsControl)
{
  mGui->AttachControl(new PresetMenu(&mPlug, IRECT(10, 10, 60, 30), ParamBinding::ForParam(&mPlug, -1)));
  // An invisible switch on parameter 0, beside the menu, so the next click can show whether the
  // menu still captures the mouse.
  mGui->AttachControl(new IInvisibleSwitchControl(&mPlug, IRECT(100, 10, 120, 30), 0));
  Open();
  mSystem->ScriptMenuChoice(2); // "Cement Stadium"
  Click(20, 20);
  Tick();
  // Parameters 1 to 4 after "Cement Stadium"; parameter 0 stays out of the preset.
  const double cement[] = {0.74f, 0.815f, 0.345f, 0.365f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mPlug.GetParam(i + 1)->GetNormalized(), cement[i]) << i;
  Click(110, 20);
  // Parameter 0 goes from 0.123 to 1.0 only if the switch, not the menu, took the click.
  EXPECT_EQ(mPlug.GetParam(0)->GetNormalized(), 1.0) << "the menu took no later release as its own";
  Tick();
  // Still one menu in total: the switch's click opened no second one.
  EXPECT_EQ(mSystem->Menus().size(), 1u) << "no second menu";
}

TEST_F(WindowControls, PresetMenuWithoutAViewDoesNothing)
{
  auto* menu = new PresetMenu(&mPlug, IRECT(10, 10, 60, 30), ParamBinding::ForParam(&mPlug, -1));
  mGui->AttachControl(menu);
  // The graphics are attached but no window is opened, so the control has no view to show a menu
  // in.
  mPlug.AttachGraphics(mGui);
  menu->OnMouseDown(20, 20, nullptr);
  IRECT r(0, 0, 200, 100);
  // Draw is called directly over the whole editor to run the paint that would open the menu.
  mGui->Draw(&r);
  EXPECT_TRUE(mSystem->Menus().empty());
  EXPECT_EQ(menu->GetSelected(), -1);
}

TEST_F(WindowControls, LinkFallsBackToItsBackupWhenNothingOpens)
{
  mGui->AttachControl(new IURLControl(&mPlug, IRECT(0, 0, 10, 10), "https://a.invalid", "https://b.invalid", "no"));
  Open();
  // URL answers are used in order: the first address fails to open, the backup then opens.
  mSystem->ScriptUrlAnswer(false);
  mSystem->ScriptUrlAnswer(true);
  Click(5, 5);
  EXPECT_EQ(mSystem->Urls(), (std::vector<std::string>{"https://a.invalid", "https://b.invalid"}));
  mSystem->ScriptUrlAnswer(true);
  Click(5, 5);
  // With one more answer of true, only the first address is tried, taking the list from two to
  // three.
  EXPECT_EQ(mSystem->Urls().size(), 3u) << "an address that opens needs no backup";
}

TEST_F(WindowControls, FileSelectorTakesThePanelsPath)
{
  // A file-open selector bound to parameter 1.
  auto* selector = new IFileSelectorControl(&mPlug, IRECT(0, 0, 10, 10), 1, nullptr, IGraphics::kFileOpen);
  mGui->AttachControl(selector);
  Open();
  // The path holds non-ASCII bytes, which must come back unchanged from
  // GetLastSelectedFileForPlug.
  mSystem->ScriptPanelAnswer("/tmp/\xC3\xA9t\xC3\xA9.wav");
  Click(5, 5);
  EXPECT_EQ(mSystem->PanelTitles().size(), 1u);
  EXPECT_EQ(selector->GetState(), IFileSelectorControl::kChosen);
  WDL_String file;
  selector->GetLastSelectedFileForPlug(&file);
  EXPECT_STREQ(file.Get(), "/tmp/\xC3\xA9t\xC3\xA9.wav");
}

TEST_F(WindowControls, FileSelectorTogglesAfterEveryPanelAndKeepsTheLastFileWhenCancelled)
{
  auto* selector = new IFileSelectorControl(&mPlug, IRECT(0, 0, 10, 10), 1, nullptr, IGraphics::kFileOpen);
  mGui->AttachControl(selector);
  Open();
  mSystem->ScriptPanelAnswer("/tmp/chosen.wav");
  Click(5, 5);
  // The toggle starts from 0.123; past 1 it lands on 0.0, and the next toggle takes it to 1.0.
  EXPECT_EQ(mPlug.GetParam(1)->GetNormalized(), 0.0) << "0.123 + 1 lies above 1";
  // No panel answer is scripted, so this panel ends cancelled.
  Click(5, 5); // cancelled this time
  EXPECT_EQ(mPlug.GetParam(1)->GetNormalized(), 1.0) << "toggled all the same";
  WDL_String file;
  selector->GetLastSelectedFileForPlug(&file);
  // The cancelled panel left the file chosen by the first one.
  EXPECT_STREQ(file.Get(), "/tmp/chosen.wav");
}

} // namespace
