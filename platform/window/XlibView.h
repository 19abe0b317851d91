// An editor view on an X server: a child window of the host's window (or an unmapped window with no parent),
// on a connection of its own, whose events the pump reads and into which pictures are put. Its popup menus are
// override-redirect windows of our own with a nested event loop.
#pragma once

#include "PumpedView.h"
#include "XlibConnection.h"
#include "XlibImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>
#include <string>

namespace window {

class TextRenderer;

class XlibView : public PumpedView
{
public:
  // Null when the connection, the visual or the window cannot be had, or the parent is not a window.
  // Ticks run on `clock` (seconds on a steady scale).
  static std::unique_ptr<XlibView> Create(Window parent, int w, int h, const std::string& className,
                                          ViewClient* pClient, std::function<double()> clock);
  ~XlibView() override;

  bool Present(const raster::Bitmap& picture, const Rect& r) override;
  bool IsButtonDown(int button) const override;
  bool IsButtonHeld(int button) override;
  // There is no text field on X: a host keeps the keyboard.
  bool OpenTextField(const Rect&, const std::string&) override { return false; }
  void EndTextField(int) override {}
  void CloseTextField() override {}
  void Resize(int w, int h) override;
  bool IsGone() const override { return mGone; }
  // A view with no parent is on no screen, by design: nothing can hide it.
  bool IsShown() override;
  void* NativeHandle() override { return reinterpret_cast<void*>((uintptr_t)mWindow); }

  Display* GetDisplay() const { return mConnection->Get(); }
  Window GetXWindow() const { return mWindow; }

protected:
  void DispatchEvents() override;
  int RunMenu(const std::vector<MenuItem>& items) override;

private:
  XlibView(std::unique_ptr<XlibConnection> c, ViewClient* pClient, int w, int h, std::function<double()> clock);
  void Handle(const XEvent& e);
  void PressOrRelease(const XButtonEvent& b, bool press);

  std::unique_ptr<XlibConnection> mConnection;
  XVisualInfo mVisual{};
  Colormap mColormap = 0;
  Window mWindow = 0;
  bool mHasParent = false;
  GC mGC = nullptr;
  std::unique_ptr<XlibImage> mImage;
  std::unique_ptr<TextRenderer> mText; // for menus, made at the first one
  bool mGone = false;
  unsigned mButtons = 0; // bit n: button n held, as our events told
  unsigned mSentPresses = 0; // bit n: button n's press came from another program, so the server never saw it
  // The last press, for counting clicks.
  unsigned mLastButton = 0;
  Time mLastPressTime = 0;
  int mLastX = 0, mLastY = 0, mClicks = 0;
};

// Seconds on the steady clock every X view ticks by.
double SteadySeconds();

} // namespace window
