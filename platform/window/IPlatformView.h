// One open editor view as a window back end shows it: it queues input for its client, keeps the rectangle
// waiting to be painted, runs the frame-rate timer from the pump, presents pictures and runs modal menus.
// The editor holds it as an opaque handle (what IGraphics::GetWindow answers).
#pragma once

#include "RasterBitmap.h"
#include "ViewEvent.h"

#include <string>
#include <vector>

namespace window {

struct MenuItem
{
  std::string text; // UTF-8
  bool checked = false;
};

// Every call but DismissMenu is made on the editor's thread, the one that pumps the view.
class IPlatformView
{
public:
  virtual ~IPlatformView() = default;

  // Adds the rectangle to the one waiting for the next paint. Never blocks.
  virtual void Invalidate(const Rect& r) = 0;
  // Puts the picture's rectangle on the screen. False when the view is gone. Never blocks.
  virtual bool Present(const raster::Bitmap& picture, const Rect& r) = 0;
  // Dispatches the queued events, runs the tick when it is due, then paints what waits. Inside a paint or a
  // modal loop of this view it only polls the tick. Runs the client's handlers, which may block in prompts.
  virtual void Pump() = 0;
  // Starts (or restarts) the timer at fps ticks a second, the first due one period from now. Never blocks.
  virtual void StartTimer(int fps) = 0;
  virtual void StopTimer() = 0;
  // Runs a modal menu of the items at the pointer: the 1-based item chosen, or 0. Blocks until it closes;
  // ticks keep polling meanwhile, and nothing is painted.
  virtual int ShowMenu(const std::vector<MenuItem>& items) = 0;
  // The view is going: the menu open on it ends as if dismissed (ShowMenu answers 0, whatever was picked), and
  // so does any menu opened on it later. Any thread (a close, or an open replacing the view, arriving while the
  // editor's thread holds a menu open); never blocks.
  virtual void DismissMenu() = 0;
  // Whether the button is held now, as far as the view knows (a modal loop may have taken its release).
  virtual bool IsButtonDown(int button) const = 0;
  // Whether the button is held now by the window system's own account, which knows of a release the view never
  // saw (the server sent it elsewhere once a host hid or re-parented its window). May ask the window system (on
  // X, XQueryPointer: one round trip). A press the window system never saw (sent by another program) counts as
  // held until its release reaches the view; so does a release still waiting in the view's queue, which the
  // next pump hands on.
  virtual bool IsButtonHeld(int button) = 0;
  // Opens a one-line text field over r holding `text`, all of it selected: false when this back end has none.
  // The field's end reaches the client's OnTextFieldEnd.
  virtual bool OpenTextField(const Rect& r, const std::string& text) = 0;
  // Ends the open field's editing (if any) as the user would, with a window::TextMovement: the client hears
  // of it with the field's text.
  virtual void EndTextField(int movement) = 0;
  // Drops the open field (if any) without telling the client.
  virtual void CloseTextField() = 0;
  virtual void Resize(int w, int h) = 0;
  // The window went away under the view (its parent was destroyed): nothing more is drawn or presented.
  virtual bool IsGone() const = 0;
  // Whether the view can be seen: false once it is gone, or its window or an ancestor is unmapped (a host
  // hiding its window). May ask the window system (on X, XGetWindowAttributes: one round trip).
  virtual bool IsShown() = 0;
  // The window system's own handle (an X window id), or null.
  virtual void* NativeHandle() = 0;
};

} // namespace window
