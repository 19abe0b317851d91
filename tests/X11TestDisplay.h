// Test helper for the X11 tests: the test's own connection to the (private) X server, with what the tests do on
// it, and a loop that pumps an editor until it shows what a test waits for. Header-only.
#pragma once

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool, ...) break gtest's own headers

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// The test's own connection, with a handler that counts the errors on it (and leaves others to whoever had
// the handler before).
class TestDisplay
{
public:
  TestDisplay()
  {
    mDisplay = XOpenDisplay(nullptr);
    sMine = mDisplay;
    sErrors = 0;
    sPrevious = XSetErrorHandler(OnError);
  }
  ~TestDisplay()
  {
    XSetErrorHandler(sPrevious);
    if (mDisplay) XCloseDisplay(mDisplay);
    sMine = nullptr;
  }
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  Display* Get() const { return mDisplay; }
  static int Errors() { return sErrors; }
  static int OnError(Display* d, XErrorEvent* e)
  {
    if (d == sMine)
    {
      ++sErrors;
      return 0;
    }
    return sPrevious ? sPrevious(d, e) : 0;
  }

  Window TopLevel(int w, int h)
  {
    const Window win = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, (unsigned)w, (unsigned)h, 0, 0, 0);
    XMapWindow(mDisplay, win);
    XSync(mDisplay, False);
    return win;
  }
  // The window's only child (our view), or 0.
  Window OnlyChild(Window w)
  {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window child = 0;
    if (XQueryTree(mDisplay, w, &root, &parent, &children, &n) && n == 1) child = children[0];
    if (children) XFree(children);
    return child;
  }
  // The window's pixels as RGB, row by row; empty when it cannot be read.
  std::vector<unsigned> Pixels(Window w, int width, int height)
  {
    std::vector<unsigned> out;
    XImage* image = XGetImage(mDisplay, w, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image) return out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.push_back((unsigned)(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return out;
  }
  // A synthetic ButtonPress, ButtonRelease or MotionNotify (a drag with the first button held) at x, y.
  // Sent as another program would; one may leave same_screen unset.
  void Pointer(Window w, int type, int x, int y, unsigned button = Button1, bool sameScreen = true)
  {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = mDisplay;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(mDisplay);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.state = type == ButtonPress ? 0 : Button1Mask;
    e.xbutton.same_screen = sameScreen;
    if (type == MotionNotify)
      e.xmotion.is_hint = NotifyNormal;
    else
      e.xbutton.button = button;
    const long mask = type == ButtonPress ? ButtonPressMask : type == ButtonRelease ? ButtonReleaseMask : PointerMotionMask;
    XSendEvent(mDisplay, w, False, mask, &e);
    XFlush(mDisplay);
  }
  void Click(Window w, int x, int y, unsigned button = Button1)
  {
    Pointer(w, ButtonPress, x, y, button);
    Pointer(w, ButtonRelease, x, y, button);
  }

private:
  Display* mDisplay = nullptr;
  inline static Display* sMine = nullptr;
  inline static int sErrors = 0;
  inline static XErrorHandler sPrevious = nullptr;
};

// Calls `step` until `done` holds, for 10 s at most.
inline bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline)
  {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
