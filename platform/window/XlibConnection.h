// One connection to the X server, as each open view, child window and message box keeps its own. While any of
// ours is open our error handler is installed: it records errors on our connections (a host may destroy its
// window under our view at any time, and Xlib's default handler would end the host) and hands every other
// error to the handler that was there before.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace window {

class XlibConnection
{
public:
  // Null when the display does not open. Any thread.
  static std::unique_ptr<XlibConnection> Open();
  // Closes the connection; when it was our last one, puts the previous error handler back (if ours is still the
  // one installed). The thread that used it.
  ~XlibConnection();
  XlibConnection(const XlibConnection&) = delete;
  XlibConnection& operator=(const XlibConnection&) = delete;

  Display* Get() const { return mDisplay; }
  // Waits for the server to have handled every request sent so far; answers whether any of them failed since
  // the last check, and clears the record.
  bool SyncFailed();
  // The error code of the last failure recorded (0 for none).
  int LastError() const;

private:
  explicit XlibConnection(Display* d) : mDisplay(d) {}
  Display* mDisplay;
};

// A 24-bit TrueColor visual of the display's screen (our windows never take the parent's visual: a 32-bit
// parent would make every picture put into them fail). False when the screen has none.
bool FindTrueColorVisual(Display* d, XVisualInfo& info);

} // namespace window
