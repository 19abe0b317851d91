/*
 * Simulates the desktop window system for tests. HeadlessParent objects stand in for host windows
 * and register their addresses in a process-wide set, so handles can be checked before they are
 * read. HeadlessView copies each presented picture into a screen bitmap and queues injected input
 * for DispatchEvents. HeadlessSystem keeps scripted answers for menus, alerts, URLs and file
 * panels, a record of each request, and a virtual clock that Advance moves while running due view
 * ticks in time order. mLock guards the system's lists and clock; each view guards its own queue.
 */
#include "HeadlessSystem.h"

#include "PngEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace window {

namespace {

std::mutex& ParentLock()
{
  static std::mutex lock;
  return lock;
}
std::set<void*>& LiveParents()
{
  static std::set<void*> parents;
  return parents;
}

void CopyRect(const raster::Bitmap& from, raster::Bitmap& to, const Rect& r)
{
  // Clips to the area common to both bitmaps, so a rectangle partly outside either copies only the
  // overlap and one wholly outside copies nothing.
  const Rect clip = r.Intersect(Rect{0, 0, std::min(from.Width(), to.Width()), std::min(from.Height(), to.Height())});
  if (clip.Empty()) return;
  for (int y = clip.T; y < clip.B; ++y)
    std::memcpy(to.Row(y) + clip.L, from.Row(y) + clip.L, sizeof(raster::Pixel) * (size_t)(clip.R - clip.L));
}

void FillOpaqueBlack(raster::Bitmap& bm)
{
  // Every pixel is reset, so any area never presented afterwards stays black in a capture.
  for (int y = 0; y < bm.Height(); ++y)
    std::fill(bm.Row(y), bm.Row(y) + bm.Width(), raster::MakePixel(255, 0, 0, 0));
}

} // namespace

// ---- HeadlessParent ----

HeadlessParent::HeadlessParent(int w, int h, void* within) : mWidth(w), mHeight(h), mWithin(within)
{
  // Registering the address lets IsLive and WindowSize reject destroyed or foreign handles without
  // reading through them.
  std::lock_guard<std::mutex> guard(ParentLock());
  LiveParents().insert(this);
}

HeadlessParent::~HeadlessParent()
{
  std::lock_guard<std::mutex> guard(ParentLock());
  LiveParents().erase(this);
}

bool HeadlessParent::IsLive(void* handle)
{
  std::lock_guard<std::mutex> guard(ParentLock());
  return LiveParents().count(handle) != 0;
}

bool HeadlessParent::IsShown(void* handle)
{
  // The lock is held for the whole walk; since destructors take it too, no window in the chain can
  // unregister midway.
  std::lock_guard<std::mutex> guard(ParentLock());
  // As on X, a window is seen only while it and every window it sits in are there and shown.
  for (void* h = handle; h; h = static_cast<HeadlessParent*>(h)->mWithin)
    if (LiveParents().count(h) == 0 || !static_cast<HeadlessParent*>(h)->mShown) return false;
  return true;
}

// ---- HeadlessView ----

HeadlessView::HeadlessView(HeadlessSystem& system, void* parent, int w, int h, const std::string& className,
                           ViewClient* pClient)
    : PumpedView(pClient, w, h, [&system] { return system.Now(); }), mSystem(system), mParent(parent),
      mClassName(className), mScreen(w, h)
{
  // Only Present writes the screen afterwards, so a capture shows black wherever nothing was
  // drawn.
  FillOpaqueBlack(mScreen);
  mSystem.Register(this);
}

HeadlessView::~HeadlessView()
{
  mSystem.Unregister(this);
  // A picture is written only when the variable is set, not empty, and at least one Present
  // happened; a failed write is reported on stderr, nothing more.
  const char* capture = std::getenv("ORVANNE_HEADLESS_CAPTURE");
  if (capture && *capture && mPresentCount > 0 && !raster::WritePng(mScreen, capture, true))
    std::fprintf(stderr, "orvanne: could not write the editor's picture to %s\n", capture);
}

bool HeadlessView::Present(const raster::Bitmap& picture, const Rect& r)
{
  // Every call counts and is logged with its rectangle, even when clipping leaves nothing to copy.
  CopyRect(picture, mScreen, r);
  ++mPresentCount;
  mPresented.push_back(r);
  return true;
}

bool HeadlessView::IsShown()
{
  ++mShownQueries;
  // Each query advances the virtual clock by the question cost, so a test can see how many queries
  // a loop made and how much time they took.
  mSystem.AnswerQuestion();
  // A view without a parent always counts as shown.
  return !mParent || HeadlessParent::IsShown(mParent);
}

bool HeadlessView::IsButtonDown(int button) const
{
  // Buttons 1 to 31 map to bits of the mask; 0, negatives and 32 or more are never down.
  return button > 0 && button < 32 && (mButtons & (1u << button)) != 0;
}

bool HeadlessView::IsButtonHeld(int button)
{
  ++mButtonQueries;
  mSystem.AnswerQuestion();
  // Held means down in the view's dispatched state and not flagged as released elsewhere since its
  // last queued press.
  return IsButtonDown(button) && (mLetGo & (1u << button)) == 0;
}

bool HeadlessView::OpenTextField(const Rect& r, const std::string& text)
{
  mFieldOpen = true;
  mFieldRect = r;
  mFieldText = text;
  return true;
}

void HeadlessView::CloseTextField()
{
  mFieldOpen = false;
  mFieldText.clear();
}

void HeadlessView::EndTextField(int movement)
{
  // Ending a field that is not open does nothing.
  if (!mFieldOpen) return;
  // The client gets a copy, so the text stays intact if its handler calls CloseTextField, which
  // clears mFieldText.
  const std::string text = mFieldText;
  mClient->OnTextFieldEnd(text, movement);
}

void HeadlessView::Resize(int w, int h)
{
  // The screen follows the new size and is refilled black, so a later capture holds only what was
  // presented after the resize.
  PumpedView::Resize(w, h);
  mScreen.Resize(w, h);
  FillOpaqueBlack(mScreen);
}

void HeadlessView::Enqueue(const ViewEvent& event)
{
  // As a server's state, the button is down from when the press happens, not from when the view reads it.
  if (event.kind == ViewEvent::kMouseDown && event.button > 0 && event.button < 32)
    mLetGo.fetch_and(~(1u << event.button));
  // mLetGo is atomic and already updated; only the queue itself needs mQueueLock, so any thread
  // may enqueue.
  std::lock_guard<std::mutex> guard(mQueueLock);
  mQueue.push_back(event);
}

void HeadlessView::DispatchEvents()
{
  for (;;)
  {
    // One event is popped at a time and the lock is dropped before dispatch, so events the handler
    // enqueues are dispatched in this same call.
    ViewEvent e;
    {
      std::lock_guard<std::mutex> guard(mQueueLock);
      if (mQueue.empty()) return;
      e = mQueue.front();
      mQueue.pop_front();
    }
    if (e.button > 0 && e.button < 32)
    {
      // mButtons changes as events are dispatched, while mLetGo changes when they are queued.
      if (e.kind == ViewEvent::kMouseDown) mButtons |= 1u << e.button;
      if (e.kind == ViewEvent::kMouseUp) mButtons &= ~(1u << e.button);
    }
    mClient->OnViewEvent(e);
  }
}

int HeadlessView::RunMenu(const std::vector<MenuItem>& items)
{
  // A menu grabs the pointer: the release of a button held when it opened goes to the menu, not the view.
  mButtons = 0;
  return mSystem.NextMenuAnswer(items);
}

// ---- Child windows ----

class HeadlessChildWindow : public IChildWindow
{
public:
  HeadlessChildWindow(HeadlessSystem& system, void* hostWindow, const Rect& frame)
      : mSystem(system), mFrame(frame), mInside(frame.R - frame.L, frame.B - frame.T, hostWindow)
  {
    // The watcher is notified before mLock is taken, because NoteWindowWork takes that
    // non-recursive mutex itself.
    mSystem.NoteWindowWork();
    std::lock_guard<std::mutex> guard(mSystem.mLock);
    // The frame is recorded so LastChildFrame can report the newest window's.
    mSystem.mChildren.emplace_back(this, frame);
  }
  ~HeadlessChildWindow() override
  {
    mSystem.NoteWindowWork();
    std::lock_guard<std::mutex> guard(mSystem.mLock);
    auto& c = mSystem.mChildren;
    c.erase(std::remove_if(c.begin(), c.end(), [this](const auto& e) { return e.first == this; }), c.end());
  }
  void* ViewParent() override { return mInside.Handle(); }
  void Raise() override {}
  Rect Frame() const override { return mFrame; }

private:
  HeadlessSystem& mSystem;
  Rect mFrame;
  // A parent of its own inside the host window, sized to the frame, so views placed in it are
  // shown only while the host window is.
  HeadlessParent mInside;
};

// ---- HeadlessSystem ----

void HeadlessSystem::Register(HeadlessView* v)
{
  NoteWindowWork();
  std::lock_guard<std::mutex> guard(mLock);
  mViews.push_back(v);
}

void HeadlessSystem::Unregister(HeadlessView* v)
{
  NoteWindowWork();
  std::lock_guard<std::mutex> guard(mLock);
  mViews.erase(std::remove(mViews.begin(), mViews.end(), v), mViews.end());
}

void HeadlessSystem::WatchWindowWork(std::function<void()> watcher)
{
  std::lock_guard<std::mutex> guard(mLock);
  mWatcher = std::move(watcher);
}

void HeadlessSystem::NoteWindowWork()
{
  // The watcher is copied under the lock and called after releasing it, so it may call back into
  // the system without deadlock.
  std::function<void()> watcher;
  {
    std::lock_guard<std::mutex> guard(mLock);
    watcher = mWatcher;
  }
  if (watcher) watcher();
}

void HeadlessSystem::InjectMouse(void* view, const ViewEvent& event)
{
  std::lock_guard<std::mutex> guard(mLock);
  // Only a still-registered view receives the event, so a stale handle is ignored; the view's
  // queue lock is taken while mLock is held.
  for (HeadlessView* v : mViews)
    if (v == view) v->Enqueue(event);
}

void HeadlessSystem::ReleaseButtonElsewhere(int button)
{
  if (button <= 0 || button >= 32) return;
  std::lock_guard<std::mutex> guard(mLock);
  // The release is flagged on every registered view; each flag stays until the next press is
  // queued on that view.
  for (HeadlessView* v : mViews) v->mLetGo.fetch_or(1u << button);
}

void HeadlessSystem::InjectKey(void* view, const ViewEvent& event)
{
  // Keys reuse the mouse path with the kind forced to key down.
  ViewEvent e = event;
  e.kind = ViewEvent::kKeyDown;
  InjectMouse(view, e);
}

void HeadlessSystem::ScriptMenuChoice(int tag)
{
  std::lock_guard<std::mutex> guard(mLock);
  mMenuAnswers.push_back(tag);
}

void HeadlessSystem::ScriptMenuChooser(MenuChooser chooser)
{
  std::lock_guard<std::mutex> guard(mLock);
  mChooser = std::move(chooser);
}

void HeadlessSystem::ScriptAlertAnswer(int response)
{
  std::lock_guard<std::mutex> guard(mLock);
  mAlertAnswers.push_back(response);
}

void HeadlessSystem::ScriptUrlAnswer(bool opened)
{
  std::lock_guard<std::mutex> guard(mLock);
  mUrlAnswers.push_back(opened);
}

void HeadlessSystem::ScriptPanelAnswer(const std::string& path)
{
  std::lock_guard<std::mutex> guard(mLock);
  mPanelAnswers.push_back(path);
}

void HeadlessSystem::SetQuestionCost(double seconds)
{
  std::lock_guard<std::mutex> guard(mLock);
  mQuestionCost = seconds;
}

void HeadlessSystem::AnswerQuestion()
{
  std::lock_guard<std::mutex> guard(mLock);
  // Outside Advance, only these queries move the clock.
  mNow += mQuestionCost;
}

void HeadlessSystem::RefuseCursorHide(bool refuse)
{
  std::lock_guard<std::mutex> guard(mLock);
  mRefuseHide = refuse;
}

void HeadlessSystem::SetCursorLocation(int x, int y)
{
  std::lock_guard<std::mutex> guard(mLock);
  mCursorX = x;
  mCursorY = y;
}

std::vector<HeadlessSystem::Alert> HeadlessSystem::Alerts()
{
  std::lock_guard<std::mutex> guard(mLock);
  return mAlerts;
}

std::vector<std::vector<MenuItem>> HeadlessSystem::Menus()
{
  std::lock_guard<std::mutex> guard(mLock);
  return mMenus;
}

std::vector<std::string> HeadlessSystem::Urls()
{
  std::lock_guard<std::mutex> guard(mLock);
  return mUrls;
}

std::vector<std::string> HeadlessSystem::PanelTitles()
{
  std::lock_guard<std::mutex> guard(mLock);
  return mPanelTitles;
}

bool HeadlessSystem::CursorHidden()
{
  std::lock_guard<std::mutex> guard(mLock);
  return mCursorHidden;
}

void HeadlessSystem::Advance(double seconds)
{
  double target;
  {
    std::lock_guard<std::mutex> guard(mLock);
    // A zero or negative step still runs ticks that are already due, without moving the clock
    // further.
    target = mNow + (seconds > 0 ? seconds : 0);
  }
  for (;;)
  {
    // The view whose tick falls due first, so ticks of several views interleave as time passes.
    HeadlessView* next = nullptr;
    {
      std::lock_guard<std::mutex> guard(mLock);
      // Picks the running view with the earliest tick no later than target, with 1e-9 of slack for
      // rounding; on a tie the first registered view wins.
      for (HeadlessView* v : mViews)
        if (v->TimerRunning() && v->NextTick() <= target + 1e-9 && (!next || v->NextTick() < next->NextTick()))
          next = v;
      // The clock only moves forward to the tick's time, so Now() inside the tick reads its due
      // time. From 0 with ticks due at 0.10 and 0.15, Advance(0.2) runs the 0.10 one, then the
      // 0.15 one, then any tick rescheduled to 0.2 or earlier.
      if (next && next->NextTick() > mNow) mNow = next->NextTick();
    }
    if (!next) break;
    const double due = next->NextTick();
    // The tick runs outside mLock, because the view reads the clock through Now, which takes that
    // lock.
    next->PollTick();
    if (next->NextTick() <= due) break; // a tick that did not run (re-entered): leave it for later
  }
  std::lock_guard<std::mutex> guard(mLock);
  // The clock ends exactly at target, even when the last tick ran earlier or the loop stopped
  // early.
  mNow = target;
}

std::vector<HeadlessView*> HeadlessSystem::Views()
{
  std::lock_guard<std::mutex> guard(mLock);
  return mViews;
}

Rect HeadlessSystem::LastChildFrame()
{
  std::lock_guard<std::mutex> guard(mLock);
  // An empty Rect when no child window exists.
  return mChildren.empty() ? Rect{} : mChildren.back().second;
}

void HeadlessSystem::Reset()
{
  std::lock_guard<std::mutex> guard(mLock);
  // Scripts, records and cursor state are cleared; views, child windows, the watcher and the clock
  // are kept.
  mMenuAnswers.clear();
  mChooser = nullptr;
  mAlertAnswers.clear();
  mUrlAnswers.clear();
  mPanelAnswers.clear();
  mAlerts.clear();
  mMenus.clear();
  mUrls.clear();
  mPanelTitles.clear();
  mRefuseHide = false;
  mQuestionCost = 0;
  mCursorHidden = false;
  mCursorX = mCursorY = 0;
}

int HeadlessSystem::NextMenuAnswer(const std::vector<MenuItem>& items)
{
  MenuChooser chooser;
  {
    std::lock_guard<std::mutex> guard(mLock);
    mMenus.push_back(items);
    // With a chooser set, queued tags are left untouched and the chooser answers outside the lock,
    // so it may call back into the system; without either, the answer is 0.
    chooser = mChooser;
    if (!chooser)
    {
      if (mMenuAnswers.empty()) return 0;
      const int tag = mMenuAnswers.front();
      mMenuAnswers.pop_front();
      return tag;
    }
  }
  return chooser(items);
}

double HeadlessSystem::Now()
{
  std::lock_guard<std::mutex> guard(mLock);
  return mNow;
}

bool HeadlessSystem::IsViewParent(void* parent)
{
  return HeadlessParent::IsLive(parent);
}

std::unique_ptr<IPlatformView> HeadlessSystem::CreateView(void* parent, int w, int h, const std::string& className,
                                                          ViewClient* pClient)
{
  // A null parent gives a view that always counts as shown; an unknown non-null handle gives no
  // view.
  if (parent && !IsViewParent(parent)) return nullptr;
  return std::make_unique<HeadlessView>(*this, parent, w, h, className, pClient);
}

bool HeadlessSystem::WindowSize(void* hostWindow, int& w, int& h)
{
  // The handle is checked against the live set before the cast, so a stale or foreign pointer
  // answers false without being read.
  if (!HeadlessParent::IsLive(hostWindow)) return false;
  auto* p = static_cast<HeadlessParent*>(hostWindow);
  w = p->Width();
  h = p->Height();
  return true;
}

std::unique_ptr<IChildWindow> HeadlessSystem::CreateChildWindow(void* hostWindow, const Rect& frame,
                                                                const std::string&)
{
  if (!HeadlessParent::IsLive(hostWindow)) return nullptr;
  return std::make_unique<HeadlessChildWindow>(*this, hostWindow, frame);
}

int HeadlessSystem::MessageBox(const AlertRequest& r)
{
  std::lock_guard<std::mutex> guard(mLock);
  // Every alert is recorded, and kNoAnswer is returned when no response is scripted.
  mAlerts.push_back(Alert{r.header, r.message, r.iconPath, r.type, r.defaultTitle, r.alternateTitle, r.otherTitle});
  if (mAlertAnswers.empty()) return kNoAnswer;
  const int response = mAlertAnswers.front();
  mAlertAnswers.pop_front();
  return response;
}

bool HeadlessSystem::FilePanel(bool, const std::string& title, std::string& path)
{
  std::lock_guard<std::mutex> guard(mLock);
  mPanelTitles.push_back(title);
  if (mPanelAnswers.empty()) return false;
  const std::string answer = mPanelAnswers.front();
  mPanelAnswers.pop_front();
  // A scripted empty path answers false like an empty queue, but it is used up as an answer.
  if (answer.empty()) return false;
  path = answer;
  return true;
}

bool HeadlessSystem::OpenURL(const std::string& url)
{
  std::lock_guard<std::mutex> guard(mLock);
  // Every URL is recorded; with no scripted answer it counts as not opened.
  mUrls.push_back(url);
  if (mUrlAnswers.empty()) return false;
  const bool opened = mUrlAnswers.front();
  mUrlAnswers.pop_front();
  return opened;
}

bool HeadlessSystem::HideCursor(IPlatformView*)
{
  std::lock_guard<std::mutex> guard(mLock);
  // A refused hide leaves mCursorHidden as it was.
  if (mRefuseHide) return false;
  mCursorHidden = true;
  return true;
}

bool HeadlessSystem::ShowCursor(IPlatformView*)
{
  std::lock_guard<std::mutex> guard(mLock);
  mCursorHidden = false;
  return true;
}

void HeadlessSystem::MoveCursor(int x, int y)
{
  SetCursorLocation(x, y);
}

bool HeadlessSystem::CursorLocation(int& x, int& y)
{
  std::lock_guard<std::mutex> guard(mLock);
  x = mCursorX;
  y = mCursorY;
  // Always succeeds, answering the last SetCursorLocation or MoveCursor position, or 0, 0 after
  // Reset.
  return true;
}

} // namespace window
