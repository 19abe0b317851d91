#include "XlibView.h"

#include "ChildProcess.h"
#include "TextRenderer.h"

#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace window {

namespace {

constexpr long kViewEvents =
  ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask | FocusChangeMask;
constexpr unsigned kAnyButtonMask = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

ViewMods ModsOf(unsigned state)
{
  ViewMods m;
  m.shift = (state & ShiftMask) != 0;
  m.control = (state & ControlMask) != 0;
  m.alt = (state & Mod1Mask) != 0;
  m.command = (state & Mod4Mask) != 0;
  return m;
}

void SetClassName(Display* d, Window w, const std::string& name)
{
  XClassHint hint;
  hint.res_name = const_cast<char*>(name.c_str());
  hint.res_class = const_cast<char*>(name.c_str());
  XSetClassHint(d, w, &hint);
  XStoreName(d, w, name.c_str());
}

// Whether the server has the button held now (a synthetic press leaves it up). XQueryPointer answers False when
// the pointer is on another screen, and fills in the buttons all the same.
bool ButtonHeld(Display* d, Window root, unsigned button)
{
  Window rootRet, childRet;
  int rx, ry, wx, wy;
  unsigned mask = 0;
  if (button < 1 || button > 5) return false;
  XQueryPointer(d, root, &rootRet, &childRet, &rx, &ry, &wx, &wy, &mask);
  return (mask & (Button1Mask << (button - 1))) != 0;
}

// Waits until the connection has input or the time has passed.
void WaitForInput(Display* d, double seconds)
{
  pollfd p{ConnectionNumber(d), POLLIN, 0};
  poll(&p, 1, std::max(1, (int)(seconds * 1000.0)));
}

} // namespace

double SteadySeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

XlibView::XlibView(std::unique_ptr<XlibConnection> c, ViewClient* pClient, int w, int h,
                   std::function<double()> clock)
    : PumpedView(pClient, w, h, std::move(clock)), mConnection(std::move(c))
{
}

std::unique_ptr<XlibView> XlibView::Create(Window parent, int w, int h, const std::string& className,
                                           ViewClient* pClient, std::function<double()> clock)
{
  std::unique_ptr<XlibConnection> c = XlibConnection::Open();
  if (!c || w <= 0 || h <= 0) return nullptr;
  Display* d = c->Get();
  std::unique_ptr<XlibView> v(new XlibView(std::move(c), pClient, w, h, std::move(clock)));
  if (!FindTrueColorVisual(d, v->mVisual)) return nullptr;
  const Window root = RootWindow(d, v->mVisual.screen);
  v->mColormap = XCreateColormap(d, root, v->mVisual.visual, AllocNone);
  XSetWindowAttributes a{};
  a.colormap = v->mColormap;
  a.border_pixel = 0;
  a.background_pixmap = None;
  a.event_mask = kViewEvents;
  v->mHasParent = parent != 0;
  v->mWindow = XCreateWindow(d, parent ? parent : root, 0, 0, (unsigned)w, (unsigned)h, 0, v->mVisual.depth,
                             InputOutput, v->mVisual.visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask,
                             &a);
  SetClassName(d, v->mWindow, className);
  if (parent) XMapWindow(d, v->mWindow);
  v->mGC = XCreateGC(d, v->mWindow, 0, nullptr);
  if (v->mConnection->SyncFailed())
  {
    v->mGone = true; // the parent was no window (or went): there is nothing to destroy
    return nullptr;
  }
  v->mImage = std::make_unique<XlibImage>(d, v->mVisual, w, h);
  if (!v->mImage->Valid()) return nullptr;
  return v;
}

XlibView::~XlibView()
{
  Display* d = mConnection->Get();
  mImage.reset();
  if (mGC) XFreeGC(d, mGC);
  // A window destroyed with its parent is gone already; the server frees the rest with the connection.
  if (mWindow && !mGone) XDestroyWindow(d, mWindow);
  if (mColormap) XFreeColormap(d, mColormap);
}

bool XlibView::Present(const raster::Bitmap& picture, const Rect& r)
{
  if (mGone || !mImage) return false;
  mImage->Put(mWindow, mGC, picture, r);
  XFlush(mConnection->Get());
  return true;
}

bool XlibView::IsShown()
{
  if (mGone) return false;
  if (!mHasParent) return true;
  XWindowAttributes attrs;
  return XGetWindowAttributes(mConnection->Get(), mWindow, &attrs) && attrs.map_state == IsViewable;
}

bool XlibView::IsButtonDown(int button) const
{
  return button > 0 && button < 32 && (mButtons & (1u << button)) != 0;
}

bool XlibView::IsButtonHeld(int button)
{
  if (mGone || !IsButtonDown(button)) return false;
  if (mSentPresses & (1u << button)) return true;
  Display* d = mConnection->Get();
  if (ButtonHeld(d, RootWindow(d, mVisual.screen), (unsigned)button)) return true;
  // The reply comes after every event the server sent before it: a release of ours may be queued already, and
  // the next pump gives it to the control as a real release.
  struct Match
  {
    Window window;
    unsigned button;
    bool found;
  } match{mWindow, (unsigned)button, false};
  XEvent e;
  XCheckIfEvent(
    d, &e,
    [](Display*, XEvent* ev, XPointer arg) -> Bool {
      auto* m = reinterpret_cast<Match*>(arg);
      if (ev->type == ButtonRelease && ev->xbutton.window == m->window && ev->xbutton.button == m->button)
        m->found = true;
      return False; // only looked at: it stays in the queue, in order
    },
    reinterpret_cast<XPointer>(&match));
  return match.found;
}

void XlibView::Resize(int w, int h)
{
  PumpedView::Resize(w, h);
  if (mGone || w <= 0 || h <= 0) return;
  XResizeWindow(mConnection->Get(), mWindow, (unsigned)w, (unsigned)h);
  mImage = std::make_unique<XlibImage>(mConnection->Get(), mVisual, w, h);
}

void XlibView::DispatchEvents()
{
  ChildProcess::ReapFinished(); // a URL opener still running when it was asked for ends some time later
  Display* d = mConnection->Get();
  while (!mGone && XPending(d) > 0)
  {
    XEvent e;
    XNextEvent(d, &e);
    Handle(e);
  }
}

void XlibView::Handle(const XEvent& e)
{
  if (e.xany.window != mWindow) return;
  switch (e.type)
  {
    case Expose:
      Invalidate(Rect{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height});
      break;
    case DestroyNotify: mGone = true; break;
    case ButtonPress: PressOrRelease(e.xbutton, true); break;
    case ButtonRelease: PressOrRelease(e.xbutton, false); break;
    case MotionNotify:
    {
      // On another screen the pointer has no place on this one: X reports it at the view's corner, and a drag
      // would leap there. A program that sends motion may leave the flag unset.
      if (!e.xmotion.same_screen && !e.xmotion.send_event) break;
      const unsigned held = e.xmotion.state & kAnyButtonMask;
      ViewEvent v;
      if (held & Button1Mask)
        v.kind = ViewEvent::kMouseDrag;
      else if (!held && !e.xmotion.send_event && (mButtons & mSentPresses))
        break; // a press another program sent is held by its account, which the server's state does not show
      else if (!held)
        v.kind = ViewEvent::kMouseMove;
      else
        break; // a drag with another button: the editor has no use for it
      v.x = e.xmotion.x;
      v.y = e.xmotion.y;
      v.mods = ModsOf(e.xmotion.state);
      mClient->OnViewEvent(v);
      break;
    }
    default: break;
  }
}

void XlibView::PressOrRelease(const XButtonEvent& b, bool press)
{
  ViewEvent v;
  v.x = b.x;
  v.y = b.y;
  v.mods = ModsOf(b.state);
  if (b.button == Button4 || b.button == Button5)
  {
    if (!press) return;
    v.kind = ViewEvent::kWheel;
    v.wheelDeltaY = b.button == Button4 ? 1.0 : -1.0;
    mClient->OnViewEvent(v);
    return;
  }
  if (b.button < 32)
  {
    const unsigned bit = 1u << b.button;
    mButtons = press ? mButtons | bit : mButtons & ~bit;
    if (press) mSentPresses = b.send_event ? mSentPresses | bit : mSentPresses & ~bit;
  }
  if (b.button != Button1 && b.button != Button3) return;
  v.button = b.button == Button1 ? ViewEvent::kLeft : ViewEvent::kRight;
  if (press)
  {
    // X counts no clicks: the same button again within 400 ms and 4 pixels makes the next click of a series.
    const bool series = b.button == mLastButton && b.time - mLastPressTime <= 400 && std::abs(b.x - mLastX) <= 4 &&
                        std::abs(b.y - mLastY) <= 4;
    mClicks = series ? mClicks + 1 : 1;
    mLastButton = b.button;
    mLastPressTime = b.time;
    mLastX = b.x;
    mLastY = b.y;
    v.kind = ViewEvent::kMouseDown;
    v.clickCount = mClicks;
  }
  else
    v.kind = ViewEvent::kMouseUp;
  mClient->OnViewEvent(v);
}

// ---- Popup menus ----

namespace {

constexpr int kItemHeight = 20;
constexpr int kCheckColumn = 20;
constexpr int kTextSize = 13;

struct MenuLayout
{
  int width = 0, height = 0;
  int ItemAt(int x, int y, int count) const
  {
    if (x < 0 || x >= width || y < 2 || y >= height - 2) return -1;
    const int i = (y - 2) / kItemHeight;
    return i < count ? i : -1;
  }
};

void DrawMenu(raster::MemoryBitmap& bm, TextRenderer& text, const std::vector<MenuItem>& items, int highlighted)
{
  const raster::Pixel face = raster::MakePixel(255, 240, 240, 240), edge = raster::MakePixel(255, 120, 120, 120);
  const raster::Pixel ink = raster::MakePixel(255, 0, 0, 0), hiFace = raster::MakePixel(255, 50, 100, 190);
  const raster::Pixel hiInk = raster::MakePixel(255, 255, 255, 255);
  for (int y = 0; y < bm.Height(); ++y)
    for (int x = 0; x < bm.Width(); ++x)
      bm.Row(y)[x] = (x == 0 || y == 0 || x == bm.Width() - 1 || y == bm.Height() - 1) ? edge : face;
  const Rect all{0, 0, bm.Width(), bm.Height()};
  for (size_t i = 0; i < items.size(); ++i)
  {
    const int top = 2 + (int)i * kItemHeight;
    const bool hi = (int)i == highlighted;
    if (hi)
      for (int y = top; y < top + kItemHeight; ++y)
        for (int x = 1; x < bm.Width() - 1; ++x) bm.Row(y)[x] = hiFace;
    const raster::Pixel color = hi ? hiInk : ink;
    if (items[i].checked) // a filled square stands for the check mark: every font has one
      for (int y = top + 7; y < top + 13; ++y)
        for (int x = 7; x < 13; ++x) bm.Row(y)[x] = color;
    text.Draw(bm, items[i].text.c_str(), "", kTextSize, color, TextRenderer::kLeft,
              Rect{kCheckColumn, top + 3, bm.Width() - 4, top + kItemHeight}, all);
  }
}

} // namespace

int XlibView::RunMenu(const std::vector<MenuItem>& items)
{
  // With no parent the view is on no screen, so there is nowhere to show a menu (and no pointer near it).
  if (mGone || !mHasParent || items.empty()) return 0;
  Display* d = mConnection->Get();
  if (!mText) mText = std::make_unique<TextRenderer>();
  MenuLayout layout;
  for (const MenuItem& i : items) layout.width = std::max(layout.width, mText->Width(i.text.c_str(), "", kTextSize));
  layout.width = std::min(layout.width + kCheckColumn + 16, 800);
  layout.height = (int)items.size() * kItemHeight + 4;

  const int screen = mVisual.screen;
  const Window root = RootWindow(d, screen);
  Window rootRet, childRet;
  int px = 0, py = 0, wx, wy;
  unsigned startMask = 0;
  XQueryPointer(d, root, &rootRet, &childRet, &px, &py, &wx, &wy, &startMask);
  const int sw = DisplayWidth(d, screen), sh = DisplayHeight(d, screen);
  const int mx = std::max(0, std::min(px, sw - layout.width)), my = std::max(0, std::min(py, sh - layout.height));

  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.colormap = mColormap;
  a.border_pixel = 0;
  a.background_pixmap = None;
  a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  const Window menu = XCreateWindow(d, root, mx, my, (unsigned)layout.width, (unsigned)layout.height, 0,
                                    mVisual.depth, InputOutput, mVisual.visual,
                                    CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &a);
  SetClassName(d, menu, "OrvanneMenu");
  XMapRaised(d, menu);
  XSync(d, False);
  GC gc = XCreateGC(d, menu, 0, nullptr);
  XlibImage image(d, mVisual, layout.width, layout.height);
  raster::MemoryBitmap picture(layout.width, layout.height);
  int highlighted = -1;
  auto redraw = [&] {
    DrawMenu(picture, *mText, items, highlighted);
    image.Put(menu, gc, picture, Rect{0, 0, layout.width, layout.height});
    XFlush(d);
  };

  int chosen = -1; // -1: still open
  // A press that ends the menu keeps its release: with the pointer let go, the release would reach whatever
  // window lies under it, and a press the editor captured before the menu would never hear its end.
  unsigned closingButton = 0;
  int closingChoice = 0;
  const unsigned pointerMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  if (XGrabPointer(d, menu, False, pointerMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != GrabSuccess)
    chosen = 0;
  else
    XGrabKeyboard(d, menu, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  // The release of the click that opened the menu belongs to that click, unless the pointer has moved onto an
  // item by then.
  bool openingRelease = (startMask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
  bool movedOntoItem = false;
  if (chosen < 0) redraw();
  // A host that hides its window (a window manager's close) unmaps it, or an ancestor of it, which tells our
  // view nothing; so when the loop has nothing to read, at most every 50 ms, it asks whether the view can still
  // be seen, and a menu over a view nobody sees goes.
  double nextLook = 0;
  while (chosen < 0)
  {
    if (MenuDismissed())
    {
      chosen = 0;
      break;
    }
    if (XPending(d) == 0)
    {
      if (SteadySeconds() >= nextLook)
      {
        if (!IsShown())
        {
          chosen = 0;
          break;
        }
        nextLook = SteadySeconds() + 0.05;
        continue; // the round trip may have queued events
      }
      PollTick(); // ticks keep polling while the menu is open; nothing is painted
      const double wait = TimerRunning() ? NextTick() - mClock() : 0.05;
      WaitForInput(d, std::min(0.05, std::max(0.0, wait)));
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.xany.window == mWindow)
    {
      // Our view's exposes and its parent's going still count; its input waits (the pointer is grabbed anyway).
      if (e.type == Expose || e.type == DestroyNotify) Handle(e);
      if (mGone) chosen = 0;
      continue;
    }
    if (e.xany.window != menu) continue;
    switch (e.type)
    {
      case Expose: redraw(); break;
      case MotionNotify:
      {
        const int at = layout.ItemAt(e.xmotion.x, e.xmotion.y, (int)items.size());
        if (at >= 0) movedOntoItem = true;
        if (at != highlighted)
        {
          highlighted = at;
          redraw();
        }
        break;
      }
      case ButtonPress:
      {
        const int at = layout.ItemAt(e.xbutton.x, e.xbutton.y, (int)items.size());
        if (e.xbutton.button == Button4 || e.xbutton.button == Button5) break;
        const int choice = at >= 0 ? at + 1 : 0; // a click outside dismisses
        if (ButtonHeld(d, root, e.xbutton.button))
        {
          closingButton = e.xbutton.button;
          closingChoice = choice;
        }
        else
          chosen = choice;
        break;
      }
      case ButtonRelease:
      {
        if (e.xbutton.button == Button4 || e.xbutton.button == Button5) break;
        if (closingButton)
        {
          if (e.xbutton.button == closingButton) chosen = closingChoice;
          break;
        }
        const int at = layout.ItemAt(e.xbutton.x, e.xbutton.y, (int)items.size());
        if (openingRelease && !movedOntoItem)
        {
          openingRelease = false;
          break;
        }
        openingRelease = false;
        if (at >= 0) chosen = at + 1;
        break;
      }
      case KeyPress:
      {
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        const int n = (int)items.size();
        if (key == XK_Escape)
          chosen = 0;
        else if ((key == XK_Return || key == XK_KP_Enter) && highlighted >= 0)
          chosen = highlighted + 1;
        else if (key == XK_Down || key == XK_Up)
        {
          highlighted = key == XK_Down ? (highlighted + 1) % n : (highlighted <= 0 ? n - 1 : highlighted - 1);
          redraw();
        }
        break;
      }
      default: break;
    }
  }
  XUngrabKeyboard(d, CurrentTime);
  XUngrabPointer(d, CurrentTime);
  XFreeGC(d, gc);
  XDestroyWindow(d, menu);
  // The menu took whatever releases happened while it was open: ask the server what is held now.
  unsigned mask = 0;
  if (XQueryPointer(d, root, &rootRet, &childRet, &px, &py, &wx, &wy, &mask))
  {
    mButtons = 0;
    if (mask & Button1Mask) mButtons |= 1u << 1;
    if (mask & Button2Mask) mButtons |= 1u << 2;
    if (mask & Button3Mask) mButtons |= 1u << 3;
  }
  XSync(d, False);
  return chosen;
}

} // namespace window
