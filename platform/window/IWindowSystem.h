// Everything the editor asks of the operating system's window layer, once per module: views inside a host's
// window, child windows on a host window, the message box, file panels, opening URLs, the mouse cursor and a
// steady clock. Two back ends implement it: Xlib (the product, with a display) and headless (no display, and
// the tests). Bundle paths are not here: the plug knows its own files.
#pragma once

#include "IPlatformView.h"
#include "ViewClient.h"

#include <memory>
#include <string>

namespace window {

// A borderless window placed on a host's window to hold an editor view (hosts that hand over a top-level
// window rather than a place for a view).
class IChildWindow
{
public:
  // Unmaps and destroys the window. Editor thread.
  virtual ~IChildWindow() = default;
  // What CreateView takes as the parent of the view inside it.
  virtual void* ViewParent() = 0;
  // Brings the window above its siblings again. Editor thread; never blocks.
  virtual void Raise() = 0;
  // Where it sits, in the host window's coordinates.
  virtual Rect Frame() const = 0;
};

// What one message box shows: the texts (UTF-8), the icon file (empty: the system's) and the buttons' titles
// (empty default title: the system's own "OK"; empty others: no such button).
struct AlertRequest
{
  std::string header;
  std::string message;
  std::string iconPath;
  unsigned type = 0;
  std::string defaultTitle;
  std::string alternateTitle;
  std::string otherTitle;
};

class IWindowSystem
{
public:
  // Responses of MessageBox.
  enum
  {
    kNoAnswer = -1, // nobody could be asked (no display, dialogs turned off)
    kDefaultButton = 0,
    kAlternateButton = 1,
    kOtherButton = 2,
    kClosed = 3
  };

  virtual ~IWindowSystem() = default;

  // Seconds on a steady scale; the views' timers run on it. Any thread.
  virtual double Now() = 0;

  // Whether a non-null handle names a window a view can be opened in. Never dereferences a pointer it does not
  // know. Editor thread; may do a round trip to the window server.
  virtual bool IsViewParent(void* parent) = 0;
  // A view of w x h at the parent's top-left corner (a null parent: a view with no parent, never shown),
  // `className` naming it to the window system. Null when it cannot be made. Editor thread.
  virtual std::unique_ptr<IPlatformView> CreateView(void* parent, int w, int h, const std::string& className,
                                                    ViewClient* pClient) = 0;

  // The size of a host's window; false when the handle names none. Editor thread.
  virtual bool WindowSize(void* hostWindow, int& w, int& h) = 0;
  // A borderless child window at `frame` (host window coordinates) on the host's window, raised. Null when it
  // cannot be made. Editor thread.
  virtual std::unique_ptr<IChildWindow> CreateChildWindow(void* hostWindow, const Rect& frame,
                                                          const std::string& className) = 0;

  // A modal message box: which button answered it, or kNoAnswer when nobody can be asked (then it shows
  // nothing). Any thread; blocks until the user answers.
  virtual int MessageBox(const AlertRequest& request) = 0;
  // A file chooser: true and the chosen path (UTF-8) in `path`, or false when cancelled or there is none. With
  // `save`, `path` comes in holding the name to suggest. Editor thread; blocks until it closes.
  virtual bool FilePanel(bool save, const std::string& title, std::string& path) = 0;
  // Hands a URL (already checked: an absolute URL, never beginning with '-') to the desktop's opener. True
  // when it opened, or is still opening. Editor thread; blocks for about a second at most.
  virtual bool OpenURL(const std::string& url) = 0;

  // The mouse cursor, screen coordinates with a top-left origin. Hide answers whether the system hid it.
  // Editor thread; never blocks.
  virtual bool HideCursor(IPlatformView* pView) = 0;
  virtual bool ShowCursor(IPlatformView* pView) = 0;
  virtual void MoveCursor(int x, int y) = 0;
  virtual bool CursorLocation(int& x, int& y) = 0;
};

// The module's window system, chosen at the first call: headless when UseHeadless() chose it, Xlib when
// DISPLAY is set and opens, else headless. Any thread.
IWindowSystem& System();

} // namespace window
