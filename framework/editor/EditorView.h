// The editor's side of its on-screen view: turns the window system's neutral events, timer ticks and paint
// requests into the editor's calls, hosts the one-line text field and keeps the tooltip rectangles. Written
// once for every back end; the platform view only moves events and pixels.
#pragma once

#include "IMouseMod.h"
#include "IRECT.h"
#include "ViewClient.h"

#include <string>
#include <vector>

class IControl;
class IGraphics;
namespace window { class IPlatformView; }

// Every call runs on the editor's thread, from the view's pump; none takes the plug mutex itself (a value that
// reaches the plug does, further down).
class EditorView : public window::ViewClient
{
public:
  explicit EditorView(IGraphics* pGraphics) : mGraphics(pGraphics) {}
  void SetView(window::IPlatformView* pView) { mView = pView; }

  void OnViewEvent(const window::ViewEvent& event) override;
  void OnTick() override;
  void OnPaint(const window::Rect& r) override;
  void OnTextFieldEnd(const std::string& text, int movement) override;

  // Opens the text field over r for the control, dropping (without commit) a field still open.
  void ShowTextField(IControl* pControl, const IRECT& r, const std::string& text);
  IControl* TextFieldControl() const { return mEdControl; }

  void AddTooltip(IControl* pControl);
  // The tooltip of the newest rectangle holding the point; null when none does.
  const char* TooltipAt(int x, int y) const;

  // The view is to close once the pump that runs now returns: from here on events, ticks and paints are
  // dropped, so nothing more reaches the controls or the host through a view on its way out.
  void Retire() { mRetired = true; }

  // The button whose press began the capture; 0 when none is held.
  int CaptureButton() const { return mCaptureButton; }
  // The capture's release will never come (the window system sent it elsewhere): the capture goes without a
  // release and every open gesture ends, as when the view goes (IGraphics::EndGestures).
  void DropCapture();

  // Key events the editor did not take, handed on to the host (the window system's next in line).
  int KeysPassedOn() const { return mKeysPassedOn; }

  static IMouseMod ModsOf(const window::ViewEvent& event);

private:
  void MouseDown(const window::ViewEvent& e);
  void KeyDown(const window::ViewEvent& e);
  void DropTextField();

  IGraphics* mGraphics;
  window::IPlatformView* mView = nullptr;
  int mCaptureButton = 0; // the button whose press began the capture; 0 when none is held
  IControl* mEdControl = nullptr;
  bool mFieldOpen = false;
  std::vector<std::pair<IRECT, IControl*>> mTooltips;
  int mKeysPassedOn = 0;
  bool mRetired = false;
};
