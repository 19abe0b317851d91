// The editor's window layer on the headless back end: the view's pump, ticks and paints, the mouse, wheel and
// key rules, the text field, popup menus, and IGraphicsMac's prompts, message box, URLs, panels, paths, images,
// cursor and child windows. Real IGraphicsMac editors throughout; the back end only stands in for the screen.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "EditorTestFakes.h"
#include "HeadlessSystem.h"
#include "PngEncoder.h"
#include "TempFolder.h"
#include "editor/EditorView.h"
#include "editor/IGraphicsMac.h"
#include "editor/ViewPopupMenu.h"
#include "plug/BundleRegistry.h"
#include "plug/IPlugResources.h"
#include "plug/ModuleFolder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

using window::HeadlessSystem;
using window::HeadlessView;
using window::ViewEvent;

namespace {

// Fills its rectangle with its colour; counts the polls and draws it gets; can run a menu from its Draw or
// prompt (or run a hook) from a press; records the modifiers, wheel amounts, keys and typed texts that reach it.
class ProbeControl : public IControl
{
public:
  ProbeControl(IPlugBase* pPlug, IRECT r, int paramIdx, IColor color, CallLog* pLog = nullptr)
    : IControl(pPlug, r, paramIdx), mColor(color), mLog(pLog)
  {
  }

  IColor mColor;
  CallLog* mLog;
  int mPolls = 0;
  int mDraws = 0;
  bool mPromptOnPress = false;
  std::function<void()> mOnPress; // runs at a press, before the prompt
  bool mMenuInDraw = false;
  int mMenuAnswer = -1;
  static int sDrawDepth, sMaxDrawDepth;

  bool IsDirty() override
  {
    ++mPolls;
    return IControl::IsDirty();
  }
  bool Draw(IGraphics* pGraphics) override
  {
    ++sDrawDepth;
    sMaxDrawDepth = std::max(sMaxDrawDepth, sDrawDepth);
    ++mDraws;
    pGraphics->FillIRect(&mColor, &mRect, nullptr);
    if (mMenuInDraw)
    {
      mMenuInDraw = false;
      std::unique_ptr<PopupMenu> menu(pGraphics->CreatePopupMenu());
      WDL_String item("one");
      menu->AddMenuItem(item, false);
      mMenuAnswer = menu->Show(pGraphics->GetWindow());
    }
    --sDrawDepth;
    return true;
  }
  void OnMouseDown(int x, int y, IMouseMod* pMod) override
  {
    Note("down " + Pos(x, y) + " " + Mods(pMod));
    if (mOnPress) mOnPress();
    if (mPromptOnPress) PromptUserInput();
  }
  void OnMouseUp(int x, int y) override { Note("up " + Pos(x, y)); }
  void OnMouseDrag(int x, int y, int, int, IMouseMod* pMod) override { Note("drag " + Pos(x, y) + " " + Mods(pMod)); }
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override { Note("dblclick " + Pos(x, y) + " " + Mods(pMod)); }
  void OnMouseOver(int x, int y, IMouseMod* pMod) override { Note("over " + Pos(x, y) + " " + Mods(pMod)); }
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d) override
  {
    Note("wheel " + std::to_string(d));
    IControl::OnMouseWheel(x, y, pMod, d);
  }
  void SetValueFromUserInput(double value, int entry) override
  {
    Note("input " + std::to_string(entry) + " " + GestureRecordingPlug::Num(value));
    IControl::SetValueFromUserInput(value, entry);
  }
  void SetValueFromUserInput(const WDL_String& text, int entry) override
  {
    Note("text " + std::to_string(entry) + " " + text.Get());
  }

  static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string Mods(const IMouseMod* m)
  {
    std::string s;
    s += m->L ? "L" : "";
    s += m->R ? "R" : "";
    s += m->S ? "S" : "";
    s += m->C ? "C" : "";
    s += m->A ? "A" : "";
    return s.empty() ? "-" : s;
  }

private:
  void Note(const std::string& what)
  {
    if (mLog) mLog->push_back(what);
  }
};
int ProbeControl::sDrawDepth = 0;
int ProbeControl::sMaxDrawDepth = 0;

// A plug whose host identity and key answers the tests choose, and which notes the keys it is offered.
class WindowPlug : public GestureRecordingPlug
{
public:
  explicit WindowPlug(const IPlugResources* pResources = nullptr) : GestureRecordingPlug(8, pResources) {}
  int mHostId = 0;
  std::vector<int> mKeys;
  int GetHost() override { return mHostId; }
  bool OnKeyDown(char key, IMouseMod*) override
  {
    mKeys.push_back((unsigned char)key);
    return false;
  }
};

class WindowLayer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mSystem = &window::UseHeadless();
    mSystem->Reset();
  }

  // An editor of w x h attached to the plug (so it has its picture).
  IGraphicsMac* MakeEditor(int w = 200, int h = 100, int fps = 0)
  {
    mGui = new IGraphicsMac(&mPlug, w, h, fps);
    mPlug.AttachGraphics(mGui);
    return mGui;
  }
  ProbeControl* AddProbe(IRECT r, int paramIdx = 0, IColor color = IColor(255, 200, 40, 10))
  {
    auto* c = new ProbeControl(&mPlug, r, paramIdx, color, &mLog);
    mGui->AttachControl(c);
    return c;
  }
  HeadlessView* View() { return static_cast<HeadlessView*>(static_cast<window::IPlatformView*>(mGui->GetWindow())); }
  void Inject(ViewEvent e) { mSystem->InjectMouse(mGui->GetWindow(), e); }
  void Pump() { mGui->OnHostIdle(); }
  static ViewEvent Mouse(ViewEvent::Kind kind, int x, int y, int button = ViewEvent::kLeft, int clicks = 1)
  {
    ViewEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    e.clickCount = clicks;
    return e;
  }
  // Pixels of the view's screen equal the picture's.
  bool ScreenMatchesPicture()
  {
    const raster::Bitmap& screen = View()->Screen();
    raster::Bitmap* picture = mGui->GetDrawBitmap();
    if (screen.Width() != picture->Width() || screen.Height() != picture->Height()) return false;
    for (int y = 0; y < screen.Height(); ++y)
      for (int x = 0; x < screen.Width(); ++x)
        if (screen.Row(y)[x] != picture->Row(y)[x]) return false;
    return true;
  }

  HeadlessSystem* mSystem = nullptr;
  CallLog mLog;
  WindowPlug mPlug;
  IGraphicsMac* mGui = nullptr; // owned by the plug
};

// ---- The pump ----

TEST_F(WindowLayer, FirstPumpPaintsAndPresentsTheWholeEditor)
{
  MakeEditor(120, 80);
  AddProbe(IRECT(0, 0, 120, 80), 0, IColor(255, 10, 20, 30));
  AddProbe(IRECT(30, 20, 60, 50), 1, IColor(255, 200, 100, 50));
  ASSERT_NE(mGui->OpenWindow(nullptr), nullptr);
  EXPECT_TRUE(View()->PresentedRects().empty());
  Pump();
  ASSERT_EQ(View()->PresentedRects().size(), 1u);
  EXPECT_EQ(View()->PresentedRects()[0], (window::Rect{0, 0, 120, 80}));
  EXPECT_TRUE(ScreenMatchesPicture());
  EXPECT_EQ(View()->Screen().Row(30)[40], IGraphicsLice::ToPixel(IColor(255, 200, 100, 50)));
  Pump(); // nothing dirty, nothing due: nothing more is presented
  EXPECT_EQ(View()->PresentCount(), 1);
}

TEST_F(WindowLayer, TickInvalidatesTheDirtyRectangleAndThePumpPaintsIt)
{
  MakeEditor(200, 300);
  ProbeControl* c = AddProbe(IRECT(10, 20, 110, 70));
  mGui->OpenWindow(nullptr);
  Pump();
  c->SetDirty(false);
  mSystem->Advance(1.0 / 24);
  EXPECT_EQ(View()->Pending(), (window::Rect{10, 20, 110, 70}));
  Pump();
  EXPECT_EQ(View()->PresentedRects().back(), (window::Rect{10, 20, 110, 70}));
  EXPECT_TRUE(ScreenMatchesPicture());

  // The external queue drains at every tick, when nothing is dirty too.
  mGui->UpdateParameterFromExternal(0, 0.75);
  mSystem->Advance(1.0 / 24);
  EXPECT_DOUBLE_EQ(c->mBinding.GetValue(0), 0.75);
}

TEST_F(WindowLayer, TicksFollowTheFrameRate)
{
  for (int fps : {24, 30})
  {
    WindowPlug plug;
    auto* gui = new IGraphicsMac(&plug, 50, 50, fps);
    plug.AttachGraphics(gui);
    auto* c = new ProbeControl(&plug, IRECT(0, 0, 10, 10), 0, IColor());
    gui->AttachControl(c);
    gui->OpenWindow(nullptr);
    mSystem->Advance(1.0);
    EXPECT_EQ(c->mPolls, fps) << fps;
    gui->CloseWindow();
    mSystem->Advance(1.0);
    EXPECT_EQ(c->mPolls, fps) << "no tick after closing, " << fps;
  }
}

TEST_F(WindowLayer, ASecondOpenStopsTheFirstViewsTicks)
{
  MakeEditor();
  ProbeControl* c = AddProbe(IRECT(0, 0, 10, 10));
  mGui->OpenWindow(nullptr);
  mGui->OpenWindow(nullptr);
  EXPECT_EQ(mSystem->Views().size(), 1u);
  mSystem->Advance(1.0);
  EXPECT_EQ(c->mPolls, 24);
}

TEST_F(WindowLayer, AMenuInsideAPaintOnlyPollsTheTickAndThePaintFollowsLater)
{
  MakeEditor(100, 100);
  ProbeControl* a = AddProbe(IRECT(0, 0, 50, 50));
  ProbeControl* b = AddProbe(IRECT(60, 60, 90, 90));
  mGui->OpenWindow(nullptr);
  ProbeControl::sMaxDrawDepth = 0;
  a->mMenuInDraw = true;
  mSystem->ScriptMenuChooser([&](const std::vector<window::MenuItem>&) {
    b->SetDirty(false);
    mSystem->Advance(1.0 / 24); // a tick falls due while the menu is open
    return 1;
  });
  Pump();
  mSystem->ScriptMenuChooser(nullptr);
  EXPECT_EQ(a->mMenuAnswer, 1);
  EXPECT_EQ(ProbeControl::sMaxDrawDepth, 1);
  EXPECT_EQ(View()->Pending(), (window::Rect{60, 60, 90, 90}));
  const int drawsOfB = b->mDraws;
  Pump();
  EXPECT_EQ(b->mDraws, drawsOfB + 1);
  EXPECT_EQ(View()->PresentedRects().back(), (window::Rect{60, 60, 90, 90}));
}

TEST_F(WindowLayer, HostChangesReachTheControlsWhenTheViewOpensOnAThirdThread)
{
  // A control that counts the values reaching it on the host's thread.
  struct HostThreadProbe : ProbeControl
  {
    using ProbeControl::ProbeControl;
    std::atomic<std::thread::id>* hostThread = nullptr;
    std::atomic<int> onHostThread{0};
    void SetValueFromPlug(double value, int entry) override
    {
      if (std::this_thread::get_id() == hostThread->load()) ++onHostThread;
      ProbeControl::SetValueFromPlug(value, entry);
    }
  };
  std::atomic<std::thread::id> hostThread;
  MakeEditor(); // built here: thread A
  std::vector<HostThreadProbe*> controls;
  for (int p = 0; p < 4; ++p)
  {
    controls.push_back(new HostThreadProbe(&mPlug, IRECT(p * 10, 0, p * 10 + 10, 10), p, IColor()));
    controls.back()->hostThread = &hostThread;
    mGui->AttachControl(controls.back());
  }
  // B stays alive until C is done, so that C can never run under B's thread id.
  std::mutex m;
  std::condition_variable cv;
  bool flagged = false, opened = false;
  std::thread b([&] { // the host's thread B flags the changes
    hostThread = std::this_thread::get_id();
    for (int p = 0; p < 4; ++p)
    {
      IPlugBase::IMutexLock lock(&mPlug);
      mPlug.GetParam(p)->SetNormalized(0.1 * (p + 1));
      mGui->SetParameterFromPlug(p, mPlug.GetParam(p)->GetNormalized(), true);
    }
    std::unique_lock<std::mutex> lock(m);
    flagged = true;
    cv.notify_all();
    cv.wait(lock, [&] { return opened; });
  });
  std::thread c([&] { // the view opens on thread C: the values are there before any tick
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return flagged; });
    }
    mGui->OpenWindow(nullptr);
    for (int p = 0; p < 4; ++p)
      EXPECT_DOUBLE_EQ(controls[(size_t)p]->mBinding.GetValue(0), 0.1 * (p + 1)) << p;
    mGui->CloseWindow();
    std::lock_guard<std::mutex> lock(m);
    opened = true;
    cv.notify_all();
  });
  b.join();
  c.join();
  for (int p = 0; p < 4; ++p) EXPECT_EQ(controls[(size_t)p]->onHostThread, 0) << p;
}

// ---- The view's rules ----

TEST_F(WindowLayer, MouseAndWheelEventsReachTheEditorAsTheTableSays)
{
  MakeEditor(200, 100);
  AddProbe(IRECT(0, 0, 200, 100));
  mGui->HandleMouseOver(true);
  mGui->OpenWindow(nullptr);
  ViewEvent cmd = Mouse(ViewEvent::kMouseDown, 5, 6);
  cmd.mods.command = true;
  ViewEvent rightShift = Mouse(ViewEvent::kMouseDown, 7, 8, ViewEvent::kRight);
  rightShift.mods.shift = true;
  ViewEvent keys = Mouse(ViewEvent::kMouseMove, 1, 2);
  keys.mods = {true, true, true, false};
  auto wheel = [](double dy) {
    ViewEvent e = Mouse(ViewEvent::kWheel, 3, 3);
    e.wheelDeltaY = dy;
    return e;
  };
  struct Row
  {
    std::vector<ViewEvent> events;
    CallLog expected;
  } rows[] = {
    {{Mouse(ViewEvent::kMouseDown, 12, 49)}, {"down 12,49 L"}},
    {{cmd}, {"down 5,6 LR"}},
    {{rightShift}, {"down 7,8 R"}},
    {{Mouse(ViewEvent::kMouseDown, 1, 1, ViewEvent::kLeft, 2)}, {"dblclick 1,1 L"}},
    {{Mouse(ViewEvent::kMouseDown, 1, 1, ViewEvent::kLeft, 3)}, {"dblclick 1,1 L"}},
    {{Mouse(ViewEvent::kMouseDown, 1, 1), Mouse(ViewEvent::kMouseDrag, 4, 5)}, {"down 1,1 L", "drag 4,5 L"}},
    {{keys}, {"over 1,2 LSCA"}},
    {{Mouse(ViewEvent::kMouseDown, 1, 1, ViewEvent::kMiddle)}, {}},
    {{wheel(1.0)}, {"wheel 10"}},
    {{wheel(0.35)}, {"wheel 3"}},
    {{wheel(-0.05)}, {}},
    {{wheel(-1.0)}, {"wheel -10"}},
  };
  for (const Row& row : rows)
  {
    for (const ViewEvent& e : row.events) Inject(e);
    Pump();
    // Releases end each row's presses, so the next row starts with nothing captured.
    for (int b : {ViewEvent::kLeft, ViewEvent::kRight}) Inject(Mouse(ViewEvent::kMouseUp, 0, 0, b));
    Pump();
    CallLog seen;
    for (const std::string& s : mLog)
      if (s.rfind("up", 0) != 0) seen.push_back(s);
    EXPECT_EQ(seen, row.expected) << (row.expected.empty() ? "(nothing)" : row.expected[0]);
    mLog.clear();
  }
}

TEST_F(WindowLayer, EveryPressEndsInExactlyOneRelease)
{
  MakeEditor(200, 100);
  mPlug.GetParam(1)->InitEnum("mode", 0, 2, true, false, "", "");
  mPlug.GetParam(1)->SetDisplayText(0, "a", false);
  mPlug.GetParam(1)->SetDisplayText(1, "b", false);
  mPlug.GetParam(1)->SetDisplayText(2, "c", false);
  ProbeControl* knob = AddProbe(IRECT(0, 0, 50, 50), 0);
  ProbeControl* other = AddProbe(IRECT(100, 0, 150, 50), 2);
  ProbeControl* prompting = AddProbe(IRECT(0, 60, 50, 100), 1);
  prompting->mPromptOnPress = true;
  mGui->OpenWindow(nullptr);

  // The right button: one begin at the press, one end at its release; the left release is not its end.
  Inject(Mouse(ViewEvent::kMouseDown, 10, 10, ViewEvent::kRight));
  Pump();
  EXPECT_EQ(mPlug.mHost, CallLog({"begin 0"}));
  Inject(Mouse(ViewEvent::kMouseUp, 10, 10, ViewEvent::kLeft));
  Pump();
  EXPECT_EQ(mPlug.mHost, CallLog({"begin 0"}));
  Inject(Mouse(ViewEvent::kMouseUp, 10, 10, ViewEvent::kRight));
  Pump();
  EXPECT_EQ(mPlug.mHost, CallLog({"begin 0", "end 0"}));
  // Nothing stays captured: the wheel reaches the control under it.
  mLog.clear();
  ViewEvent wheel = Mouse(ViewEvent::kWheel, 120, 10);
  wheel.wheelDeltaY = 1.0;
  Inject(wheel);
  Pump();
  EXPECT_EQ(mLog, CallLog({"wheel 10"}));
  (void)knob;
  (void)other;

  // A menu that took the opening click's release: the press still ends, right after the menu.
  mPlug.mHost.clear();
  mSystem->ScriptMenuChoice(0);
  Inject(Mouse(ViewEvent::kMouseDown, 10, 70));
  Pump();
  EXPECT_EQ(mSystem->Menus().size(), 1u);
  EXPECT_EQ(mPlug.mHost, CallLog({"begin 1", "end 1"}));
  Inject(Mouse(ViewEvent::kMouseUp, 10, 70)); // a stray release changes nothing
  Pump();
  EXPECT_EQ(mPlug.mHost, CallLog({"begin 1", "end 1"}));
}

TEST_F(WindowLayer, PopupMenuNumbersItemsFromOneAndEmptiesAfterShow)
{
  MakeEditor();
  ViewPopupMenu loose;
  WDL_String a("a");
  loose.AddMenuItem(a, true);
  EXPECT_EQ(loose.Show(nullptr), 0); // no view
  EXPECT_TRUE(loose.Items().empty());

  EXPECT_EQ(mGui->CreatePopupMenu(), nullptr); // no view open
  mGui->OpenWindow(nullptr);
  std::unique_ptr<PopupMenu> menu(mGui->CreatePopupMenu());
  ASSERT_NE(menu, nullptr);
  struct Case
  {
    int scripted, expected;
  } cases[] = {{2, 2}, {0, 0}, {7, 0}};
  for (const Case& c : cases)
  {
    mSystem->Reset();
    WDL_String one("one"), two("zwei é"), three("three");
    menu->AddMenuItem(one, false);
    menu->AddMenuItem(two, true);
    menu->AddMenuItem(three, false);
    mSystem->ScriptMenuChoice(c.scripted);
    EXPECT_EQ(menu->Show(mGui->GetWindow()), c.expected) << c.scripted;
    ASSERT_EQ(mSystem->Menus().size(), 1u);
    const auto items = mSystem->Menus()[0];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].text, "zwei é");
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[0].checked || items[2].checked);
    EXPECT_TRUE(static_cast<ViewPopupMenu*>(menu.get())->Items().empty());
  }
  // Opened from a right click: answers with no left release anywhere.
  mSystem->ScriptMenuChoice(1);
  WDL_String x("x");
  menu->AddMenuItem(x, false);
  EXPECT_EQ(menu->Show(mGui->GetWindow()), 1);
}

TEST_F(WindowLayer, KeysGoToThePlugAndOnToTheHost)
{
  MakeEditor();
  mGui->OpenWindow(nullptr);
  auto key = [&](const char* chars, bool repeat) {
    ViewEvent e;
    e.chars = chars;
    e.isRepeat = repeat;
    mSystem->InjectKey(mGui->GetWindow(), e);
    Pump();
  };
  key("a", true);
  EXPECT_TRUE(mPlug.mKeys.empty());
  EXPECT_EQ(mGui->GetEditorView()->KeysPassedOn(), 1);
  key("\xC3\xA9", false); // U+00E9
  EXPECT_EQ(mPlug.mKeys, std::vector<int>({0xE9}));
  EXPECT_EQ(mGui->GetEditorView()->KeysPassedOn(), 2);
  key("", false);
  EXPECT_EQ(mPlug.mKeys.size(), 1u);
  EXPECT_EQ(mGui->GetEditorView()->KeysPassedOn(), 3);
}

TEST_F(WindowLayer, TextFieldCommitsOnReturnAndForOneHostOnAnyEnd)
{
  MakeEditor(200, 100);
  ProbeControl* first = AddProbe(IRECT(10, 10, 50, 30), 0);
  ProbeControl* second = AddProbe(IRECT(60, 10, 100, 30), 1);
  mGui->OpenWindow(nullptr);
  EditorView* view = mGui->GetEditorView();
  struct Case
  {
    int host, movement;
    bool commits;
  } cases[] = {
    {0, window::kMovementReturn, true}, {0, window::kMovementTab, false}, {0, window::kMovementCancel, false},
    {0, window::kMovementOther, false}, {1, window::kMovementOther, true}, {1, window::kMovementCancel, false},
  };
  for (const Case& c : cases)
  {
    mPlug.mHostId = c.host;
    mLog.clear();
    first->mRedrawRequested = false;
    view->ShowTextField(first, IRECT(0, 0, 70, 20), "old");
    ASSERT_TRUE(View()->TextFieldOpen());
    EXPECT_EQ(View()->TextFieldText(), "old");
    View()->TypeText("12.5");
    View()->EndTextField(c.movement);
    EXPECT_FALSE(View()->TextFieldOpen());
    EXPECT_EQ(mLog, c.commits ? CallLog({"text 0 12.5"}) : CallLog()) << c.host << " " << c.movement;
    EXPECT_EQ(first->mRedrawRequested, c.commits);
  }
  // A click elsewhere ends the editing first: taken for the one host, dropped for the others.
  for (int host : {0, 1})
  {
    mPlug.mHostId = host;
    mLog.clear();
    view->ShowTextField(first, IRECT(0, 0, 70, 20), "old");
    View()->TypeText("7");
    Inject(Mouse(ViewEvent::kMouseDown, 150, 80));
    Inject(Mouse(ViewEvent::kMouseUp, 150, 80));
    Pump();
    EXPECT_FALSE(View()->TextFieldOpen());
    EXPECT_EQ(mLog, host == 1 ? CallLog({"text 0 7"}) : CallLog()) << host;
  }
  // A second open drops the first field without a commit; the next commit goes to the new control.
  mPlug.mHostId = 1;
  mLog.clear();
  view->ShowTextField(first, IRECT(0, 0, 70, 20), "a");
  view->ShowTextField(second, IRECT(50, 0, 120, 20), "b");
  EXPECT_TRUE(mLog.empty());
  View()->EndTextField(window::kMovementReturn);
  EXPECT_EQ(mLog, CallLog({"text 0 b"}));
  EXPECT_EQ(view->TextFieldControl(), nullptr);
}

// ---- IGraphicsMac ----

TEST_F(WindowLayer, PromptRoutingFollowsDisplayTextsAndTextLength)
{
  MakeEditor(200, 100);
  ProbeControl* c = AddProbe(IRECT(10, 10, 50, 30), 0);
  mGui->OpenWindow(nullptr);
  IParam withTexts;
  withTexts.InitEnum("e", 0, 2, true, false, "", "");
  for (int i = 0; i < 3; ++i) withTexts.SetDisplayText(i, "t", false);
  IParam plain;
  plain.InitDouble("d", 0.0, 0.0, 1.0, 0.01, true, false, "", "");
  struct Case
  {
    IParam* param;
    int textLength;
    bool menu, field;
  } cases[] = {
    {nullptr, 0, false, false}, {nullptr, 1, false, true}, {nullptr, 31, false, true}, {nullptr, 32, false, false},
    {&plain, 0, false, false},  {&plain, 31, false, true}, {&withTexts, 0, true, false}, {&withTexts, 32, true, false},
  };
  for (const Case& k : cases)
  {
    mSystem->Reset();
    View()->CloseTextField();
    c->mBinding.SetValue(0, WDL_String(std::string((size_t)k.textLength, 'x').c_str()));
    mGui->PromptUserInput(c, k.param);
    EXPECT_EQ(mSystem->Menus().size(), k.menu ? 1u : 0u) << k.textLength;
    EXPECT_EQ(View()->TextFieldOpen(), k.field) << k.textLength;
  }
  mGui->PromptUserInput(nullptr, &withTexts); // nothing
}

TEST_F(WindowLayer, MultiChoiceListsTheDisplayTextsAndSetsTheChosenValue)
{
  MakeEditor(200, 100);
  ProbeControl* c = AddProbe(IRECT(10, 10, 50, 30), 1);
  IParam* p = mPlug.GetParam(1);
  p->InitEnum("mode", 0, 2, true, false, "", "");
  p->SetDisplayText(0, "low", false);
  p->SetDisplayText(1, "mid", false);
  p->SetDisplayText(2, "high", false);
  mGui->ShowMultiChoicePopup(c, p); // no view: nothing, no crash
  EXPECT_TRUE(mLog.empty());
  mGui->OpenWindow(nullptr);
  mSystem->ScriptMenuChoice(3);
  mGui->ShowMultiChoicePopup(c, p);
  ASSERT_EQ(mSystem->Menus().size(), 1u);
  const auto items = mSystem->Menus()[0];
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "low");
  EXPECT_EQ(items[1].text, "mid");
  EXPECT_EQ(items[2].text, "high");
  for (const auto& i : items) EXPECT_FALSE(i.checked);
  EXPECT_EQ(mLog, CallLog({"input 0 " + GestureRecordingPlug::Num(p->GetNormalized(2.0))}));
  mLog.clear();
  mSystem->ScriptMenuChoice(0);
  mGui->ShowMultiChoicePopup(c, p);
  EXPECT_TRUE(mLog.empty());
}

TEST_F(WindowLayer, TextFieldSitsCentredOnTheControl)
{
  MakeEditor(300, 300);
  struct Case
  {
    IRECT control, field;
  } cases[] = {
    {IRECT(100, 50, 160, 70), IRECT(85, 50, 175, 70)}, // 90 x 20, bottom 230 from the view's bottom
    {IRECT(100, 50, 161, 70), IRECT(130 - 45, 50, 130 - 45 + 91, 70)},
  };
  mGui->OpenWindow(nullptr);
  for (const Case& k : cases)
  {
    ProbeControl* c = AddProbe(k.control);
    c->mBinding.SetValue(0, WDL_String("5"));
    mGui->ShowTextEntryPopup(c);
    ASSERT_TRUE(View()->TextFieldOpen());
    const window::Rect r = View()->TextFieldRect();
    EXPECT_EQ(IRECT(r.L, r.T, r.R, r.B), k.field) << k.control.R;
    EXPECT_EQ(View()->TextFieldText(), "5");
  }
}

TEST_F(WindowLayer, OpenAcceptsOnlyKnownParentsAndCloseForgetsTheView)
{
  MakeEditor(100, 50);
  int notAWindow = 0;
  EXPECT_EQ(mGui->OpenWindow(&notAWindow), nullptr);
  EXPECT_FALSE(mGui->WindowIsOpen());
  window::HeadlessParent parent(300, 200);
  ASSERT_NE(mGui->OpenWindow(parent.Handle()), nullptr);
  EXPECT_EQ(View()->Parent(), parent.Handle());
  EXPECT_EQ(View()->ClassName(), "IGraphicsCocoa_OrvannePluginSuite_vst");
  EXPECT_EQ(mGui->OpenWindow(&notAWindow), nullptr); // changes nothing
  EXPECT_TRUE(mGui->WindowIsOpen());
  ASSERT_NE(mGui->OpenWindow(nullptr), nullptr);
  EXPECT_EQ(View()->Parent(), nullptr);
  mGui->CloseWindow();
  EXPECT_FALSE(mGui->WindowIsOpen());
  EXPECT_EQ(mGui->GetWindow(), nullptr);
  EXPECT_FALSE(mGui->DrawScreen(nullptr));

  mGui->SetClassNameSuffix("_rtas");
  EXPECT_EQ(mGui->ViewClassName(), "IGraphicsCocoa_OrvannePluginSuite_rtas");
  EXPECT_EQ(mGui->WindowClassName(), "IGraphicsCocoaCustomWindow_OrvannePluginSuite_rtas");
}

TEST_F(WindowLayer, ChildWindowSitsOnTheHostsBottomEdgeCentredWhenTheHostIsWider)
{
  MakeEditor(100, 50);
  struct Case
  {
    int hostW, hostH;
    window::Rect frame;
  } cases[] = {
    {201, 80, {50, 30, 150, 80}},
    {100, 50, {0, 0, 100, 50}},
    {60, 120, {0, 70, 100, 120}},
  };
  for (const Case& c : cases)
  {
    window::HeadlessParent host(c.hostW, c.hostH);
    mGui->AttachSubWindow(host.Handle());
    EXPECT_TRUE(mGui->WindowIsOpen()) << c.hostW;
    EXPECT_EQ(mSystem->LastChildFrame(), c.frame) << c.hostW;
    EXPECT_EQ(static_cast<HeadlessView*>(static_cast<window::IPlatformView*>(mGui->GetWindow()))->ClassName(),
              "IGraphicsCocoa_OrvannePluginSuite_vst");
    mGui->RemoveSubWindow();
    EXPECT_FALSE(mGui->WindowIsOpen());
    EXPECT_EQ(mSystem->LastChildFrame(), window::Rect{});
  }
  mGui->RemoveSubWindow(); // twice, and with nothing attached: harmless
  int unknown = 0;
  mGui->AttachSubWindow(&unknown);
  mGui->AttachSubWindow(nullptr);
  EXPECT_FALSE(mGui->WindowIsOpen());

  // Deleting the editor while attached takes the child window with it.
  window::HeadlessParent host(300, 300);
  {
    IGraphicsMac attached(nullptr, 100, 50);
    attached.AttachSubWindow(host.Handle());
    EXPECT_EQ(mSystem->LastChildFrame(), (window::Rect{100, 250, 200, 300}));
  }
  EXPECT_EQ(mSystem->LastChildFrame(), window::Rect{});
}

TEST_F(WindowLayer, MessageBoxButtonsAndAnswers)
{
  // No picture, no view, not attached: a constructor's message box.
  IGraphicsMac gui(nullptr, 10, 10);
  struct Case
  {
    unsigned type;
    const char *def, *alt, *other;
  } types[] = {
    {0, "", "", ""}, {1, "", "Cancel", ""}, {2, "", "", ""}, {3, "Yes", "No", "Cancel"}, {4, "Yes", "No", ""},
  };
  const int responses[] = {HeadlessSystem::kDefaultButton, HeadlessSystem::kAlternateButton,
                           HeadlessSystem::kOtherButton, HeadlessSystem::kClosed};
  const int answers[] = {1, 7, 2, 0};
  for (const Case& t : types)
    for (int i = 0; i < 4; ++i)
    {
      mSystem->Reset();
      mSystem->ScriptAlertAnswer(responses[i]);
      EXPECT_EQ(gui.ShowMessageBox(WDL_String("Halvenor"), WDL_String("text"), WDL_String(""), t.type), answers[i])
        << t.type << " " << i;
      ASSERT_EQ(mSystem->Alerts().size(), 1u);
      const auto a = mSystem->Alerts()[0];
      EXPECT_EQ(a.header, "Halvenor");
      EXPECT_EQ(a.message, "text");
      EXPECT_EQ(a.type, t.type);
      EXPECT_EQ(a.iconPath, "");
      EXPECT_EQ(a.defaultTitle, t.def);
      EXPECT_EQ(a.alternateTitle, t.alt);
      EXPECT_EQ(a.otherTitle, t.other);
    }

  // Nobody to ask: one line on standard error, answer 0, at once.
  mSystem->Reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(gui.ShowMessageBox(WDL_String("Halvenor - Orvanne Gate"), WDL_String("broken"), WDL_String(""), 0), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Halvenor - Orvanne Gate: broken\n");
}

TEST_F(WindowLayer, MessageBoxIconComesFromTheResourceFolder)
{
  BundleRegistry::Register("test.window.icon", "/R");
  WindowPlug plug(new IPlugResources("test.window.icon", nullptr, nullptr));
  IGraphicsMac gui(&plug, 10, 10);
  gui.ShowMessageBox(WDL_String("h"), WDL_String("m"), WDL_String("stop.png"), 0);
  ASSERT_EQ(mSystem->Alerts().size(), 1u);
  EXPECT_EQ(mSystem->Alerts()[0].iconPath, "/R/stop.png");
}

TEST_F(WindowLayer, OpenUrlTakesTheUrlOrTheFileRouteAndReportsFailure)
{
  IGraphicsMac gui(nullptr, 10, 10);
  struct Case
  {
    const char* given;
    const char* argument; // "" when nothing may be opened
  } cases[] = {
    {"https://x", "https://x"},
    {"/opt/x/a b.html", "file:///opt/x/a%20b.html"},
    {"http is not a url", ""},
    {"see http://x", ""},
    {"-http://x", ""},
    {"", ""},
  };
  for (const Case& c : cases)
  {
    mSystem->Reset();
    mSystem->ScriptUrlAnswer(true);
    const bool opened = gui.OpenURL(c.given, nullptr, nullptr, nullptr);
    EXPECT_EQ(IGraphicsMac::URLArgument(c.given), c.argument) << c.given;
    EXPECT_EQ(opened, *c.argument != 0) << c.given;
    EXPECT_EQ(mSystem->Urls(), *c.argument ? std::vector<std::string>{c.argument} : std::vector<std::string>{})
      << c.given;
  }
  EXPECT_EQ(IGraphicsMac::URLArgument("rel/page.html"), "file://" + ModuleFolder::Absolute("rel/page.html"));
  mSystem->Reset();
  EXPECT_FALSE(gui.OpenURL("https://x", nullptr, nullptr, nullptr)); // no opener answers
}

TEST_F(WindowLayer, FilePanelsKeepOrSetThePath)
{
  IGraphicsMac gui(nullptr, 10, 10);
  WDL_String file("keep");
  EXPECT_FALSE(gui.PromptForFile(&file, WDL_String("Load"), IGraphics::kFileOpen, nullptr, nullptr));
  EXPECT_STREQ(file.Get(), "keep");
  mSystem->ScriptPanelAnswer("/tmp/\xC3\xA9t\xC3\xA9.xml");
  EXPECT_TRUE(gui.PromptForFile(&file, WDL_String("Load"), IGraphics::kFileOpen, nullptr, nullptr));
  EXPECT_STREQ(file.Get(), "/tmp/\xC3\xA9t\xC3\xA9.xml");
  EXPECT_EQ(mSystem->PanelTitles(), std::vector<std::string>({"Load", "Load"}));

  WDL_String save("name.xml");
  gui.SaveFileAs(&save, WDL_String("Save"), IGraphics::kFileOpen, nullptr, nullptr); // not a save: nothing
  EXPECT_STREQ(save.Get(), "name.xml");
  mSystem->ScriptPanelAnswer("/tmp/out.xml");
  gui.SaveFileAs(&save, WDL_String("Save"), IGraphics::kFileSave, nullptr, nullptr);
  EXPECT_STREQ(save.Get(), "/tmp/out.xml");
  gui.SaveFileAs(&save, WDL_String("Save"), IGraphics::kFileSave, nullptr, nullptr); // cancelled
  EXPECT_STREQ(save.Get(), "");
  IColor color;
  EXPECT_FALSE(gui.PromptForColor(&color, "c"));
}

// The desktop helpers (URL opener, file chooser) get text from plug-in files and users: each argument must reach
// the program as it is, never through a shell nor split, whatever it holds.
TEST(ChildProcess, ArgumentsReachTheProgramUnchangedAndOutcomesAreTold)
{
  using window::ChildProcess;
  std::string out;
  EXPECT_EQ(ChildProcess::Run({"printf", "%s|", "a b; touch x", "$(id)", "`id`", "-n", "*"}, 5.0, &out),
            ChildProcess::kFinishedOk);
  EXPECT_EQ(out, "a b; touch x|$(id)|`id`|-n|*|");
  EXPECT_EQ(ChildProcess::Run({"false"}, 5.0), ChildProcess::kFailed);
  EXPECT_EQ(ChildProcess::Run({"orvanne-no-such-program"}, 5.0), ChildProcess::kNotStarted);
  EXPECT_EQ(ChildProcess::Run({"sleep", "0.2"}, 0.0), ChildProcess::kStillRunning);
}

TEST_F(WindowLayer, ImagesComeFromTheResourceFolder)
{
  const std::string dir = TempFolder();
  raster::MemoryBitmap knob(3, 2);
  knob.Row(1)[2] = raster::MakePixel(255, 1, 2, 3);
  ASSERT_TRUE(raster::WritePng(knob, dir + "/knob.png"));
  BundleRegistry::Register("test.window.images", dir.c_str());
  WindowPlug plug(new IPlugResources("test.window.images", nullptr, nullptr));
  IGraphicsMac gui(&plug, 10, 10);
  std::unique_ptr<raster::Bitmap> loaded = gui.OSLoadBitmap(0, "knob.png");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(loaded->Row(1)[2], raster::MakePixel(255, 1, 2, 3));
  EXPECT_EQ(gui.OSLoadBitmap(0, "missing.png"), nullptr);
  EXPECT_EQ(gui.OSLoadIcon(0, 32, nullptr), nullptr);
  EXPECT_NE(gui.OSLoadIcon(0, 32, (dir + "/knob.png").c_str()), nullptr);
  EXPECT_EQ(gui.OSExtractIconFromApplication(0, 32, dir.c_str()), nullptr);

  // No location: null, and the store's exception with its exact text.
  WindowPlug bare;
  IGraphicsMac none(&bare, 10, 10);
  EXPECT_EQ(none.OSLoadBitmap(0, "knob.png"), nullptr);
  try
  {
    none.LoadIBitmap(4711, "knob.png");
    ADD_FAILURE() << "no exception";
  }
  catch (const std::runtime_error& e)
  {
    EXPECT_STREQ(e.what(), "There was an error loading a resource, please re-install this software");
  }
}

TEST_F(WindowLayer, BundlePathsNeedAKnownIdentifier)
{
  BundleRegistry::Register("test.window.paths", "/somewhere");
  IGraphicsMac gui(nullptr, 10, 10);
  WDL_String host("untouched"), plugin("untouched");
  gui.SetBundleID("test.window.unknown");
  gui.HostPath(&host);
  gui.PluginPath(&plugin);
  EXPECT_STREQ(host.Get(), "untouched");
  EXPECT_STREQ(plugin.Get(), "untouched");
  gui.SetBundleID("test.window.paths");
  gui.HostPath(&host);
  gui.PluginPath(&plugin);
  EXPECT_STREQ(host.Get(), ModuleFolder::ModuleFile());
  EXPECT_EQ(std::string(plugin.Get()), ModuleFolder::Get() + "/");
  EXPECT_EQ(std::string(host.Get()).rfind(plugin.Get(), 0), 0u);
}

TEST_F(WindowLayer, HiddenCursorComesBackWhereItWasFirstHidden)
{
  MakeEditor();
  mGui->OpenWindow(nullptr);
  mSystem->SetCursorLocation(40, 30);
  mGui->HideMouseCursor();
  EXPECT_TRUE(mSystem->CursorHidden());
  mSystem->SetCursorLocation(90, 90);
  mGui->HideMouseCursor(); // already hidden: keeps the first point
  mGui->ShowMouseCursor();
  EXPECT_FALSE(mSystem->CursorHidden());
  int x = 0, y = 0;
  mSystem->CursorLocation(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);

  // A hide the system refuses leaves the editor thinking it visible: a show then does nothing.
  mSystem->RefuseCursorHide(true);
  mGui->HideMouseCursor();
  mSystem->SetCursorLocation(5, 5);
  mGui->ShowMouseCursor();
  mSystem->CursorLocation(x, y);
  EXPECT_EQ(x, 5);
}

} // namespace

// ---- Through the VST 2 interface ----

#include "HostBuffers.h"
#include "TestHost.h"
#include "plug/IPlugFactory.h"
#include "vst/IPlugVST.h"

namespace {

constexpr uint32_t kWindowPlugID = 0x76777731; // used by no other test

class WindowVstPlug : public IPlugVST
{
public:
  int mGuiOpens = 0;
  void OnGUIOpen() override { ++mGuiOpens; }

  WindowVstPlug(IPlugInstanceInfo info, const IPlugResources* pResources)
    : IPlugVST(info, pResources, 4, "1-1+0 2-2+0", 1, "Window Effect", "Window Product", "Window Maker",
               "https://example.invalid", "window@example.invalid", 0x0107, (int)kWindowPlugID, 0x5156524D,
               IPlugGUID{{1, 2, 3, 4}}, 0, false, true, "Effect")
  {
    GetParam(0)->InitEnum("Mode", 0, 1, true, false, "", "");
    GetParam(0)->SetDisplayText(0, "one", false);
    GetParam(0)->SetDisplayText(1, "two", false);
    for (int i = 1; i < NParams(); ++i) GetParam(i)->InitDouble("Level", 0.0, 0.0, 1.0, 0.001, true, false, "", "");
  }
};

IPlugFactoryImpl<WindowVstPlug, kWindowPlugID> sWindowFactory("Window", "", "", "", "", "");
AEffect* WindowMain(audioMasterCallback cb) { return VSTPluginMainForEffect(cb, kWindowPlugID); }

// A menu the user leaves open until the test lets go; it then chooses item 2. Given the view, it goes away with
// nothing chosen as soon as the view dismisses it, as a menu on a screen does (looked at every millisecond).
class HeldMenu
{
public:
  explicit HeldMenu(HeadlessSystem& system, const window::PumpedView* pView = nullptr) : mSystem(system)
  {
    system.ScriptMenuChooser([this, pView](const std::vector<window::MenuItem>&) {
      std::unique_lock<std::mutex> lock(mLock);
      mOpen = true;
      mCv.notify_all();
      while (!mCv.wait_for(lock, std::chrono::milliseconds(1), [this] { return mReleased; }))
        if (pView && pView->MenuDismissed()) return 0;
      return 2;
    });
  }
  ~HeldMenu()
  {
    Release();
    mSystem.ScriptMenuChooser(nullptr);
  }
  bool WaitUntilOpen()
  {
    std::unique_lock<std::mutex> lock(mLock);
    return mCv.wait_for(lock, std::chrono::seconds(10), [this] { return mOpen; });
  }
  void Release()
  {
    std::lock_guard<std::mutex> lock(mLock);
    mReleased = true;
    mCv.notify_all();
  }

private:
  HeadlessSystem& mSystem;
  std::mutex mLock;
  std::condition_variable mCv;
  bool mOpen = false, mReleased = false;
};

// Fails the test and ends its process when a thread it started can be neither let go nor joined: returning from
// the test would destroy that std::thread joinable, which ends the process without a word. _Exit flushes
// nothing, so what GoogleTest has printed is flushed first.
[[noreturn]] void FailAndEnd(const char* why)
{
  ADD_FAILURE() << why;
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

// The host's side of an editor of WindowVstPlug: a loaded instance, its editor of one probe per parameter, and
// the host's window.
class VstEditor : public WindowLayer
{
protected:
  void SetUp() override
  {
    WindowLayer::SetUp();
    NewInstance();
  }
  // A fresh instance for the host, after the last one closed.
  void NewInstance()
  {
    ASSERT_TRUE(mHost.Create(WindowMain)) << mHost.Error();
    mHost.Open(44100, 64);
    mVstPlug = static_cast<WindowVstPlug*>(static_cast<IPlugVST*>(mHost.Effect()->object));
    mProbes.clear();
  }
  // Builds the editor on the calling thread, which is the editor's until a view opens elsewhere.
  void AttachEditor()
  {
    mVstGui = new IGraphicsMac(mVstPlug, 100, 50);
    for (int p = 0; p < mVstPlug->NParams(); ++p)
    {
      mProbes.push_back(new ProbeControl(mVstPlug, IRECT(p * 20, 0, p * 20 + 20, 50), p, IColor(255, 0, 0, 255)));
      mVstGui->AttachControl(mProbes.back());
    }
    mVstPlug->AttachGraphics(mVstGui);
  }
  void TearDown() override
  {
    mSystem->WatchWindowWork(nullptr);
    mHost.Close();
  }

  // The first probe prompts when pressed: a press, then the host's idle on a GUI thread of its own, which stays
  // in the menu the press opens until the test lets it go.
  std::thread IdleIntoAMenu()
  {
    mProbes[0]->mPromptOnPress = true;
    mSystem->InjectMouse(mVstGui->GetWindow(), Mouse(ViewEvent::kMouseDown, 5, 5));
    return std::thread([this] { mHost.Dispatch(effEditIdle); });
  }

  // The editor's open view, as the headless system made it.
  HeadlessView* VstView()
  {
    return static_cast<HeadlessView*>(static_cast<window::IPlatformView*>(mVstGui->GetWindow()));
  }
  // The host's idle `times` times, the clock moved on by `seconds` before each.
  void IdleEvery(double seconds, int times)
  {
    for (int i = 0; i < times; ++i)
    {
      mSystem->Advance(seconds);
      mHost.Dispatch(effEditIdle);
    }
  }

  // A press on the second probe and a drag, then the host's idle: the host hears the gesture begin.
  void PressAndDrag(void* view)
  {
    mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDown, 25, 5));
    mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDrag, 25, 1));
    mHost.Dispatch(effEditIdle);
  }

  // A press on the second probe, a drag to 25,20 and the release, then the host's idle.
  void DragStartToEnd(void* view)
  {
    mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDown, 25, 5));
    mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDrag, 25, 20));
    mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseUp, 25, 20));
    mHost.Dispatch(effEditIdle);
  }

  TestHost mHost;
  WindowVstPlug* mVstPlug = nullptr;
  IGraphicsMac* mVstGui = nullptr; // owned by the plug
  std::vector<ProbeControl*> mProbes;
  window::HeadlessParent mParent{100, 50};
};

TEST_F(VstEditor, AMenuOpenInTheHostsIdleLeavesTheAudioRunning)
{
  AttachEditor();
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, nullptr), 1);
  HeldMenu menu(*mSystem);
  std::thread gui = IdleIntoAMenu();
  if (!menu.WaitUntilOpen()) FailAndEnd("the menu did not open");
  // The menu waits for the user; the audio thread does not wait for it.
  std::atomic<bool> processed{false};
  std::thread audio([&] {
    HostBuffers<float> in(2, 64), out(2, 64);
    in.Fill(0.5f);
    mHost.ProcessReplacing(in.Get(), out.Get(), 64); // takes the plug mutex
    processed = true;
  });
  for (int i = 0; i < 1000 && !processed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(processed);
  menu.Release();
  audio.join();
  gui.join();
  EXPECT_DOUBLE_EQ(mVstPlug->GetParam(0)->GetNormalized(), 1.0);
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
}

TEST_F(VstEditor, WindowsAreMadeAndDestroyedOutsideThePlugMutex)
{
  AttachEditor();
  // Window work takes milliseconds on a real display; the audio thread must never wait for it.
  int work = 0, underMutex = 0;
  mSystem->WatchWindowWork([&] {
    ++work;
    if (!PlugMutexFreeElsewhere(mVstPlug)) ++underMutex;
  });
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  mHost.Dispatch(effEditIdle);
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1); // replaces the first view
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  mHost.Close(); // with the editor still open
  EXPECT_EQ(work, 6); // three views made, three destroyed
  EXPECT_EQ(underMutex, 0);
}

TEST_F(VstEditor, ControlsEndOnTheHostsLastValuesWhileTheEditorOpensAndClosesBeside)
{
  // The host builds the plug and automates on one thread while its GUI thread opens, idles and closes the
  // editor; whatever the interleaving, the controls end on the parameters' last values. The sanitizer passes
  // watch the rest: until the first open claims the editor, the automation thread updates the controls itself.
  std::atomic<bool> stop{false}, built{false};
  std::thread automation([&] {
    AttachEditor();
    built = true;
    for (int i = 0; !stop || i < 2000; ++i)
      for (int p = 1; p < mVstPlug->NParams(); ++p) mHost.SetParameter(p, (float)((i * 7 + p * 13) % 1000) / 1000.f);
  });
  while (!built) std::this_thread::yield();
  for (int round = 0; round < 40; ++round)
  {
    ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
    mSystem->Advance(0.05);
    mHost.Dispatch(effEditIdle);
    EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
  }
  stop = true;
  automation.join();
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  for (int p = 1; p < mVstPlug->NParams(); ++p)
    EXPECT_DOUBLE_EQ(mProbes[(size_t)p]->mBinding.GetValue(0), mVstPlug->GetParam(p)->GetNormalized()) << p;
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
}

TEST_F(VstEditor, ACloseFromAnotherThreadWaitsForThePumpAndNotTheAudio)
{
  // A menu held open inside the GUI thread's idle, and slow to heed the close's request to end: a close
  // arriving from elsewhere must not destroy the view under it, and must not hold up the audio while it waits.
  AttachEditor();
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  HeldMenu menu(*mSystem);
  std::thread gui = IdleIntoAMenu();
  if (!menu.WaitUntilOpen()) FailAndEnd("the menu did not open");
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    mHost.Dispatch(effEditClose);
    closed = true;
  });
  // About 0.1 s of audio while the close waits, on a thread of its own: a close that waits for the pump while
  // holding the plug mutex would block it for good (the pump needs that mutex to end), so the test fails then
  // instead of hanging.
  std::atomic<bool> audioDone{false};
  std::thread audio([&] {
    HostBuffers<float> in(2, 64), out(2, 64);
    for (int i = 0; i < 20; ++i)
    {
      mHost.ProcessReplacing(in.Get(), out.Get(), 64);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    audioDone = true;
  });
  for (int i = 0; i < 1000 && !audioDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!audioDone) FailAndEnd("the audio thread waited for the close"); // the threads left are deadlocked
  audio.join();
  EXPECT_FALSE(closed);
  EXPECT_TRUE(mVstGui->WindowIsOpen());
  menu.Release();
  gui.join();
  closer.join();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(mVstGui->WindowIsOpen());
  // The user's pick came after the close had asked the menu to go: it must not change an editor that is going.
  EXPECT_DOUBLE_EQ(mVstPlug->GetParam(0)->GetNormalized(), 0.0);
}

TEST_F(VstEditor, ACloseFromAnotherThreadEndsTheMenuWithNothingChosen)
{
  // A host closing the editor (or removing its child window) from another thread while the GUI thread holds a
  // menu open: the menu goes at once rather than when the user answers it, and the editor works again after.
  // An open that replaces the view (no close first) closes the old one just the same.
  struct Case
  {
    const char* name;
    std::function<void()> open, act, close;
    bool leavesOpen; // `act` opens a new view
  } cases[] = {
    {"effEditClose", [this] { mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()); },
     [this] { mHost.Dispatch(effEditClose); }, [this] { mHost.Dispatch(effEditClose); }, false},
    {"RemoveSubWindow", [this] { mVstGui->AttachSubWindow(mParent.Handle()); },
     [this] { mVstGui->RemoveSubWindow(); }, [this] { mVstGui->RemoveSubWindow(); }, false},
    {"effEditOpen over the open view", [this] { mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()); },
     [this] { mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()); }, [this] { mHost.Dispatch(effEditClose); },
     true},
    {"AttachSubWindow over the attached one", [this] { mVstGui->AttachSubWindow(mParent.Handle()); },
     [this] { mVstGui->AttachSubWindow(mParent.Handle()); }, [this] { mVstGui->RemoveSubWindow(); }, true},
  };
  AttachEditor();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    c.open();
    ASSERT_TRUE(mVstGui->WindowIsOpen());
    {
      auto* view = VstView();
      HeldMenu menu(*mSystem, view);
      std::thread gui = IdleIntoAMenu();
      if (!menu.WaitUntilOpen()) FailAndEnd("the menu did not open");
      std::atomic<bool> done{false};
      std::thread other([&] {
        c.act();
        done = true;
      });
      for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_TRUE(done) << "the call waited for the user to answer the menu";
      menu.Release(); // the user, at last, picks
      gui.join();
      other.join();
    }
    EXPECT_EQ(mVstGui->WindowIsOpen(), c.leavesOpen);
    EXPECT_DOUBLE_EQ(mVstPlug->GetParam(0)->GetNormalized(), 0.0) << "a pick landed in the view that went";

    c.open();
    mSystem->ScriptMenuChoice(2);
    mSystem->InjectMouse(mVstGui->GetWindow(), Mouse(ViewEvent::kMouseDown, 5, 5));
    mHost.Dispatch(effEditIdle);
    EXPECT_DOUBLE_EQ(mVstPlug->GetParam(0)->GetNormalized(), 1.0) << "the reopened editor's menu";
    mHost.SetParameter(0, 0.f);
    c.close();
  }
}

// A host thread closes or opens the editor while another thread has the editor's turn, opens a new view and idles
// into a menu on it: the waiting call must not wait for the user's answer on a view it never saw.
TEST_F(VstEditor, ACallWaitingForItsTurnEndsTheMenuOfAViewOpenedMeanwhile)
{
  struct Case
  {
    const char* name;
    std::function<void()> act;
    bool leavesOpen;
  } cases[] = {
    {"effEditClose", [this] { mHost.Dispatch(effEditClose); }, false},
    {"effEditOpen", [this] { mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()); }, true},
  };
  AttachEditor();
  mProbes[0]->mPromptOnPress = true;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::thread other;
    {
      std::unique_lock<std::recursive_mutex> turn(mVstGui->WindowWork());
      other = std::thread(c.act);
      for (int i = 0; i < 1000 && !mVstGui->ReplacementWaiting(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_TRUE(mVstGui->ReplacementWaiting());
      EXPECT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
      auto* view = VstView();
      HeldMenu menu(*mSystem, view);
      // The user answers after 2 s, unless the menu went.
      std::atomic<bool> idled{false};
      std::thread user([&] {
        for (int i = 0; i < 200 && !idled; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        menu.Release();
      });
      mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDown, 5, 5));
      mHost.Dispatch(effEditIdle);
      idled = true;
      user.join();
    }
    other.join();
    EXPECT_DOUBLE_EQ(mVstPlug->GetParam(0)->GetNormalized(), 0.0) << "the waiting call waited for the user's pick";
    EXPECT_EQ(mVstGui->WindowIsOpen(), c.leavesOpen);
    EXPECT_FALSE(mVstGui->ReplacementWaiting());
    mHost.SetParameter(0, 0.f);
    mHost.Dispatch(effEditClose);
  }
}

TEST_F(VstEditor, ACloseThatComesJustBeforeAMenuOpensEndsItToo)
{
  // The close from another thread asks for the menu's end while the pump is on its way to opening it: the menu
  // must not then wait for the user.
  AttachEditor();
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  auto* view = VstView();
  HeldMenu menu(*mSystem); // one that would stay open until the user answers
  std::atomic<bool> pressed{false}, closed{false};
  mProbes[0]->mOnPress = [&] {
    pressed = true;
    for (int i = 0; i < 1000 && !view->MenuDismissed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  std::thread gui = IdleIntoAMenu();
  for (int i = 0; i < 10000 && !pressed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(pressed);
  std::thread closer([&] {
    mHost.Dispatch(effEditClose);
    closed = true;
  });
  for (int i = 0; i < 1000 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(closed) << "the menu opened after the close waited for the user";
  menu.Release();
  gui.join();
  closer.join();
  EXPECT_DOUBLE_EQ(mVstPlug->GetParam(0)->GetNormalized(), 0.0);
}


// A host that answers a call raised inside the editor's pump by closing (or closing and reopening) the editor on
// the same thread: the view the pump still runs on must outlive the pump (the sanitizer passes see a use after
// free otherwise), the close lands when the pump returns, however it returns, and the gesture the press began
// ends. Nothing the view still had queued reaches the controls once the close is asked for, and a close asked
// for in one pump never closes a view opened after it.
TEST_F(VstEditor, ACloseTheHostAsksFromInsideThePumpLandsWhenThePumpReturns)
{
  struct Case
  {
    const char* name;
    VstInt32 trigger;     // the call the host answers
    ViewEvent::Kind kind; // the input that raises it
    bool reopen;          // the host opens the editor again straight after closing it
    bool throws;          // the pressed control throws (as on a failed allocation), which the dispatcher catches
  };
  const Case cases[] = {
    {"close on begin-edit", audioMasterBeginEdit, ViewEvent::kMouseDown, false, false},
    {"close and open on automate", audioMasterAutomate, ViewEvent::kWheel, true, false},
    {"close on begin-edit, and the control throws", audioMasterBeginEdit, ViewEvent::kMouseDown, false, true},
  };
  AttachEditor();
  CallLog log;
  mProbes[1]->mLog = &log;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
    mHost.Dispatch(effEditIdle);
    bool answered = false;
    mHost.SetOnCall([&](const HostCall& call) {
      if (call.opcode != c.trigger || answered) return;
      answered = true;
      mHost.Dispatch(effEditClose);
      if (c.reopen) mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle());
    });
    mProbes[1]->mOnPress = [&c] {
      if (c.throws) throw std::bad_alloc();
    };
    mHost.ClearCalls();
    log.clear();
    ViewEvent e = Mouse(c.kind, 25, 5);
    e.wheelDeltaY = 1.0;
    mSystem->InjectMouse(mVstGui->GetWindow(), e);
    mSystem->InjectMouse(mVstGui->GetWindow(), Mouse(ViewEvent::kMouseDrag, 27, 9)); // dropped with the view
    mHost.Dispatch(effEditIdle);
    mHost.SetOnCall(nullptr);
    mProbes[1]->mOnPress = nullptr;
    EXPECT_TRUE(answered);
    EXPECT_EQ(mVstGui->WindowIsOpen(), c.reopen);
    EXPECT_EQ(mHost.CountCalls(audioMasterBeginEdit), mHost.CountCalls(audioMasterEndEdit));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("drag", 0) == 0; }), 0)
      << "a drag reached the control after the close was asked for";
    // The editor goes on working: after the host's own close, a view opened now paints at its first pump and
    // stays open.
    EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
    ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
    mHost.Dispatch(effEditIdle);
    EXPECT_TRUE(mVstGui->WindowIsOpen());
    ASSERT_FALSE(mSystem->Views().empty());
    EXPECT_GT(mSystem->Views().back()->PresentCount(), 0);
    EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
  }
}

// A host that makes a window call while a gesture is held (answering the press's begin-edit, when the call waits
// for the pump, or at a later idle) and answers the end-edit that call's close brings with another: its last
// call decides where the editor ends up, the first call's rest never undoes it, and an open that did not happen
// answers 0, so the plug hears one opening for each open that did.
TEST_F(VstEditor, TheHostsLastWindowCallStands)
{
  // The host's window calls, on the first window it opened the editor in, a second and a third.
  enum Call { kNothing, kOpenSecond, kOpenThird, kClose, kCloseAndOpenSecond, kReopen, kAttachSecond };
  enum Where { kClosed, kFirst, kSecond, kThird };
  struct Case
  {
    const char* name;
    bool attached; // the editor starts in a child window of the first window
    bool atBegin;  // the first call answers the begin-edit, inside the pump; else it comes at a later idle
    Call first;    // the host's window call while the gesture is held
    Call atEnd;    // its answer to the end-edit
    Where where;   // where the view ends up
  };
  const Case cases[] = {
    {"open; answered by an open", false, true, kOpenSecond, kOpenThird, kThird},
    {"open; answered by a close", false, true, kOpenSecond, kClose, kClosed},
    {"close and open; answered by an open", false, true, kCloseAndOpenSecond, kOpenThird, kThird},
    {"close; answered by a reopen", false, true, kClose, kReopen, kFirst},
    {"open; not answered", false, true, kOpenSecond, kNothing, kSecond},
    {"attach; answered by an open", true, true, kAttachSecond, kOpenThird, kThird},
    {"open at a later idle; answered by an open", false, false, kOpenSecond, kOpenThird, kThird},
    {"open at a later idle; answered by a close", false, false, kOpenSecond, kClose, kClosed},
    {"attach at a later idle; answered by an open", true, false, kAttachSecond, kOpenThird, kThird},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A clean start: a row that fails leaves nothing for the next.
    mHost.Close();
    NewInstance();
    AttachEditor();
    window::HeadlessParent first(100, 50), second(100, 50), third(100, 50);
    // What the call's effEditOpen answered; -1 for a call without one.
    const auto call = [&](Call what) -> intptr_t {
      switch (what)
      {
        case kNothing: break;
        case kOpenSecond: return mHost.Dispatch(effEditOpen, 0, 0, second.Handle());
        case kOpenThird: return mHost.Dispatch(effEditOpen, 0, 0, third.Handle());
        case kClose: mHost.Dispatch(effEditClose); break;
        case kCloseAndOpenSecond:
          mHost.Dispatch(effEditClose);
          return mHost.Dispatch(effEditOpen, 0, 0, second.Handle());
        case kReopen: return mHost.Dispatch(effEditOpen, 0, 0, first.Handle());
        case kAttachSecond: mVstGui->AttachSubWindow(second.Handle()); break;
      }
      return -1;
    };
    window::HeadlessParent* const where[] = {nullptr, &first, &second, &third};
    if (c.attached)
      mVstGui->AttachSubWindow(first.Handle());
    else
      ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, first.Handle()), 1);
    ASSERT_TRUE(mVstGui->WindowIsOpen());
    mHost.Dispatch(effEditIdle);
    mHost.ClearCalls();
    const int opens = mVstPlug->mGuiOpens;
    bool answered = false;
    intptr_t answer = -1;
    mHost.SetOnCall([&](const HostCall& hc) {
      if (hc.opcode == audioMasterBeginEdit && c.atBegin) call(c.first);
      if (hc.opcode == audioMasterEndEdit && !answered) answered = true, answer = call(c.atEnd);
    });
    PressAndDrag(mVstGui->GetWindow());
    if (!c.atBegin)
    {
      const intptr_t opened = call(c.first);
      if (c.first == kOpenSecond)
      {
        EXPECT_EQ(opened, 0) << "an open that did not happen succeeded";
      }
      EXPECT_EQ(mVstPlug->mGuiOpens - opens, c.where != kClosed ? 1 : 0)
        << "the plug heard of an opening that did not happen";
    }
    mHost.SetOnCall(nullptr);
    if (c.atEnd == kOpenThird || c.atEnd == kReopen)
    {
      EXPECT_EQ(answer, 1) << "the host's answering open failed";
    }
    EXPECT_EQ(mHost.CountCalls(audioMasterBeginEdit), 1);
    EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 1);
    EXPECT_EQ(mSystem->Views().size(), c.where != kClosed ? 1u : 0u) << "a view outlived the host's last call";
    EXPECT_TRUE(mSystem->LastChildFrame().Empty()) << "a child window outlived the host's last call";
    EXPECT_EQ(mVstGui->WindowIsOpen(), c.where != kClosed);
    if (c.where != kClosed)
    {
      ASSERT_TRUE(mVstGui->WindowIsOpen());
      EXPECT_EQ(VstView()->Parent(), where[c.where]->Handle());
    }
    else
      ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, first.Handle()), 1);

    // A new drag begins and ends.
    DragStartToEnd(mVstGui->GetWindow());
    EXPECT_EQ(mHost.CountCalls(audioMasterBeginEdit), 2);
    EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 2);
    EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
  }
}

// An attach to something that is no window does nothing, also when the host asks for it from inside the pump:
// the view goes on taking input and its menus still answer.
TEST_F(VstEditor, AnAttachToNoWindowFromInsideThePumpChangesNothing)
{
  AttachEditor();
  CallLog log;
  mProbes[1]->mLog = &log;
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  mHost.Dispatch(effEditIdle);
  mHost.SetOnCall([&](const HostCall& call) {
    if (call.opcode == audioMasterBeginEdit) mVstGui->AttachSubWindow(reinterpret_cast<void*>(uintptr_t{0x1234}));
  });
  mSystem->InjectMouse(mVstGui->GetWindow(), Mouse(ViewEvent::kMouseDown, 25, 5));
  mSystem->InjectMouse(mVstGui->GetWindow(), Mouse(ViewEvent::kMouseDrag, 27, 9));
  mSystem->InjectMouse(mVstGui->GetWindow(), Mouse(ViewEvent::kMouseUp, 27, 9));
  mHost.Dispatch(effEditIdle);
  mHost.SetOnCall(nullptr);
  EXPECT_TRUE(mVstGui->WindowIsOpen());
  EXPECT_EQ(std::count(log.begin(), log.end(), "drag 27,9 L"), 1);
  EXPECT_EQ(mHost.CountCalls(audioMasterBeginEdit), mHost.CountCalls(audioMasterEndEdit));
  mProbes[0]->mPromptOnPress = true;
  mSystem->ScriptMenuChoice(2);
  mSystem->InjectMouse(mVstGui->GetWindow(), Mouse(ViewEvent::kMouseDown, 5, 5));
  mHost.Dispatch(effEditIdle);
  EXPECT_DOUBLE_EQ(mVstPlug->GetParam(0)->GetNormalized(), 1.0);
}

// Touch automation stays "touched" until the host hears the end of the gesture: however the editor goes under
// a held control, one end follows each begin, and the value stays where the drag left it.
TEST_F(VstEditor, AGestureHeldWhenTheEditorGoesEnds)
{
  enum How { kEditClose, kEffClose, kParentDestroyed };
  const char* const names[] = {"effEditClose", "effClose", "the host's window destroyed"};
  for (How how : {kEditClose, kEffClose, kParentDestroyed})
  {
    SCOPED_TRACE(names[how]);
    if (how != kEditClose) NewInstance(); // each case closes its instance; the first has the fixture's
    AttachEditor();
    auto parent = std::make_unique<window::HeadlessParent>(100, 50);
    ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, parent->Handle()), 1);
    mHost.Dispatch(effEditIdle);
    mHost.ClearCalls();
    PressAndDrag(mVstGui->GetWindow());
    ASSERT_EQ(mHost.CountCalls(audioMasterBeginEdit), 1);
    const float held = mHost.GetParameter(1);
    switch (how)
    {
      case kEditClose:
        EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
        ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, parent->Handle()), 1); // a reopen sends no second end
        mHost.Dispatch(effEditIdle);
        EXPECT_EQ(mHost.GetParameter(1), held);
        break;
      case kEffClose: break;
      case kParentDestroyed:
        parent.reset();
        mHost.Dispatch(effEditIdle);
        mHost.Dispatch(effEditIdle);
        EXPECT_EQ(mHost.GetParameter(1), held);
        break;
    }
    if (how != kEffClose)
    {
      EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), mHost.CountCalls(audioMasterBeginEdit));
    }
    mHost.Close();
    EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), mHost.CountCalls(audioMasterBeginEdit));
  }
}

// A host that hides its window (a window manager's close) tells the view nothing, and the release goes elsewhere:
// the gesture ends all the same once the pump sees the window hidden, and it asks only while a control is held.
TEST_F(VstEditor, AGestureHeldWhenTheHostHidesItsWindowEnds)
{
  AttachEditor();
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  auto* view = VstView();
  for (int i = 0; i < 3; ++i) mHost.Dispatch(effEditIdle);
  EXPECT_EQ(view->ShownQueries(), 0) << "asked with nothing held";
  mHost.ClearCalls();
  PressAndDrag(view);
  ASSERT_EQ(mHost.CountCalls(audioMasterBeginEdit), 1);
  const float held = mHost.GetParameter(1);
  // Held, it asks at most once every 50 ms, however often the host idles.
  const int first = view->ShownQueries();
  for (int i = 0; i < 5; ++i) mHost.Dispatch(effEditIdle);
  mSystem->Advance(0.049);
  mHost.Dispatch(effEditIdle);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(view->ShownQueries(), first);

  mParent.Show(false);
  IdleEvery(0.05, 3);
  EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 1);
  EXPECT_EQ(mHost.GetParameter(1), held);

  // Shown again, the editor takes a new drag, start to end, and with nothing held asks nothing more.
  mParent.Show(true);
  mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDown, 25, 5));
  mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDrag, 25, 20));
  mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseUp, 25, 20));
  mHost.Dispatch(effEditIdle);
  const int asked = view->ShownQueries();
  mSystem->Advance(0.1);
  mHost.Dispatch(effEditIdle);
  EXPECT_EQ(mHost.CountCalls(audioMasterBeginEdit), 2);
  EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 2);
  EXPECT_EQ(view->ShownQueries(), asked);
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
}

// A press whose release the window system sent elsewhere (a host that hid or re-parented its window mid-drag and
// showed it again before the pump looked, or stopped idling while it was hidden) ends all the same: at the next
// look, which finds the button up, or at the first move that reaches the view with no button held. With nothing
// held the button is never asked after.
TEST_F(VstEditor, AGestureWhoseReleaseWentElsewhereEnds)
{
  enum How { kLetGo, kLetGoWhileHiddenAndNotIdled, kMovedBackWithNoButton, kLetGoBeforeThePressWasRead };
  const char* const names[] = {"let go elsewhere", "let go while hidden, shown again before an idle",
                               "moved back with no button held", "let go before the press was read"};
  for (How how : {kLetGo, kLetGoWhileHiddenAndNotIdled, kMovedBackWithNoButton, kLetGoBeforeThePressWasRead})
  {
    SCOPED_TRACE(names[how]);
    // A clean start: a row that fails leaves nothing for the next.
    mHost.Close();
    NewInstance();
    AttachEditor();
    CallLog log;
    mProbes[1]->mLog = &log;
    ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
    auto* view = VstView();
    for (int i = 0; i < 3; ++i) mHost.Dispatch(effEditIdle);
    EXPECT_EQ(view->ButtonQueries(), 0) << "asked with nothing held";
    mHost.ClearCalls();
    if (how == kLetGoBeforeThePressWasRead)
    {
      mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDown, 25, 5));
      mSystem->ReleaseButtonElsewhere(ViewEvent::kLeft);
      mHost.Dispatch(effEditIdle);
    }
    else
      PressAndDrag(view);
    ASSERT_EQ(mHost.CountCalls(audioMasterBeginEdit), 1);
    const float held = mHost.GetParameter(1);
    switch (how)
    {
      case kLetGo: mSystem->ReleaseButtonElsewhere(ViewEvent::kLeft); break;
      case kLetGoWhileHiddenAndNotIdled:
        mParent.Show(false);
        mSystem->ReleaseButtonElsewhere(ViewEvent::kLeft);
        mParent.Show(true);
        break;
      // By the system's account the button is still down: only the move can tell it is not.
      case kMovedBackWithNoButton: mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseMove, 25, 20)); break;
      case kLetGoBeforeThePressWasRead: break;
    }
    mSystem->Advance(0.05);
    mHost.Dispatch(effEditIdle);
    EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 1);
    EXPECT_EQ(mHost.GetParameter(1), held);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("up", 0) == 0; }), 0)
      << "a release that never came reached the control";

    // A new drag, held across looks, begins and ends at its own release.
    mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDown, 25, 5));
    mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDrag, 25, 20));
    IdleEvery(0.05, 3);
    EXPECT_EQ(mHost.CountCalls(audioMasterBeginEdit), 2);
    EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 1) << "a new press was ended while held";
    mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseUp, 25, 20));
    mHost.Dispatch(effEditIdle);
    EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "drag 25,20 L"), 1);

    const int asked = view->ButtonQueries();
    mSystem->Advance(0.1);
    mHost.Dispatch(effEditIdle);
    EXPECT_EQ(view->ButtonQueries(), asked) << "asked with nothing held";
    EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
  }
}

// On a slow remote display each question about the window or the pointer is a round trip: a look that costs
// 80 ms must not come at every idle, or the host's GUI thread waits on the display for the whole drag; one
// look that stalls does not put off the next for more than a second. A release elsewhere still ends the gesture
// within a bounded number of idles, and a new press held across the looks that follow is not taken for another
// release elsewhere.
TEST_F(VstEditor, ASlowDisplayPaysForTheLookOnlyNowAndThen)
{
  AttachEditor();
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  auto* view = VstView();
  mHost.Dispatch(effEditIdle);
  mSystem->SetQuestionCost(0.04); // a look asks two questions: 80 ms
  mHost.ClearCalls();
  PressAndDrag(view);
  ASSERT_EQ(mHost.CountCalls(audioMasterBeginEdit), 1);
  // The host idles every 20 ms for 2 s of its own time; what the looks took comes on top.
  const double start = mSystem->Now();
  const int asked = view->ShownQueries();
  IdleEvery(0.02, 100);
  const int looks = view->ShownQueries() - asked;
  const double looking = 0.08 * looks, elapsed = mSystem->Now() - start;
  EXPECT_GE(looks, 2) << "the button was never looked at";
  EXPECT_LE(looking, 0.25 * elapsed) << looks << " looks took " << looking << " s of " << elapsed << " s";
  EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 0);

  // However long one look took (a stall), the next comes within a second of its end.
  mSystem->SetQuestionCost(0.5);
  const int stalled = view->ShownQueries();
  IdleEvery(0.02, 150);
  EXPECT_GE(view->ShownQueries() - stalled, 3) << "a slow look put off the next for more than a second";
  mSystem->SetQuestionCost(0.04);

  mSystem->ReleaseButtonElsewhere(ViewEvent::kLeft);
  int idles = 0;
  while (mHost.CountCalls(audioMasterEndEdit) == 0 && idles < 1000)
  {
    mSystem->Advance(0.02);
    mHost.Dispatch(effEditIdle);
    ++idles;
  }
  EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 1);
  EXPECT_LE(idles, 20) << "the gesture ended only after " << idles << " idles";

  // A new press, held across several looks, then let go over the view.
  PressAndDrag(view);
  const int before = view->ShownQueries();
  IdleEvery(0.02, 50);
  EXPECT_GE(view->ShownQueries() - before, 2);
  EXPECT_EQ(mHost.CountCalls(audioMasterBeginEdit), 2);
  EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 1) << "a held press was ended";
  mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseUp, 25, 1));
  mHost.Dispatch(effEditIdle);
  EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 2);

  // With nothing held, an idle asks nothing, however slow the display.
  const int idle = view->ShownQueries() + view->ButtonQueries();
  mSystem->Advance(1.0);
  mHost.Dispatch(effEditIdle);
  EXPECT_EQ(view->ShownQueries() + view->ButtonQueries(), idle);
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
}

// Hidden mid-drag and shown again with the button still held: the gesture ended when the pump saw the window
// hidden, so the drag and release that follow reach nothing: no release without a press, no drag without a begin.
TEST_F(VstEditor, ADragHiddenThenShownWithTheButtonStillHeldTakesNothingMore)
{
  AttachEditor();
  CallLog log;
  mProbes[1]->mLog = &log;
  ASSERT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
  auto* view = VstView();
  mHost.Dispatch(effEditIdle);
  mHost.ClearCalls();
  PressAndDrag(view);
  ASSERT_EQ(mHost.CountCalls(audioMasterBeginEdit), 1);
  const float held = mHost.GetParameter(1);
  mParent.Show(false);
  mSystem->Advance(0.05);
  mHost.Dispatch(effEditIdle);
  ASSERT_EQ(mHost.CountCalls(audioMasterEndEdit), 1);

  mParent.Show(true);
  log.clear();
  mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseDrag, 25, 30));
  mSystem->InjectMouse(view, Mouse(ViewEvent::kMouseUp, 25, 30));
  IdleEvery(0.05, 3);
  EXPECT_EQ(log, CallLog{});
  EXPECT_EQ(mHost.CountCalls(audioMasterBeginEdit), 1);
  EXPECT_EQ(mHost.CountCalls(audioMasterEndEdit), 1);
  EXPECT_EQ(mHost.GetParameter(1), held);
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
}

// A host may open the editor on one thread and idle it on another: whichever thread pumps owns the controls
// from its first event or paint on, so the opener's own parameter changes only flag them. The sanitizer passes
// see the race without that; the controls end on the parameters' last values either way.
TEST_F(VstEditor, TheThreadThatPumpsOwnsTheControlsWhateverThreadOpened)
{
  AttachEditor();
  std::atomic<bool> stop{false};
  std::atomic<int> idles{0};
  std::thread idler([&] {
    while (!stop)
    {
      mHost.Dispatch(effEditIdle);
      ++idles;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int round = 0; round < 20; ++round)
  {
    EXPECT_EQ(mHost.Dispatch(effEditOpen, 0, 0, mParent.Handle()), 1);
    // Changes go on until the other thread has pumped the new view a few times (10 s at most).
    const int until = idles + 3;
    for (int i = 0; i < 100000 && idles < until; ++i)
    {
      for (int p = 1; p < mVstPlug->NParams(); ++p) mHost.SetParameter(p, (float)((i * 7 + p * 13 + round) % 100) / 100.f);
      mHost.Dispatch(effSetProgram, 0, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (round + 1 < 20)
    {
      EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
    }
  }
  for (int p = 1; p < mVstPlug->NParams(); ++p) mHost.SetParameter(p, 0.25f * (float)p);
  stop = true;
  idler.join();
  mSystem->Advance(1.0); // one more tick hands the last changes over
  mHost.Dispatch(effEditIdle);
  for (int p = 1; p < mVstPlug->NParams(); ++p)
    EXPECT_DOUBLE_EQ(mProbes[(size_t)p]->mBinding.GetValue(0), mVstPlug->GetParam(p)->GetNormalized()) << p;
  EXPECT_EQ(mHost.Dispatch(effEditClose), 1);
}

} // namespace
