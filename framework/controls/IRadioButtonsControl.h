// A row or column of buttons drawn from a two-frame image (off, on); entry 0 picks one of them.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/EDirection.h"
#include "editor/IControl.h"

#include <vector>

class IRadioButtonsControl : public IControl
{
public:
  // Buttons are one frame of the image each, laid out from the rectangle's top-left corner. No buttons are made
  // for a count below 1.
  IRadioButtonsControl(IPlugBase* pPlug, IRECT rect, int paramIdx, int nButtons, IBitmap* pBitmap,
                       EDirection direction = kVertical);

  // Editor thread; they do not block, except pushes to the plug and the prompt of a right press.
  bool Draw(IGraphics* pGraphics) override;
  // Button i sets entry 0 to i / (n - 1); a single button sets 0.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;

  int NButtons() const { return (int)mButtonRects.size(); }
  const IRECT& ButtonRECT(int i) const { return mButtonRects[(size_t)i]; }

private:
  std::vector<IRECT> mButtonRects;
  IBitmap mBitmap;
};
