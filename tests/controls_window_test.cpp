// The preset menu, the link and the file selector on a real editor window layer (its headless back end): a
// click, the pump and the tick open what the window system scripts, and the next click still arrives.
#include <gtest/gtest.h>

#include "EditorTestFakes.h"
#include "HeadlessSystem.h"
#include "controls/IFileSelectorControl.h"
#include "controls/IInvisibleSwitchControl.h"
#include "controls/IURLControl.h"
#include "editor/IGraphicsMac.h"
#include "suite/PresetMenu.h"

using window::ViewEvent;

namespace {

// The reverb's five parameters 0..1, all at 0.123.
class ReverbPlug : public FakePlug
{
public:
  // Five parameters are created, and the loop below gives each of them the same starting value.
  ReverbPlug() : FakePlug("1-1+0", 5, 1, nullptr, "effect", FourCharCode('q', 'k', 'v', 'b'))
  {
    // Each parameter spans 0..1 and starts at 0.123. The preset test checks that parameter 0 keeps
    // this value, and the file selector test relies on 0.123 + 1 lying above 1.
    for (int i = 0; i < NParams(); ++i) GetParam(i)->InitDouble("p", 0.123, 0.0, 1.0, 0.0, true, false, "", "");
  }
  // Host notification is a no-op, so parameter changes made by controls only change the parameter
  // values the tests read back.
  void InformHostOfParamChange(int, double) override {}
  void OnParamChange(int) override {}
};

// The headless window system is shared by all tests, so each test resets it in SetUp. The editor
// is created there but attached only by Open, or by the test itself.
class ControlsOnTheWindowLayer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mSystem = &window::UseHeadless();
    // Resetting clears the scripted answers and the recorded menus, URLs and panel titles, so the
    // size checks in each test count only that test's events.
    mSystem->Reset();
    // The editor is 200 by 100, which covers every control rectangle used below. Ownership passes
    // to the plug once AttachGraphics runs.
    mGui = new IGraphicsMac(&mPlug, 200, 100);
  }
  // Attaches the editor, opens its view and paints it once.
  void Open()
  {
    mPlug.AttachGraphics(mGui);
    // A failed ASSERT here returns only from Open, not from the calling test, so later
    // expectations still run against a window that is not open.
    ASSERT_NE(mGui->OpenWindow(nullptr), nullptr);
    mGui->OnHostIdle();
  }
  void Click(int x, int y)
  {
    // Down and up go to the same point, so the control under it sees a whole click. The idle pump
    // then handles whatever the click queued.
    for (ViewEvent::Kind kind : {ViewEvent::kMouseDown, ViewEvent::kMouseUp})
    {
      ViewEvent e;
      e.kind = kind;
      e.x = x;
      e.y = y;
      mSystem->InjectMouse(mGui->GetWindow(), e);
    }
    mGui->OnHostIdle();
  }
  // A tick, then the pump that paints what it found.
  void Tick()
  {
    // The clock moves by one 24 Hz frame before the pump, so anything that waits for a tick
    // becomes due in this paint.
    mSystem->Advance(1.0 / 24);
    mGui->OnHostIdle();
  }

  window::HeadlessSystem* mSystem = nullptr;
  ReverbPlug mPlug;
  IGraphicsMac* mGui = nullptr; // owned by the plug
};

TEST_F(ControlsOnTheWindowLayer, PresetMenuOpensAtTheTickAfterTheClickAndTheNextClickStillArrives)
{
  // The menu covers (10,10)-(60,30) and the invisible switch covers (100,10)-(120,30), bound to
  // parameter 0. The later clicks at (20,20) and (110,20) pick them apart.
  mGui->AttachControl(new PresetMenu(&mPlug, IRECT(10, 10, 60, 30), ParamBinding::ForParam(&mPlug, -1)));
  mGui->AttachControl(new IInvisibleSwitchControl(&mPlug, IRECT(100, 10, 120, 30), 0));
  Open();
  // The answer is scripted before the click, because the headless menu takes the next queued
  // choice when it opens.
  mSystem->ScriptMenuChoice(2);
  Click(20, 20);
  EXPECT_TRUE(mSystem->Menus().empty()) << "the menu opens in a paint, not in the click";
  Tick();
  const auto menus = mSystem->Menus();
  ASSERT_EQ(menus.size(), 1u);
  const auto& items = menus[0];
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].text, "Default");
  EXPECT_EQ(items[1].text, "Cement Stadium");
  // These are float literals stored as doubles, so EXPECT_EQ compares against float-rounded
  // values. Parameters 1 to 4 get them, and parameter 0 is left alone.
  const double cement[] = {0.74f, 0.815f, 0.345f, 0.365f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mPlug.GetParam(i + 1)->GetNormalized(), cement[i]) << i;
  EXPECT_DOUBLE_EQ(mPlug.GetParam(0)->GetNormalized(), 0.123);

  // The switch toggles parameter 0 from 0.123 to 1.0. This shows the modal menu did not swallow
  // the next mouse event.
  Click(110, 20);
  EXPECT_EQ(mPlug.GetParam(0)->GetNormalized(), 1.0) << "the click after the menu reaches its control";
  Tick();
  EXPECT_EQ(mSystem->Menus().size(), 1u) << "no second menu";
}

TEST_F(ControlsOnTheWindowLayer, PresetMenuWithoutAViewDoesNothing)
{
  // Here the editor is attached but no window is opened, so the mouse-down and the direct Draw
  // call run with no view to host a menu.
  auto* menu = new PresetMenu(&mPlug, IRECT(10, 10, 60, 30), ParamBinding::ForParam(&mPlug, -1));
  mGui->AttachControl(menu);
  mPlug.AttachGraphics(mGui);
  menu->OnMouseDown(20, 20, nullptr);
  IRECT r(0, 0, 200, 100);
  mGui->Draw(&r);
  EXPECT_TRUE(mSystem->Menus().empty());
  // No selection is made, and -1 is the value that reports this.
  EXPECT_EQ(menu->GetSelected(), -1);
}

TEST_F(ControlsOnTheWindowLayer, LinkTriesItsBackupWhenTheFirstAddressDoesNotOpen)
{
  // Both addresses use the reserved .invalid domain. The second is tried only when the first one
  // fails to open.
  mGui->AttachControl(new IURLControl(&mPlug, IRECT(0, 0, 50, 50), "https://a.invalid/", "https://b.invalid/"));
  Open();
  // Answers are consumed in order: the first request is refused and the second accepted, which
  // gives two recorded URLs.
  mSystem->ScriptUrlAnswer(false);
  mSystem->ScriptUrlAnswer(true);
  Click(10, 10);
  ASSERT_EQ(mSystem->Urls().size(), 2u);
  EXPECT_NE(mSystem->Urls()[0].find("a.invalid"), std::string::npos);
  EXPECT_NE(mSystem->Urls()[1].find("b.invalid"), std::string::npos);
  // With the first address accepted, this click adds one URL, giving three in total.
  mSystem->ScriptUrlAnswer(true);
  Click(10, 10);
  EXPECT_EQ(mSystem->Urls().size(), 3u) << "an address that opens is the only one tried";
}

TEST_F(ControlsOnTheWindowLayer, FileSelectorTakesThePanelsAnswer)
{
  // The selector is bound to parameter 1 and opens files from /tmp with extension wav.
  auto* selector = new IFileSelectorControl(&mPlug, IRECT(0, 0, 50, 50), 1, nullptr, IGraphics::kFileOpen, "/tmp",
                                            "wav");
  mGui->AttachControl(selector);
  Open();
  mSystem->ScriptPanelAnswer("/tmp/chosen.wav");
  Click(10, 10);
  WDL_String file;
  selector->GetLastSelectedFileForPlug(&file);
  EXPECT_STREQ(file.Get(), "/tmp/chosen.wav");
  EXPECT_EQ(mSystem->PanelTitles().size(), 1u);
  // Each click toggles parameter 1 by adding 1. Starting from 0.123, the result wraps to 0; the
  // second click goes from 0 to 1.
  EXPECT_EQ(mPlug.GetParam(1)->GetNormalized(), 0.0) << "0.123 + 1 lies above 1";
  // No panel answer is scripted this time, so the panel returns cancelled.
  Click(10, 10); // cancelled this time
  EXPECT_EQ(mPlug.GetParam(1)->GetNormalized(), 1.0) << "toggled all the same";
  selector->GetLastSelectedFileForPlug(&file);
  EXPECT_STREQ(file.Get(), "/tmp/chosen.wav") << "a cancelled panel keeps the last file";
}

} // namespace
