#include "XlibConnection.h"

#include <X11/Xutil.h>

#include <map>
#include <mutex>

namespace window {

namespace {

struct Registry
{
  std::mutex lock;
  std::map<Display*, int> errors; // our connections, with the code of the last error seen on each
  XErrorHandler previous = nullptr;
  bool installed = false;
};

Registry& Ours()
{
  static Registry registry; // lives as long as the module; the handler is gone before it is unloaded
  return registry;
}

int OnError(Display* d, XErrorEvent* e)
{
  Registry& r = Ours();
  XErrorHandler previous;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.errors.find(d);
    if (it != r.errors.end())
    {
      it->second = e->error_code ? e->error_code : -1;
      return 0;
    }
    previous = r.previous;
  }
  return previous ? previous(d, e) : 0;
}

} // namespace

std::unique_ptr<XlibConnection> XlibConnection::Open()
{
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  Registry& r = Ours();
  std::lock_guard<std::mutex> guard(r.lock);
  if (r.errors.empty())
  {
    r.previous = XSetErrorHandler(OnError);
    r.installed = true;
  }
  r.errors[d] = 0;
  return std::unique_ptr<XlibConnection>(new XlibConnection(d));
}

XlibConnection::~XlibConnection()
{
  XSync(mDisplay, False); // errors of our last requests still reach our handler
  Registry& r = Ours();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    r.errors.erase(mDisplay);
  }
  XCloseDisplay(mDisplay);
  std::lock_guard<std::mutex> guard(r.lock);
  if (r.errors.empty() && r.installed)
  {
    // Someone may have installed a handler of their own after ours: then theirs stays.
    XErrorHandler current = XSetErrorHandler(r.previous);
    if (current != OnError) XSetErrorHandler(current);
    r.installed = false;
    r.previous = nullptr;
  }
}

bool XlibConnection::SyncFailed()
{
  XSync(mDisplay, False);
  Registry& r = Ours();
  std::lock_guard<std::mutex> guard(r.lock);
  int& code = r.errors[mDisplay];
  const bool failed = code != 0;
  code = 0;
  return failed;
}

int XlibConnection::LastError() const
{
  Registry& r = Ours();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.errors.find(mDisplay);
  return it == r.errors.end() ? 0 : it->second;
}

bool FindTrueColorVisual(Display* d, XVisualInfo& info)
{
  return XMatchVisualInfo(d, DefaultScreen(d), 24, TrueColor, &info) != 0;
}

} // namespace window
