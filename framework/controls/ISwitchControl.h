// Film-strip switches: a switch that steps through its frames and wraps, a momentary contact, a switch that
// follows the pointer, and an overlay whose mouse area shrinks while it is off.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/IBitmapControl.h"

// Each click steps entry 0 by one frame (1 / (N - 1)); past the last frame it wraps to 0. A double click is a
// second click. Everything runs on the editor's thread and never blocks, except pushes to the plug.
class ISwitchControl : public IBitmapControl
{
public:
  ISwitchControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);

  // A right press asks for a typed value (unless prompting is disabled) instead of stepping.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;

protected:
  // Entry 0 wraps to 0 above 1.001, then goes to the plug.
  void WrapAndPush();
};

// On while pressed: 1 on press for a strip of two frames or more, 0.5 while the pointer is over it, 0 otherwise.
class ISwitchOverControl : public ISwitchControl
{
public:
  using ISwitchControl::ISwitchControl;

  void OnMouseOver(int x, int y, IMouseMod* pMod) override;
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseUp(int x, int y) override;
};

// A switch that falls back to 0 when released.
class IContactControl : public ISwitchControl
{
public:
  using ISwitchControl::ISwitchControl;

  void OnMouseUp(int x, int y) override;
};

// Draws nothing and takes the mouse only in its off-state area while entry 0 is below 0.5; above it draws its
// frame and takes the mouse over its whole rectangle.
class IBitmapOverlayControl : public ISwitchControl
{
public:
  IBitmapOverlayControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap, IRECT offTargetArea,
                        IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);

  bool Draw(IGraphics* pGraphics) override;

  IRECT mOffTargetArea;
};
