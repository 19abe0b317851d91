// The window system of a process with no display, and of the tests: views draw into an off-screen "screen",
// time runs on a clock that only Advance moves, and menus, message boxes, panels and URL openers answer what
// was scripted. Nothing is ever shown and nothing blocks unless a test's own chooser does.
//
// Tests (of this module and of any plug-in built on it) call UseHeadless() before they make a view or a message
// box, then drive the views through the calls below. Injected events wait in the view's queue until its next
// pump (the plug's effEditIdle, or IGraphics::OnHostIdle), as a window system's events do.
#pragma once

#include "IWindowSystem.h"
#include "PumpedView.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace window {

class HeadlessSystem;

// A stand-in for a host's window. While it lives, its Handle() is a parent that views and child windows
// accept; the pointer is only looked up, never followed.
class HeadlessParent
{
public:
  // `within`: the window it sits in (null: a top-level window), whose hiding or going hides it too.
  explicit HeadlessParent(int w = 0, int h = 0, void* within = nullptr);
  HeadlessParent(const HeadlessParent&) = delete;
  HeadlessParent& operator=(const HeadlessParent&) = delete;
  ~HeadlessParent();

  void* Handle() { return this; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Whether the handle names a live parent. Any thread.
  static bool IsLive(void* handle);
  // Hides or shows the window, as a host unmapping its window does; views in it, or in a window inside it, then
  // tell they are not shown. Any thread.
  void Show(bool shown) { mShown = shown; }
  // Whether the handle names a live parent that is shown, and every window it sits in is too. Any thread.
  static bool IsShown(void* handle);

private:
  int mWidth, mHeight;
  void* mWithin;
  std::atomic<bool> mShown{true};
};

class HeadlessView : public PumpedView
{
public:
  HeadlessView(HeadlessSystem& system, void* parent, int w, int h, const std::string& className,
               ViewClient* pClient);
  // Writes the last presented picture to the capture file when ORVANNE_HEADLESS_CAPTURE names one.
  ~HeadlessView() override;

  bool Present(const raster::Bitmap& picture, const Rect& r) override;
  bool IsButtonDown(int button) const override;
  // As the view's events tell, unless ReleaseButtonElsewhere said otherwise since. Counted by ButtonQueries.
  bool IsButtonHeld(int button) override;
  bool OpenTextField(const Rect& r, const std::string& text) override;
  void CloseTextField() override;
  void Resize(int w, int h) override;
  // Gone once the parent it was made in is destroyed, as a window goes with its parent's.
  bool IsGone() const override { return mParent && !HeadlessParent::IsLive(mParent); }
  // Counts the questions, which a real window system answers with round trips.
  bool IsShown() override;
  int ShownQueries() const { return mShownQueries; }
  int ButtonQueries() const { return mButtonQueries; }
  void* NativeHandle() override { return nullptr; }

  // What a screen shows: every presented rectangle copied from the picture (opaque black before any).
  const raster::Bitmap& Screen() const { return mScreen; }
  int PresentCount() const { return mPresentCount; }
  const std::vector<Rect>& PresentedRects() const { return mPresented; }
  void* Parent() const { return mParent; }
  const std::string& ClassName() const { return mClassName; }

  // The text field: whether one is open, where, and what it holds.
  bool TextFieldOpen() const { return mFieldOpen; }
  const Rect& TextFieldRect() const { return mFieldRect; }
  const std::string& TextFieldText() const { return mFieldText; }
  // Replaces the field's text, as typing over the selection does.
  void TypeText(const std::string& text) { mFieldText = text; }
  // Ends the editing with a movement (window::TextMovement); kMovementCancel is Escape. The field closes and
  // the client hears of it.
  void EndTextField(int movement) override;

  void Enqueue(const ViewEvent& event);

protected:
  void DispatchEvents() override;
  int RunMenu(const std::vector<MenuItem>& items) override;

private:
  friend class HeadlessSystem; // lets a button go elsewhere
  HeadlessSystem& mSystem;
  void* mParent;
  std::string mClassName;
  raster::MemoryBitmap mScreen;
  int mPresentCount = 0;
  std::vector<Rect> mPresented;
  std::mutex mQueueLock;
  std::deque<ViewEvent> mQueue;
  unsigned mButtons = 0;           // bit n: button n held, as the view's events told
  std::atomic<unsigned> mLetGo{0}; // bit n: button n let go elsewhere since its last press was injected
  bool mFieldOpen = false;
  Rect mFieldRect;
  std::string mFieldText;
  int mShownQueries = 0;
  int mButtonQueries = 0;
};

class HeadlessSystem : public IWindowSystem
{
public:
  struct Alert
  {
    std::string header, message, iconPath;
    unsigned type = 0;
    std::string defaultTitle, alternateTitle, otherTitle;
  };
  using MenuChooser = std::function<int(const std::vector<MenuItem>& items)>;

  // Events into an open view, in editor coordinates; dispatched at the view's next pump. `view` is what
  // IGraphics::GetWindow answers. Any thread.
  void InjectMouse(void* view, const ViewEvent& event);
  void InjectKey(void* view, const ViewEvent& event);
  // The user lets go of the button away from every view (the server sent the release elsewhere): each view says
  // it is up when asked, and none hears a release. Any thread.
  void ReleaseButtonElsewhere(int button);

  // The answer of the next menu's Show (0 dismisses); answers queue up in order. Unscripted menus answer 0.
  void ScriptMenuChoice(int tag);
  // Every following menu asks the chooser (on the menu's thread; it may block, and may Advance the clock).
  // An empty chooser goes back to the scripted answers.
  void ScriptMenuChooser(MenuChooser chooser);
  // The response of the next message box (kDefaultButton, kAlternateButton, kOtherButton, kClosed), which the
  // editor maps through its button table. Unscripted boxes get kNoAnswer, as with no display.
  void ScriptAlertAnswer(int response);
  // The answer of the next URL opener (unscripted: false, as with no opener installed).
  void ScriptUrlAnswer(bool opened);
  // The answer of the next file panel: the path chosen, or empty to cancel (unscripted: cancelled).
  void ScriptPanelAnswer(const std::string& path);
  // Whether the system refuses to hide the cursor from now on.
  void RefuseCursorHide(bool refuse);
  // Each question a view asks of its window or the pointer (IsShown, IsButtonHeld) moves the clock on by this
  // much, as a round trip to a slow remote display takes time; no tick fires on the way. Reset sets it to 0.
  void SetQuestionCost(double seconds);
  void SetCursorLocation(int x, int y);

  // What was asked, in order.
  std::vector<Alert> Alerts();
  std::vector<std::vector<MenuItem>> Menus();
  std::vector<std::string> Urls();
  std::vector<std::string> PanelTitles();
  bool CursorHidden();

  // Moves the clock on and fires, in order, every tick of every open view that falls due on the way. Any
  // thread that may run the views' ticks (the test's, or a chooser inside a menu).
  void Advance(double seconds);

  // The open views, newest last.
  std::vector<HeadlessView*> Views();
  // The frame of the newest child window still open; empty when none is.
  Rect LastChildFrame();

  // Runs the watcher on the calling thread each time a view or a child window is made or destroyed, where a
  // real window system would talk to its server; tests look from there at what the caller holds. Null stops
  // it; Reset does not.
  void WatchWindowWork(std::function<void()> watcher);

  // Forgets every script, record and the cursor state (not the views or the clock).
  void Reset();

  // IWindowSystem
  double Now() override;
  bool IsViewParent(void* parent) override;
  std::unique_ptr<IPlatformView> CreateView(void* parent, int w, int h, const std::string& className,
                                            ViewClient* pClient) override;
  bool WindowSize(void* hostWindow, int& w, int& h) override;
  std::unique_ptr<IChildWindow> CreateChildWindow(void* hostWindow, const Rect& frame,
                                                  const std::string& className) override;
  int MessageBox(const AlertRequest& request) override;
  bool FilePanel(bool save, const std::string& title, std::string& path) override;
  bool OpenURL(const std::string& url) override;
  bool HideCursor(IPlatformView* pView) override;
  bool ShowCursor(IPlatformView* pView) override;
  void MoveCursor(int x, int y) override;
  bool CursorLocation(int& x, int& y) override;

private:
  friend class HeadlessView;
  friend class HeadlessChildWindow;
  int NextMenuAnswer(const std::vector<MenuItem>& items);
  void Register(HeadlessView* v);
  void Unregister(HeadlessView* v);
  void NoteWindowWork();
  void AnswerQuestion();

  std::mutex mLock;
  double mNow = 0;
  std::vector<HeadlessView*> mViews;
  std::vector<std::pair<void*, Rect>> mChildren;
  std::deque<int> mMenuAnswers;
  MenuChooser mChooser;
  std::function<void()> mWatcher;
  std::deque<int> mAlertAnswers;
  std::deque<bool> mUrlAnswers;
  std::deque<std::string> mPanelAnswers;
  std::vector<Alert> mAlerts;
  std::vector<std::vector<MenuItem>> mMenus;
  std::vector<std::string> mUrls;
  std::vector<std::string> mPanelTitles;
  bool mRefuseHide = false;
  double mQuestionCost = 0;
  bool mCursorHidden = false;
  int mCursorX = 0, mCursorY = 0;
};

// Chooses the headless back end for this module from now on, and answers it. Tests call it first.
HeadlessSystem& UseHeadless();

} // namespace window
