/*
 * Lays out equal buttons one image frame in size, shows the button picked by entry 0 in the on
 * frame and the rest in the off frame, and on a click writes i / (n - 1) into entry 0, which Draw
 * maps back to button i.
 */
#include "IRadioButtonsControl.h"

#include "editor/IGraphics.h"

#include <cmath>

IRadioButtonsControl::IRadioButtonsControl(IPlugBase* pPlug, IRECT rect, int paramIdx, int nButtons,
                                           IBitmap* pBitmap, EDirection direction)
  : IControl(pPlug, rect, paramIdx), mBitmap(pBitmap ? *pBitmap : IBitmap())
{
  // Each button is the image's width by one frame's height; a 60-high two-frame image laid out
  // vertically gives buttons at T, T+30 and T+60.
  const int w = mBitmap.W, fh = mBitmap.H / mBitmap.FrameCount();
  int x = rect.L, y = rect.T;
  for (int i = 0; i < nButtons; ++i)
  {
    mButtonRects.push_back(IRECT(x, y, x + w, y + fh));
    if (direction == kHorizontal)
      x += w;
    else
      y += fh;
  }
}

bool IRadioButtonsControl::Draw(IGraphics* pGraphics)
{
  const int n = NButtons();
  if (n == 0) return true;
  const double v = mBinding.GetValue(0);
  int selected = 0;
  if (std::isfinite(v))
  {
    // Clamps to [0, 1] and rounds to the nearest button: with four buttons and 0.4, 3 × 0.4 + 0.5
    // = 1.7 truncates to button 1.
    const double s = (n - 1) * (v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v)) + 0.5;
    selected = (int)s;
    if (selected > n - 1) selected = n - 1;
  }
  // A one-frame image has no "on" frame; the on button then shows the same frame.
  const int onFrame = mBitmap.FrameCount() >= 2 ? 2 : 1;
  for (int i = 0; i < n; ++i) pGraphics->DrawBitmap(&mBitmap, &mButtonRects[(size_t)i], i == selected ? onFrame : 1, &mBlend);
  return true;
}

void IRadioButtonsControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  if (pMod && pMod->R)
  {
    PromptUserInput();
    return;
  }
  const int n = NButtons();
  for (int i = 0; i < n; ++i)
  {
    if (!mButtonRects[(size_t)i].Contains(x, y)) continue;
    // Three buttons give 0, 0.5 and 1.0; a press outside every button leaves the value alone but
    // still redraws.
    mBinding.SetValue(0, n == 1 ? 0.0 : (double)i / (n - 1));
    break;
  }
  SetDirty(true);
}
