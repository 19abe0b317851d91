/*
 * Puts the window system on an X display. Host handles arrive as pointers and are turned into
 * window ids by XidOf. Size queries and pointer moves each use a connection opened for the one
 * call, while each child window keeps a connection of its own for as long as it lives. Views are
 * built by XlibView and tick by the clock given here. The message box can be turned off by an
 * environment variable, and the file panel and URL opening run outside programs through
 * ChildProcess.
 */
#include "XlibSystem.h"

#include "ChildProcess.h"
#include "XlibAlert.h"
#include "XlibConnection.h"
#include "XlibView.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace window {

namespace {

// Hosts pass a window id as the value of a pointer. Ids fit in 29 bits (the protocol keeps the top three bits of
// every id clear); a wider value is no id, and Xlib would cut it down to one that may name another's window. 0
// for a handle that cannot be a window.
Window XidOf(void* handle)
{
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // Example: 0x1FFFFFFF is kept as it is, while 0x20000000 and anything wider give 0.
  return value <= 0x1FFFFFFFu ? (Window)value : 0;
}

// The window's size, on a short-lived connection; false when the id names no window.
bool Geometry(Window w, int& width, int& height)
{
  std::unique_ptr<XlibConnection> c = XlibConnection::Open();
  if (!c || !w) return false;
  XWindowAttributes attrs{};
  const Status ok = XGetWindowAttributes(c->Get(), w, &attrs);
  // attrs is read only when both the request's status and the connection's check report success.
  if (c->SyncFailed() || !ok) return false;
  width = attrs.width;
  height = attrs.height;
  return true;
}

class XlibChildWindow : public IChildWindow
{
public:
  static std::unique_ptr<XlibChildWindow> Create(Window host, const Rect& frame, const std::string& className)
  {
    std::unique_ptr<XlibConnection> c = XlibConnection::Open();
    if (!c) return nullptr;
    Display* d = c->Get();
    XVisualInfo visual{};
    if (!FindTrueColorVisual(d, visual)) return nullptr;
    // The child exists before its window so that an early null return runs the destructor, which
    // frees the colormap and whatever window was already made.
    std::unique_ptr<XlibChildWindow> child(new XlibChildWindow(std::move(c), frame));
    XSetWindowAttributes a{};
    // The colormap is made for the chosen visual, which may not be the root's default visual; the
    // destructor frees it.
    a.colormap = XCreateColormap(d, RootWindow(d, visual.screen), visual.visual, AllocNone);
    a.border_pixel = 0;
    a.background_pixmap = None;
    child->mColormap = a.colormap;
    // The frame must have R > L and B > T, because both differences are cast to unsigned.
    child->mWindow = XCreateWindow(d, host, frame.L, frame.T, (unsigned)(frame.R - frame.L),
                                   (unsigned)(frame.B - frame.T), 0, visual.depth, InputOutput, visual.visual,
                                   CWColormap | CWBorderPixel | CWBackPixmap, &a);
    XClassHint hint{const_cast<char*>(className.c_str()), const_cast<char*>(className.c_str())};
    XSetClassHint(d, child->mWindow, &hint);
    XStoreName(d, child->mWindow, className.c_str());
    XMapRaised(d, child->mWindow);
    if (child->mConnection->SyncFailed()) return nullptr;
    return child;
  }
  ~XlibChildWindow() override
  {
    Display* d = mConnection->Get();
    if (mWindow)
    {
      XUnmapWindow(d, mWindow);
      XDestroyWindow(d, mWindow);
    }
    if (mColormap) XFreeColormap(d, mColormap);
  }
  // The id goes back out in the same pointer form that XidOf reads.
  void* ViewParent() override { return reinterpret_cast<void*>((uintptr_t)mWindow); }
  void Raise() override
  {
    XRaiseWindow(mConnection->Get(), mWindow);
    XFlush(mConnection->Get());
  }
  Rect Frame() const override { return mFrame; }

private:
  XlibChildWindow(std::unique_ptr<XlibConnection> c, const Rect& frame) : mConnection(std::move(c)), mFrame(frame) {}
  std::unique_ptr<XlibConnection> mConnection;
  Rect mFrame;
  Window mWindow = 0;
  Colormap mColormap = 0;
};

class XlibSystem : public IWindowSystem
{
public:
  explicit XlibSystem(std::function<double()> clock) : mClock(std::move(clock)) {}

  double Now() override { return mClock(); }

  bool IsViewParent(void* parent) override
  {
    int w = 0, h = 0;
    return Geometry(XidOf(parent), w, h);
  }

  std::unique_ptr<IPlatformView> CreateView(void* parent, int w, int h, const std::string& className,
                                            ViewClient* pClient) override
  {
    ChildProcess::ReapFinished();
    // A non-null handle that fails XidOf must not fall through: its 0 would ask for a view with no
    // parent.
    if (parent && !XidOf(parent)) return nullptr; // not a window, and certainly not "no parent"
    return XlibView::Create(XidOf(parent), w, h, className, pClient, mClock);
  }

  bool WindowSize(void* hostWindow, int& w, int& h) override { return Geometry(XidOf(hostWindow), w, h); }

  std::unique_ptr<IChildWindow> CreateChildWindow(void* hostWindow, const Rect& frame,
                                                  const std::string& className) override
  {
    if (!XidOf(hostWindow)) return nullptr;
    return XlibChildWindow::Create(XidOf(hostWindow), frame, className);
  }

  int MessageBox(const AlertRequest& request) override
  {
    // Test runs (and anyone else who asks) must never wait for a dialog nobody will answer.
    const char* off = std::getenv("ORVANNE_NO_DIALOGS");
    if (off && *off) return kNoAnswer;
    return ShowXlibAlert(request);
  }

  bool FilePanel(bool save, const std::string& title, std::string& path) override
  {
    // Each piece is a separate argument, so the title or a path with spaces or quotes stays whole.
    std::vector<std::string> argv{"zenity", "--file-selection"};
    if (save) argv.push_back("--save");
    if (!title.empty()) argv.push_back("--title=" + title);
    if (save && !path.empty()) argv.push_back("--filename=" + path);
    std::string out;
    if (ChildProcess::Run(argv, 1.0, &out) != ChildProcess::kFinishedOk) return false;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // On every false return, path is left as the caller gave it.
    if (out.empty() || out.find('\n') != std::string::npos) return false; // exactly one file
    path = out;
    return true;
  }

  bool OpenURL(const std::string& url) override
  {
    // A leading '-' would be read by xdg-open as an option rather than a URL.
    if (url.empty() || url[0] == '-') return false;
    const ChildProcess::Outcome o = ChildProcess::Run({"xdg-open", url}, 1.0);
    // An opener that is still running counts as success; the ReapFinished calls in CreateView and
    // in the view's pump collect it later.
    return o == ChildProcess::kFinishedOk || o == ChildProcess::kStillRunning;
  }

  bool HideCursor(IPlatformView* pView) override
  {
    auto* v = dynamic_cast<XlibView*>(pView);
    if (!v || v->IsGone()) return false;
    Display* d = v->GetDisplay();
    static char empty[1] = {0};
    // The same all-zero bitmap serves as both source and mask, so the cursor draws no pixels.
    Pixmap blank = XCreateBitmapFromData(d, v->GetXWindow(), empty, 1, 1);
    XColor black{};
    Cursor cursor = XCreatePixmapCursor(d, blank, blank, &black, &black, 0, 0);
    XDefineCursor(d, v->GetXWindow(), cursor);
    // The cursor can be freed at once: the window keeps using it after XDefineCursor.
    XFreeCursor(d, cursor);
    XFreePixmap(d, blank);
    XFlush(d);
    return true;
  }

  bool ShowCursor(IPlatformView* pView) override
  {
    auto* v = dynamic_cast<XlibView*>(pView);
    if (!v || v->IsGone()) return true; // with the view gone there is nothing hiding it
    XUndefineCursor(v->GetDisplay(), v->GetXWindow());
    XFlush(v->GetDisplay());
    return true;
  }

  void MoveCursor(int x, int y) override
  {
    std::unique_ptr<XlibConnection> c = XlibConnection::Open();
    if (!c) return;
    XWarpPointer(c->Get(), None, DefaultRootWindow(c->Get()), 0, 0, 0, 0, x, y);
    // The XSync makes sure the warp reaches the server before the connection closes.
    XSync(c->Get(), False);
  }

  bool CursorLocation(int& x, int& y) override
  {
    std::unique_ptr<XlibConnection> c = XlibConnection::Open();
    if (!c) return false;
    Window root, child;
    int wx, wy;
    unsigned mask;
    // x and y are root coordinates; XQueryPointer answers false when the pointer is on another
    // screen.
    return XQueryPointer(c->Get(), DefaultRootWindow(c->Get()), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
  }

private:
  std::function<double()> mClock;
};

} // namespace

std::unique_ptr<IWindowSystem> MakeXlibSystem(std::function<double()> clock)
{
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  if (!XlibConnection::Open()) return nullptr; // set but does not open
  // An empty clock is replaced by SteadySeconds, so views always have a clock to tick by.
  return std::make_unique<XlibSystem>(clock ? std::move(clock) : std::function<double()>(SteadySeconds));
}

} // namespace window
