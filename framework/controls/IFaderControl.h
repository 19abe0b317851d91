// A handle image sliding along a track of a given length; the handle's centre follows the mouse.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/EDirection.h"
#include "editor/IControl.h"

class IFaderControl : public IControl
{
public:
  // The rectangle is the whole track: the handle's width by the length (vertical), or the length by the
  // handle's height (horizontal).
  IFaderControl(IPlugBase* pPlug, int x, int y, int length, int paramIdx, IBitmap* pHandle,
                EDirection direction = kVertical);

  // The handle's rectangle for a value; a negative value means entry 0's. Values outside 0..1 are drawn at
  // the nearer end.
  IRECT GetHandleRECT(double value = -1.0) const;
  // Entry 0 takes the value under the point, unclamped (the push clamps), and goes to the plug. A track no
  // longer than its handle keeps its value.
  void SnapToMouse(int x, int y);

  // Editor thread; they do not block, except pushes to the plug and the prompt of a right press.
  bool Draw(IGraphics* pGraphics) override;
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;

  int Length() const { return mLength; }
  int HandleSize() const { return mHandleSize; }

private:
  int mLength;
  int mHandleSize;
  IBitmap mBitmap;
  EDirection mDirection;
};
