// The editor core driven headless: dirty tracking and cleaning, drawing selection, mouse routing and capture,
// host gesture order, parameter sync both ways, the background, frame offsets and the cross-thread hand-over.
#include <gtest/gtest.h>

#include "EditorTestFakes.h"
#include "editor/IBitmapControl.h"
#include "plug/IParam.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Each test gets a fresh plug with a 200 x 100 headless editor attached. Controls are indexed in
// the order they are attached, so the first Add is index 0 and later ones lie above it for hit
// testing.
class Editor : public ::testing::Test
{
protected:
  // The editor is handed to the plug at once, so the plug's destructor tears down the editor and
  // every control the test attached.
  Editor() : mGui(new HeadlessGraphics(&mPlug, 200, 100)) { mPlug.AttachGraphics(mGui); }

  // Attaches a logging control named name and returns it for direct inspection; the editor owns it
  // from here. A paramIdx of -1 binds no parameter, which the gesture test relies on to see no
  // host calls.
  EventLogControl* Add(IRECT r, int paramIdx = -1, const char* name = "c")
  {
    auto* c = new EventLogControl(&mPlug, r, paramIdx, &mLog, name);
    mGui->AttachControl(c);
    return c;
  }
  // Leaves every control clean so a test can start from a quiet editor.
  void CleanAll()
  {
    for (int i = 0; i < mGui->NControls(); ++i)
    {
      // Two calls per control, matching the two Draw passes that a value from the plug or a Hide
      // needs before a control is clean; the tests below expect nothing dirty afterwards.
      mGui->GetControl(i)->SetClean();
      mGui->GetControl(i)->SetClean();
    }
  }

  CallLog mLog; // outlives the plug, which deletes the controls that write to it
  GestureRecordingPlug mPlug;
  HeadlessGraphics* mGui; // owned by the plug
  // The plain press used throughout; the five-flag modifier in the release test shows that other
  // flags change how a press is routed.
  IMouseMod mLeft{true};
};

TEST(EditorConstruction, FrameRateBelowOneMeansTwentyFour)
{
  // Zero and a negative rate both fall back to 24, while a valid 30 passes unchanged, so the
  // boundary is checked from both sides.
  const struct { int given, expected; } cases[] = {{0, 24}, {-5, 24}, {30, 30}};
  for (const auto& c : cases) EXPECT_EQ(HeadlessGraphics(nullptr, 10, 10, c.given).FPS(), c.expected) << c.given;
}

TEST(EditorConstruction, DestroysControlsFromLastToFirst)
{
  CallLog log;
  {
    // No plug is needed: the graphics object alone deletes its controls when this scope closes,
    // each logging into log, which outlives it.
    HeadlessGraphics gui(nullptr, 10, 10);
    for (const char* n : {"a", "b", "c"}) gui.AttachControl(new EventLogControl(nullptr, IRECT(), -1, &log, n));
  }
  EXPECT_EQ(log, (CallLog{"c deleted", "b deleted", "a deleted"}));
}

TEST_F(Editor, IsDirtyUnitesDirtyRectanglesAndIdlesOnTheTwentyFirstCleanPoll)
{
  EventLogControl* a = Add(IRECT(10, 10, 20, 20));
  EventLogControl* b = Add(IRECT(30, 5, 40, 15));
  // A control with an empty rectangle, to show that it counts as dirty without widening the union.
  EventLogControl* empty = Add(IRECT());
  IRECT r;
  EXPECT_TRUE(mGui->IsDirty(&r));
  // The union of a and b: left 10 and bottom 20 come from a, top 5 and right 40 from b.
  EXPECT_EQ(r, IRECT(10, 5, 40, 20));

  CleanAll();
  empty->SetDirty(false);
  r = IRECT();
  EXPECT_TRUE(mGui->IsDirty(&r)) << "a dirty control with an empty rectangle still counts";
  EXPECT_EQ(r, IRECT());

  CleanAll();
  // Twenty clean polls in a row call no control's idle hook.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(mGui->IsDirty(&r));
  EXPECT_EQ(a->mIdle + b->mIdle, 0);
  a->SetDirty(false);
  EXPECT_TRUE(mGui->IsDirty(&r)) << "a dirty poll restarts the count";
  a->SetClean();
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(mGui->IsDirty(&r));
  EXPECT_EQ(a->mIdle, 0);
  // The twenty-first consecutive clean poll after the restart calls every control's idle once, a
  // and b alike.
  EXPECT_FALSE(mGui->IsDirty(&r));
  EXPECT_EQ(a->mIdle, 1);
  EXPECT_EQ(b->mIdle, 1);
  // A further 21 clean polls reach the next count and idle each control again, so a goes from 1 to
  // 2.
  for (int i = 0; i < 21; ++i) mGui->IsDirty(&r);
  EXPECT_EQ(a->mIdle, 2);
}

TEST_F(Editor, DrawDrawsWhatTouchesTheRectangleAndCleansOnlyWhatItCouldShow)
{
  EventLogControl* right = Add(IRECT(100, 0, 150, 50), -1, "right"); // 100 >= 100: touches
  EventLogControl* left = Add(IRECT(-50, 0, 0, 50), -1, "left");    // wholly outside the editor
  EventLogControl* apart = Add(IRECT(110, 60, 150, 90), -1, "apart"); // 100 >= 110 fails
  EventLogControl* hidden = Add(IRECT(0, 0, 10, 10), -1, "hidden");
  EventLogControl* gray = Add(IRECT(0, 0, 10, 10), -1, "gray");
  EventLogControl* none = Add(IRECT(), -1, "none");
  EventLogControl* edge = Add(IRECT(180, 80, 220, 120), -1, "edge"); // partly outside the 200 x 100 editor
  hidden->Hide(true);
  gray->GrayOut(true);
  mLog.clear();

  // The redraw rectangle is the left half of the top half; right touches it only along x = 100.
  IRECT r(0, 0, 100, 50);
  EXPECT_TRUE(mGui->Draw(&r));
  // Only right and gray are drawn: hidden is skipped, none has no area, left lies outside the
  // editor, and apart and edge do not reach the rectangle. A grayed-out control is still drawn.
  EXPECT_EQ(mLog, (CallLog{"right draw", "gray draw"}));
  // Each Draw copies exactly its rectangle to the screen once.
  EXPECT_EQ(mGui->mScreenCopies, std::vector<IRECT>{r});
  EXPECT_EQ(mGui->GetDrawRECT(), r);
  EXPECT_TRUE(right->IsDirty()) << "drawn only where it touches the rectangle: it keeps its redraw";
  EXPECT_FALSE(gray->IsDirty());
  EXPECT_TRUE(apart->IsDirty()) << "a control this pass did not draw keeps its redraw";
  EXPECT_FALSE(left->IsDirty()) << "nothing of it lies in the editor: nothing to show";
  EXPECT_TRUE(hidden->IsDirty()) << "Hide asks for one more pass";
  EXPECT_FALSE(none->IsDirty());

  mLog.clear();
  IRECT emptyRect;
  // An empty rectangle draws no control, yet it still copies to the screen and still uses up the
  // extra pass that Hide asked for.
  EXPECT_TRUE(mGui->Draw(&emptyRect));
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(mGui->mScreenCopies.size(), 2u);
  EXPECT_FALSE(hidden->IsDirty());
  EXPECT_TRUE(apart->IsDirty());

  // The whole editor: what lies outside it does not keep a control dirty.
  IRECT whole(0, 0, 200, 100);
  mGui->Draw(&whole);
  EXPECT_FALSE(right->IsDirty());
  EXPECT_FALSE(edge->IsDirty());

  // With no controls, Draw still reports success but copies nothing.
  HeadlessGraphics bare(nullptr, 10, 10);
  EXPECT_TRUE(bare.Draw(&r));
  EXPECT_TRUE(bare.mScreenCopies.empty());
}

TEST_F(Editor, ControlsWithNothingToShowDoNotStretchEveryTicksRectangle)
{
  EventLogControl* meter = Add(IRECT(150, 60, 160, 70), -1, "meter"); // dirty at every tick, as meters are
  Add(IRECT(5, 5, 5, 5), -1, "flat");
  Add(IRECT(300, 300, 310, 310), -1, "outside");
  Add(IRECT(60, 30, 70, 40), -1, "between");
  // Each tick polls the dirty union and draws exactly that rectangle. If flat at (5,5) or outside
  // at (300,300) stretched the union, it would reach between and draw it at every tick.
  for (int tick = 0; tick < 5; ++tick)
  {
    meter->SetDirty(false);
    IRECT r;
    ASSERT_TRUE(mGui->IsDirty(&r));
    mGui->Draw(&r);
  }
  EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "between draw"), 1) << "drawn with everything at the first tick only";
  EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "meter draw"), 5);
}

TEST_F(Editor, ValueFromThePlugIsDrawnInTwoPasses)
{
  EventLogControl* c = Add(IRECT(0, 0, 10, 10), 1);
  CleanAll();
  // true marks 0.5 as normalized; the control was cleaned first, so only this value can make it
  // dirty.
  mGui->SetParameterFromPlug(1, 0.5, true);
  IRECT r(0, 0, 10, 10);
  mGui->Draw(&r);
  EXPECT_TRUE(c->IsDirty());
  mGui->Draw(&r);
  EXPECT_FALSE(c->IsDirty());
  mGui->SetParameterFromPlug(1, 0.5, true);
  EXPECT_FALSE(c->IsDirty()) << "an unchanged value does not redraw";
}

TEST_F(Editor, HitTestPicksTheTopmostVisibleEnabledControl)
{
  Add(IRECT(0, 0, 100, 100), -1, "bottom");
  Add(IRECT(0, 0, 50, 50), -1, "middle");
  EventLogControl* top = Add(IRECT(0, 0, 20, 20), -1, "top");
  // (5,5) lies in all three controls and picks top, index 2; (30,30) misses top and picks middle;
  // (99,99) lies only in bottom. x = 100 is past bottom's right edge, so hit testing excludes the
  // far edge that Draw counts as touching. Hiding or graying top drops (5,5) to middle.
  const struct { bool hideTop, grayTop; int x, y, expected; } cases[] = {
    {false, false, 5, 5, 2},  {false, false, 30, 30, 1}, {false, false, 99, 99, 0}, {false, false, 100, 5, -1},
    {true, false, 5, 5, 1},   {false, true, 5, 5, 1},
  };
  for (const auto& c : cases)
  {
    top->mHidden = c.hideTop;
    top->mGrayedOut = c.grayTop;
    EXPECT_EQ(mGui->GetMouseControlIdx(c.x, c.y), c.expected) << c.x << "," << c.y << " " << c.hideTop << c.grayTop;
  }
}

TEST_F(Editor, ReleaseGoesOnlyToThePressedControl)
{
  Add(IRECT(0, 0, 20, 20), -1, "a");
  Add(IRECT(50, 0, 70, 20), -1, "b");

  mGui->OnMouseDown(5, 5, &mLeft);
  mGui->OnMouseDrag(5, 5, &mLeft); // no movement: nothing
  // The drag reports the movement since the press, 55 across and 3 down, to a, the captured
  // control.
  mGui->OnMouseDrag(60, 8, &mLeft);
  mGui->OnMouseUp(60, 8); // over b: still a's
  mGui->OnMouseUp(60, 8); // nothing captured: nobody
  EXPECT_EQ(mLog, (CallLog{"a down 5,5", "a drag 55,3", "a up 60,8"}));

  mLog.clear();
  IMouseMod four(true, true, false, true, true);
  mGui->OnMouseDown(55, 5, &four); // captures b without pressing it
  // While captured, b answers the hit test even at a point over a; the release clears the capture
  // and the hit test falls back to a.
  EXPECT_EQ(mGui->GetMouseControlIdx(5, 5), 1);
  mGui->OnMouseUp(5, 5);
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(mGui->GetMouseControlIdx(5, 5), 0);

  mGui->OnMouseDown(5, 5, &mLeft);
  mGui->OnMouseDown(55, 5, &mLeft); // the first press never saw its release
  mGui->OnMouseUp(55, 5);
  // Before the new press the editor releases a at the position of a's own press, 5,5, and only
  // then presses b.
  EXPECT_EQ(mLog, (CallLog{"a down 5,5", "a up 5,5", "b down 55,5", "b up 55,5"}));

  mLog.clear();
  mGui->OnMouseDown(150, 90, &mLeft); // no control: no capture
  mGui->OnMouseDrag(10, 10, &mLeft);
  mGui->OnMouseUp(10, 10);
  EXPECT_TRUE(mLog.empty());
}

TEST_F(Editor, DoubleClickIsAPressOnlyWhereTheControlAsksForIt)
{
  EventLogControl* a = Add(IRECT(0, 0, 20, 20), -1, "a");
  Add(IRECT(50, 0, 70, 20), -1, "b");
  a->mDoubleClickAsPress = true;
  // a treats the double click as a press, so the call returns true and the following release
  // reaches a as an up. b only logs the double click, the call returns false and b's release finds
  // no press. An empty spot returns false and logs nothing.
  EXPECT_TRUE(mGui->OnMouseDblClick(5, 5, &mLeft));
  mGui->OnMouseUp(5, 5);
  EXPECT_FALSE(mGui->OnMouseDblClick(55, 5, &mLeft));
  mGui->OnMouseUp(55, 5);
  EXPECT_FALSE(mGui->OnMouseDblClick(150, 90, &mLeft));
  EXPECT_EQ(mLog, (CallLog{"a down 5,5", "a up 5,5", "b dblclick"}));
}

TEST_F(Editor, WheelGoesUnderThePointerOrToTheOverride)
{
  Add(IRECT(0, 0, 20, 20), -1, "a");
  mGui->OnMouseWheel(5, 5, &mLeft, 2);
  mGui->OnMouseWheel(300, 300, &mLeft, 1);
  EXPECT_EQ(mLog, (CallLog{"a wheel 2"}));

  mLog.clear();
  mGui->mImageW = 200;
  // The background goes in at index 0 with the wheel override on; the image width is set first
  // because the background takes its rectangle from the image.
  mGui->AttachBackground(1, "bg.png", -1, 1, true);
  mGui->GetControl(0)->Hide(true);
  IMouseMod none;
  mGui->OnMouseWheel(5, 5, &none, 1);
  EXPECT_TRUE(mLog.empty()) << "the override sends every wheel event to index 0, hidden or not";
  EXPECT_NEAR(mGui->GetControl(0)->mBinding.GetValue(0), 2.0 / 3.0, 1e-12);
}

TEST_F(Editor, MouseOverTracksEntryAndExit)
{
  Add(IRECT(0, 0, 20, 20), -1, "a");
  Add(IRECT(50, 0, 70, 20), -1, "b");
  IMouseMod none;
  EXPECT_FALSE(mGui->OnMouseOver(5, 5, &none));
  mGui->HandleMouseOver(true);
  EXPECT_TRUE(mGui->OnMouseOver(5, 5, &none));
  mGui->OnMouseOver(55, 5, &none);
  mGui->OnMouseOver(56, 5, &none);
  mGui->OnMouseOver(150, 90, &none);
  // Moving into b logs b's over before a's out; moving within b logs over again; leaving every
  // control logs only b's out.
  EXPECT_EQ(mLog, (CallLog{"a over", "b over", "a out", "b over", "b out"}));
}

TEST_F(Editor, HostHearsBeginThenAutomationThenEnd)
{
  EventLogControl* sw = Add(IRECT(0, 0, 20, 20), 3, "sw");
  sw->mPushOnPress = true;
  mGui->OnMouseDown(5, 5, &mLeft);
  mGui->OnMouseUp(5, 5);
  // A press on a push control opens the gesture and automates at once with value 1; the release
  // closes it.
  EXPECT_EQ(mPlug.mHost, (CallLog{"begin 3", "automate 3 1", "end 3"}));

  // A double click resets inside its own gesture; the release after it finds no press and ends nothing.
  mPlug.mHost.clear();
  mGui->OnMouseDblClick(5, 5, &mLeft);
  mGui->OnMouseUp(5, 5);
  EXPECT_EQ(mPlug.mHost, (CallLog{"begin 3", "automate 3 0.25", "end 3"}));
  // The host heard the normalized 0.25 while the parameter holds the real value 2.5.
  EXPECT_EQ(mPlug.GetParam(3)->mValue, 2.5);

  // Nothing for a control bound to no parameter.
  mPlug.mHost.clear();
  Add(IRECT(50, 0, 70, 20), -1, "free");
  mGui->OnMouseDown(55, 5, &mLeft);
  mGui->OnMouseUp(55, 5);
  mGui->OnMouseDblClick(55, 5, &mLeft);
  EXPECT_TRUE(mPlug.mHost.empty());
}

TEST_F(Editor, PushedValueReachesEveryBoundEntryOnce)
{
  ParamBinding twice(&mPlug, 4, 0, 1, -1, 1, false, {}, false);
  twice.AddBinding(5, 0, 1, -1, 1, false, {}, false);
  twice.AddBinding(4, 0, 1, -1, 1, false, {}, false);
  // One control bound three times: entries 0 and 2 to parameter 4, entry 1 to parameter 5.
  mGui->AttachControl(new EventLogControl(&mPlug, IRECT(0, 0, 10, 10), twice, &mLog, "twice"));
  Add(IRECT(0, 0, 10, 10), 5, "other");
  mGui->SetParameterFromPlug(4, 0.5, true);
  // Both entries for parameter 4 receive the value once each, in entry order, and the control
  // bound to 5 hears nothing.
  EXPECT_EQ(mLog, (CallLog{"twice value 0 0.5", "twice value 2 0.5"}));

  mLog.clear();
  mGui->SetParameterFromPlug(4, 7.5, false); // real value through the law
  mGui->SetParameterFromPlug(99, 1.0, false); // no such parameter: nothing
  // A value from the editor side reaches every control bound to 5, here entry 1 of twice and then
  // other, in attach order.
  mGui->SetParameterFromGUI(5, 0.125);
  EXPECT_EQ(mLog, (CallLog{"twice value 0 0.75", "twice value 2 0.75", "twice value 1 0.125", "other value 0 0.125"}));
}

TEST_F(Editor, BackgroundGoesUnderEveryControl)
{
  Add(IRECT(0, 0, 10, 10), -1, "a");
  Add(IRECT(0, 0, 10, 10), -1, "b");
  mGui->mImageW = 200;
  mGui->mImageH = 300;
  mGui->mFailLoads = true;
  // The failed load throws and must leave both the control list and the wheel routing as they
  // were.
  EXPECT_THROW(mGui->AttachBackground(7, "bg.png", -1, 3, true), std::runtime_error);
  EXPECT_EQ(mGui->NControls(), 2);
  mGui->OnMouseWheel(5, 5, &mLeft, 1);
  EXPECT_EQ(mLog, (CallLog{"b wheel 1"})) << "a failed load leaves the wheel alone";

  mGui->mFailLoads = false;
  // Parameter 2, three frames, no wheel override; the 300-pixel image gives frames 100 high, the
  // editor's height.
  mGui->AttachBackground(7, "bg.png", 2, 3, false);
  ASSERT_EQ(mGui->NControls(), 3);
  auto* bg = dynamic_cast<IBitmapControl*>(mGui->GetControl(0));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->mRect, IRECT(0, 0, 200, 100)) << "one frame of three";
  EXPECT_EQ(bg->mBlend.mMethod, IChannelBlend::kBlendClobber);
  EXPECT_EQ(bg->mBinding.GetParamIdx(0), 2);
  // AttachControl returns the new control's index; inserting the background at 0 moved a and b to
  // 1 and 2, so d lands at 3.
  EXPECT_EQ(mGui->AttachControl(new EventLogControl(&mPlug, IRECT(), -1, nullptr, "d")), 3);
}

TEST_F(Editor, FrameStateSelectsTheSourceOffset)
{
  // In a 100-pixel strip of three frames each frame is about 33.3 pixels: state 2 starts at 33.3,
  // giving 33, and state 3 at 66.7, giving 67; horizontal strips move x the same way. State 0
  // draws nothing yet returns true, and -1 reads the first frame.
  const struct { IBitmap::EStackDirection dir; int state; bool drawn; int srcX, srcY; } cases[] = {
    {IBitmap::kStackVertical, 0, false, 0, 0},  {IBitmap::kStackVertical, 1, true, 0, 0},
    {IBitmap::kStackVertical, 2, true, 0, 33},  {IBitmap::kStackVertical, 3, true, 0, 67},
    {IBitmap::kStackVertical, -1, true, 0, 0},  {IBitmap::kStackHorizontal, 2, true, 33, 0},
    {IBitmap::kStackHorizontal, 3, true, 67, 0},
  };
  for (const auto& c : cases)
  {
    mGui->mBlits.clear();
    IBitmap strip(nullptr, 100, 100, 3, c.dir);
    IRECT dest(0, 0, 10, 10);
    EXPECT_TRUE(mGui->DrawBitmap(&strip, &dest, c.state));
    ASSERT_EQ(mGui->mBlits.size(), c.drawn ? 1u : 0u) << c.state;
    if (!c.drawn) continue;
    EXPECT_EQ(mGui->mBlits[0].srcX, c.srcX) << c.dir << " " << c.state;
    EXPECT_EQ(mGui->mBlits[0].srcY, c.srcY) << c.dir << " " << c.state;
  }
  IBitmap single(nullptr, 100, 100, 1);
  IRECT dest(0, 0, 10, 10);
  mGui->mBlits.clear();
  // With a single frame every state reads from the top, even state 5.
  mGui->DrawBitmap(&single, &dest, 5);
  EXPECT_EQ(mGui->mBlits.at(0).srcY, 0);
}

// A host thread sets parameters (as the VST parameter entry does: under the plug mutex, then the editor) while
// the editor's thread ticks and draws. Host threads never touch a control; once the host stops, one tick brings
// every bound control to its parameter's last value.
TEST_F(Editor, HostThreadChangesAreHandedOverAtTheNextTick)
{
  const int kParams = 4;
  std::vector<EventLogControl*> controls;
  for (int p = 0; p < kParams; ++p)
  {
    controls.push_back(new EventLogControl(&mPlug, IRECT(p * 10, 0, p * 10 + 10, 10), p, nullptr, "c"));
    mGui->AttachControl(controls.back());
  }
  std::atomic<bool> stop{false};
  std::thread host([&] {
    // The host writes 20000 values across the four parameters in turn, each (n % 997) / 997, so
    // successive values for one parameter differ.
    for (int n = 0; n < 20000; ++n)
    {
      const int p = n % kParams;
      // Held across both steps, so the value read back with GetNormalized is the one just set.
      IPlugBase::IMutexLock lock(&mPlug);
      mPlug.GetParam(p)->SetNormalized((n % 997) / 997.0);
      mGui->SetParameterFromPlug(p, mPlug.GetParam(p)->GetNormalized(), true);
    }
    stop = true;
  });
  IRECT all(0, 0, 200, 100);
  // The editor thread keeps ticking until the host finishes: each loop polls the dirty state,
  // where waiting values are taken over, and redraws the whole editor.
  while (!stop)
  {
    IRECT r;
    mGui->IsDirty(&r);
    mGui->Draw(&all);
  }
  host.join();
  IRECT r;
  // A single poll after the join must apply every value still waiting.
  mGui->IsDirty(&r);
  for (int p = 0; p < kParams; ++p)
  {
    // Exact equality: each control must hold the very double its parameter reports.
    EXPECT_EQ(controls[(size_t)p]->mBinding.GetValue(0), mPlug.GetParam(p)->GetNormalized()) << p;
    EXPECT_EQ(controls[(size_t)p]->mForeignValues, 0) << p;
  }
}

} // namespace
