// The test plug's own editor on the RTAS binding, on the headless window system: the host's window takes the
// editor's child window, the host's idle pumps it, host changes and draws reach the picture, a click in the
// editor reaches the host as a gesture, and the child window goes when the host closes or deletes the insert.
#include "RTASTestFakes.h"

#include "HeadlessSystem.h"
#include "TestPassThrough.h"
#include "editor/IGraphicsMac.h"
#include "editor/PopupMenu.h"

#include "CPluginControl_OnOff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

namespace
{
constexpr uint32_t kTestPlugID = FourCharCode('q', 'k', 't', 'p');
using Orvanne::TestPassThrough;

window::ViewEvent Press(window::ViewEvent::Kind kind, int x, int y)
{
  window::ViewEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = window::ViewEvent::kRight;
  return e;
}
// The gestures of the kind the process has recorded since the first `from`.
int Count(const CProcess& process, CProcess::GestureRecord::EKind kind, size_t from = 0)
{
  const auto records = process.GestureRecords();
  return (int)std::count_if(records.begin() + (std::ptrdiff_t)std::min(from, records.size()), records.end(),
                            [kind](const CProcess::GestureRecord& g) { return g.kind == kind; });
}

// An insert of the test plug-in and the host's window it may open its editor on.
class RTASWindow : public ::testing::Test
{
protected:
  window::HeadlessSystem& system = window::UseHeadless();
  window::HeadlessParent parent{400, 300};
  CGrafPort port{reinterpret_cast<WindowRef>(parent.Handle())};
  RTASHost host;
  std::unique_ptr<IPlugNoUIProcessRTAS> process = host.Insert(kTestPlugID);

  // Opens the editor on the host's window and presses the power switch, holding it. Answers how many gesture
  // records came before the press.
  size_t OpenAndHoldTheSwitch()
  {
    process->SetEditorPort(&port);
    process->Idle();
    const size_t before = process->GestureRecords().size();
    const int x = TestPassThrough::kSwitchX + 2, y = TestPassThrough::kSwitchY + 2;
    system.InjectMouse(process->GetGraphics()->GetWindow(), Press(window::ViewEvent::kMouseDown, x, y));
    process->Idle();
    return before;
  }
};
} // namespace

TEST_F(RTASWindow, TheEditorLivesInAChildWindowOfTheHostsWindowAndFollowsTheHost)
{
  IPlugBase* plug = process->GetPlug();
  ASSERT_NE(plug, nullptr);
  IGraphics* editor = process->GetGraphics();
  ASSERT_NE(dynamic_cast<IGraphicsMac*>(editor), nullptr);
  Rect r{};
  process->GetViewRect(&r);
  EXPECT_EQ(r.right, editor->Width());
  EXPECT_EQ(r.bottom, editor->Height());

  process->SetEditorPort(&port);
  ASSERT_EQ(system.Views().size(), 1u);
  window::HeadlessView* view = system.Views().back();
  EXPECT_FALSE(system.LastChildFrame().Empty());
  EXPECT_TRUE(process->GetNoUIView()->IsActive());
  process->Idle();
  EXPECT_GT(view->PresentCount(), 0) << "the host's idle pumps the view";

  // Automation from another thread reaches the power switch's picture at the host's next idle.
  const IControl* powerSwitch = editor->GetControl(editor->NControls() - 1);
  std::thread([&] { process->SetHostControlValue(TestPassThrough::kPower + 2, INT32_MIN); }).join();
  int presents = view->PresentCount();
  system.Advance(1.0 / 24);
  process->Idle();
  EXPECT_EQ(powerSwitch->mBinding.GetValue(0), 0.0);
  EXPECT_GT(view->PresentCount(), presents);

  // The host's draw request redraws every control.
  presents = view->PresentCount();
  process->GetNoUIView()->Draw1(Rect{0, 0, 10, 10});
  system.Advance(1.0 / 24);
  process->Idle();
  EXPECT_GT(view->PresentCount(), presents);

  // A press in the editor's own window: touch, set and release of the power control reach the host.
  system.InjectMouse(editor->GetWindow(), Press(window::ViewEvent::kMouseDown, TestPassThrough::kSwitchX + 2,
                                                TestPassThrough::kSwitchY + 2));
  system.InjectMouse(editor->GetWindow(), Press(window::ViewEvent::kMouseUp, TestPassThrough::kSwitchX + 2,
                                                TestPassThrough::kSwitchY + 2));
  process->Idle();
  std::vector<CProcess::GestureRecord> gestures;
  for (const auto& g : process->GestureRecords())
    if (g.index == TestPassThrough::kPower + 2 && !(g.kind == CProcess::GestureRecord::kSet && g.value == INT32_MIN))
      gestures.push_back(g);
  ASSERT_EQ(gestures.size(), 3u);
  EXPECT_EQ(gestures[0].kind, CProcess::GestureRecord::kTouch);
  EXPECT_EQ(gestures[1].kind, CProcess::GestureRecord::kSet);
  EXPECT_EQ(gestures[1].value, INT32_MAX);
  EXPECT_EQ(gestures[2].kind, CProcess::GestureRecord::kRelease);
  EXPECT_EQ(plug->GetParam(TestPassThrough::kPower)->mValue, 1.0);

  process->SetEditorPort(nullptr);
  EXPECT_TRUE(system.Views().empty());
  EXPECT_TRUE(system.LastChildFrame().Empty());
  EXPECT_FALSE(process->GetNoUIView()->IsActive());

  // Deleted with its window open, the insert takes its child window with it.
  process->SetEditorPort(&port);
  EXPECT_EQ(system.Views().size(), 1u);
  process.reset();
  EXPECT_TRUE(system.Views().empty());
  EXPECT_TRUE(system.LastChildFrame().Empty());
}

TEST_F(RTASWindow, IdleAndDrawFromTwoThreadsTakeTurns)
{
  // A host that idles the editor on one thread and asks for draws on another: the two touch the same controls,
  // so they must take turns. Only a ThreadSanitizer build (CI runs this test in one) fails when they do not;
  // in other builds the race goes unseen and the test passes.
  ASSERT_NE(process->GetGraphics(), nullptr);
  process->SetEditorPort(&port);
  std::thread drawer([&] {
    for (int i = 0; i < 200; ++i) process->GetNoUIView()->Draw1(Rect{0, 0, 10, 10});
  });
  // The clock stays put: the headless clock runs due ticks on the thread that moves it, which no host does.
  for (int i = 0; i < 200; ++i) process->Idle();
  drawer.join();
  ASSERT_EQ(system.Views().size(), 1u);
  EXPECT_GT(system.Views().back()->PresentCount(), 0);
  process->SetEditorPort(nullptr);
}

TEST_F(RTASWindow, AHostThatClosesTheEditorOnATouchClosesItWhenTheIdleReturns)
{
  // The touch is heard inside the editor's pump; a host closing the editor right then must not free the view
  // the pump runs on (the sanitizer pass sees it), and the gesture still ends. A host that opens the editor
  // again when it hears that end keeps the editor it opened, child window and all.
  IGraphics* editor = process->GetGraphics();
  ASSERT_NE(editor, nullptr);
  for (bool reopenOnRelease : {false, true})
  {
    SCOPED_TRACE(reopenOnRelease ? "reopened on the release" : "closed");
    process->SetEditorPort(&port);
    process->Idle();
    const size_t before = process->GestureRecords().size();
    bool closed = false;
    process->SetGestureReaction([&](const CProcess::GestureRecord& g) {
      if (g.kind == CProcess::GestureRecord::kTouch && !closed)
      {
        closed = true;
        process->SetEditorPort(nullptr);
      }
      else if (g.kind == CProcess::GestureRecord::kRelease && reopenOnRelease)
        process->SetEditorPort(&port);
    });
    const int x = TestPassThrough::kSwitchX + 2, y = TestPassThrough::kSwitchY + 2;
    system.InjectMouse(editor->GetWindow(), Press(window::ViewEvent::kMouseDown, x, y));
    process->Idle();
    process->SetGestureReaction(nullptr);
    EXPECT_TRUE(closed);
    EXPECT_EQ(system.Views().size(), reopenOnRelease ? 1u : 0u);
    EXPECT_EQ(system.LastChildFrame().Empty(), !reopenOnRelease);
    EXPECT_EQ(Count(*process, CProcess::GestureRecord::kTouch, before), 1);
    EXPECT_EQ(Count(*process, CProcess::GestureRecord::kRelease, before), 1);
    // The editor opens (or stays open) as before, and paints.
    process->SetEditorPort(&port);
    process->Idle();
    ASSERT_EQ(system.Views().size(), 1u);
    EXPECT_GT(system.Views().back()->PresentCount(), 0);
    process->SetEditorPort(nullptr);
  }
}

TEST_F(RTASWindow, AGestureHeldWhenTheHostHidesItsWindowEnds)
{
  // The editor sits in a child window of the host's: hiding the host's window hides the view, and the release
  // goes elsewhere. The touch must end all the same, or a host writing touch automation keeps it touched.
  IGraphics* editor = process->GetGraphics();
  ASSERT_NE(editor, nullptr);
  const size_t before = OpenAndHoldTheSwitch();
  const int x = TestPassThrough::kSwitchX + 2, y = TestPassThrough::kSwitchY + 2;
  ASSERT_EQ(Count(*process, CProcess::GestureRecord::kTouch, before), 1);
  EXPECT_EQ(Count(*process, CProcess::GestureRecord::kRelease, before), 0);
  parent.Show(false);
  for (int i = 0; i < 3; ++i)
  {
    system.Advance(0.05);
    process->Idle();
  }
  EXPECT_EQ(Count(*process, CProcess::GestureRecord::kRelease, before), 1);

  // Shown again, a new press touches and releases.
  parent.Show(true);
  system.InjectMouse(editor->GetWindow(), Press(window::ViewEvent::kMouseDown, x, y));
  system.InjectMouse(editor->GetWindow(), Press(window::ViewEvent::kMouseUp, x, y));
  process->Idle();
  EXPECT_EQ(Count(*process, CProcess::GestureRecord::kTouch, before), 2);
  EXPECT_EQ(Count(*process, CProcess::GestureRecord::kRelease, before), 2);
  process->SetEditorPort(nullptr);
}

TEST_F(RTASWindow, AHostThatAnswersTheReleaseAnOpenBringsHasItsLastCallStand)
{
  // A touch is held when the host opens the editor on a second window; the open's close releases it, and the
  // host answers the release by opening the editor on a third window, or closing it. That call is its last and
  // must stand: the first open's rest may not put the editor back on the second window.
  window::HeadlessParent second(500, 400), third(600, 300);
  CGrafPort secondPort{reinterpret_cast<WindowRef>(second.Handle())};
  CGrafPort thirdPort{reinterpret_cast<WindowRef>(third.Handle())};
  IGraphics* editor = process->GetGraphics();
  ASSERT_NE(editor, nullptr);
  for (bool reopen : {true, false})
  {
    SCOPED_TRACE(reopen ? "answered by an open on a third window" : "answered by a close");
    const size_t before = OpenAndHoldTheSwitch();
    ASSERT_EQ(Count(*process, CProcess::GestureRecord::kTouch, before), 1);
    process->SetGestureReaction([&](const CProcess::GestureRecord& g) {
      if (g.kind == CProcess::GestureRecord::kRelease) process->SetEditorPort(reopen ? &thirdPort : nullptr);
    });
    process->SetEditorPort(&secondPort);
    process->SetGestureReaction(nullptr);
    EXPECT_EQ(Count(*process, CProcess::GestureRecord::kRelease, before), 1);
    EXPECT_EQ(system.Views().size(), reopen ? 1u : 0u);
    EXPECT_EQ(process->GetNoUIView()->IsActive(), reopen);
    // The child window sits on the bottom edge of the window it hangs on.
    EXPECT_EQ(system.LastChildFrame().B, reopen ? third.Height() : 0) << "the editor is not where the host put it last";
    process->SetEditorPort(nullptr);
  }
}

// Throws at a press, after the host has heard the touch: as a control whose allocation fails.
class ThrowingControl : public IControl
{
public:
  using IControl::IControl;
  bool Draw(IGraphics*) override { return true; }
  void OnMouseDown(int, int, IMouseMod*) override { throw std::bad_alloc(); }
};

// Shows a one-item menu at a press and keeps what it answered.
class MenuControl : public IControl
{
public:
  using IControl::IControl;
  bool Draw(IGraphics*) override { return true; }
  void OnMouseDown(int, int, IMouseMod*) override
  {
    std::unique_ptr<PopupMenu> menu(mPlug->GetGUI()->CreatePopupMenu());
    WDL_String item("one");
    menu->AddMenuItem(item, false);
    mAnswer = menu->Show(mPlug->GetGUI()->GetWindow());
  }
  int mAnswer = -1;
};

TEST_F(RTASWindow, AnOpenFromAnotherThreadEndsTheMenuAnIdleHoldsWithNothingChosen)
{
  // The host's idle holds a menu open when the host opens the editor again from another thread: the open must
  // not wait for the user, and the user's late pick must not land in the view that went.
  IGraphics* editor = process->GetGraphics();
  ASSERT_NE(editor, nullptr);
  auto* control = new MenuControl(process->GetPlug(), IRECT(0, 0, 10, 10), -1);
  editor->AttachControl(control);
  process->SetEditorPort(&port);
  process->Idle();
  const window::PumpedView* view = system.Views().back();
  std::atomic<bool> menuOpen{false}, opened{false};
  system.ScriptMenuChooser([&](const std::vector<window::MenuItem>&) {
    menuOpen = true;
    // A menu on a screen goes once dismissed; one nobody dismisses waits 20 s for the user, who then picks.
    for (int i = 0; i < 20000 && !view->MenuDismissed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  });
  system.InjectMouse(editor->GetWindow(), Press(window::ViewEvent::kMouseDown, 2, 2));
  std::thread gui([&] { process->Idle(); });
  for (int i = 0; i < 10000 && !menuOpen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(menuOpen) << "the menu did not open";
  std::thread opener([&] {
    process->SetEditorPort(&port);
    opened = true;
  });
  for (int i = 0; i < 10000 && !opened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(opened) << "the open waited for the user to answer the menu";
  gui.join();
  opener.join();
  system.ScriptMenuChooser(nullptr);
  EXPECT_EQ(control->mAnswer, 0) << "a pick landed in the view that went";
  ASSERT_EQ(system.Views().size(), 1u);
  process->Idle();
  EXPECT_GT(system.Views().back()->PresentCount(), 0);
  process->SetEditorPort(nullptr);
}

TEST_F(RTASWindow, ACloseAskedForInsideAnIdleThatThrowsLandsOnTheWayOutAndNeverLater)
{
  IGraphics* editor = process->GetGraphics();
  ASSERT_NE(editor, nullptr);
  editor->AttachControl(new ThrowingControl(process->GetPlug(), IRECT(0, 0, 10, 10), TestPassThrough::kPower));
  process->SetEditorPort(&port);
  process->Idle();
  process->SetGestureReaction([&](const CProcess::GestureRecord& g) {
    if (g.kind == CProcess::GestureRecord::kTouch) process->SetEditorPort(nullptr);
  });
  system.InjectMouse(editor->GetWindow(), Press(window::ViewEvent::kMouseDown, 2, 2));
  EXPECT_THROW(process->Idle(), std::bad_alloc);
  process->SetGestureReaction(nullptr);
  EXPECT_TRUE(system.Views().empty());
  EXPECT_EQ(Count(*process, CProcess::GestureRecord::kTouch), 1);
  EXPECT_EQ(Count(*process, CProcess::GestureRecord::kRelease), 1);
  // The host closes and opens the editor again; its next idle leaves the new view open.
  process->SetEditorPort(nullptr);
  process->SetEditorPort(&port);
  process->Idle();
  ASSERT_EQ(system.Views().size(), 1u);
  EXPECT_GT(system.Views().back()->PresentCount(), 0);
  process->SetEditorPort(nullptr);
}
