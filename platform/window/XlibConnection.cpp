#include "XlibConnection.h"

#include <X11/Xutil.h>
#include <dlfcn.h>

#include <map>
#include <mutex>

namespace window {

namespace {

// Every plug-in of the suite is a module with a handler of its own, and a host may open and close their editors
// in any order. A handler can only be taken out of the process's chain while it is the current one; otherwise
// ours stays in the chain under the later ones, handing on what is not ours, and the module stays loaded.
struct Registry
{
  std::mutex lock;
  std::map<Display*, int> errors; // our connections, with the code of the last error seen on each
  XErrorHandler previous = nullptr; // where errors that are not ours go
  // Where they went before ours was installed again over a later handler, which may itself hand errors on to
  // ours: a loop, which the handler breaks by going here the second time round.
  XErrorHandler below = nullptr;
  bool installed = false; // ours is in the chain, current or not
};

Registry& Ours()
{
  static Registry registry; // lives as long as the module; the handler is gone before it is unloaded
  return registry;
}

thread_local int tPassingOn = 0; // how often an error being handed on has come back to this handler

int OnError(Display* d, XErrorEvent* e)
{
  Registry& r = Ours();
  XErrorHandler next;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.errors.find(d);
    if (it != r.errors.end())
    {
      it->second = e->error_code ? e->error_code : -1;
      return 0;
    }
    next = tPassingOn == 0 ? r.previous : tPassingOn == 1 ? r.below : nullptr;
  }
  if (!next) return 0;
  ++tPassingOn;
  const int result = next(d, e);
  --tPassingOn;
  return result;
}

void KeepModuleLoaded()
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OnError), &info) && info.dli_fname)
    if (void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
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
    XErrorHandler current = XSetErrorHandler(OnError);
    if (!r.installed)
    {
      r.previous = current;
      r.installed = true;
    }
    else if (current != OnError)
    {
      r.below = r.previous;
      r.previous = current;
    }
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
    XErrorHandler current = XSetErrorHandler(r.previous);
    if (current != OnError)
    {
      XSetErrorHandler(current); // a handler installed after ours stays, with ours under it
      KeepModuleLoaded();
    }
    else if (r.below)
    {
      // Ours went over a later handler, which is back now and may hand errors on to ours, as before.
      r.previous = r.below;
      r.below = nullptr;
      KeepModuleLoaded();
    }
    else
    {
      r.installed = false;
      r.previous = nullptr;
    }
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
