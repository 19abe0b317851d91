/*
 * Implements the fader. The constructor sizes the track from the handle's frame. GetHandleRECT
 * places the handle from entry 0. Presses and drags set entry 0 through SnapToMouse, except that a
 * right press prompts instead.
 */
#include "IFaderControl.h"

#include "editor/IGraphics.h"

#include <cmath>

IFaderControl::IFaderControl(IPlugBase* pPlug, int x, int y, int length, int paramIdx, IBitmap* pHandle,
                             EDirection direction)
  : IControl(pPlug, IRECT(), paramIdx), mLength(length), mBitmap(pHandle ? *pHandle : IBitmap()),
    mDirection(direction)
{
  const int w = mBitmap.FrameWidth(), h = mBitmap.FrameHeight();
  mHandleSize = direction == kVertical ? h : w;
  mRect = direction == kVertical ? IRECT(x, y, x + w, y + length) : IRECT(x, y, x + length, y + h);
  mTargetArea = mRect;
}

IRECT IFaderControl::GetHandleRECT(double value) const
{
  if (value < 0.0) value = mBinding.GetValue(0);
  if (!std::isfinite(value)) value = 0.0;
  value = value > 1.0 ? 1.0 : (value < 0.0 ? 0.0 : value);
  const int w = mBitmap.FrameWidth(), h = mBitmap.FrameHeight();
  const int travel = mLength - mHandleSize;
  if (mDirection == kVertical)
  {
    // The vertical axis is inverted: value 1 puts the handle at the top (offset 0), and value 0
    // puts it at the bottom of the travel.
    const int offset = (int)(travel * (1.0 - value));
    return IRECT(mRect.L, mRect.T + offset, mRect.L + w, mRect.T + h + offset);
  }
  const int offset = (int)(travel * value);
  return IRECT(mRect.L + offset, mRect.T, mRect.L + w + offset, mRect.T + h);
}

void IFaderControl::SnapToMouse(int x, int y)
{
  const double travel = (double)mLength - mHandleSize;
  if (travel != 0.0)
  {
    const int half = mHandleSize / 2;
    // The handle's centre sits under the point. For example, length 100 and handle 20 give a
    // travel of 80 and a half of 10, so y = T + 50 gives 1 - 40 / 80 = 0.5.
    const double v = mDirection == kVertical ? 1.0 - ((double)y - mRect.T - half) / travel
                                             : ((double)x - mRect.L - half) / travel;
    mBinding.SetValue(0, v);
  }
  // The control is marked dirty even when the track has no travel.
  SetDirty(true);
}

bool IFaderControl::Draw(IGraphics* pGraphics)
{
  IRECT handle = GetHandleRECT();
  return pGraphics->DrawBitmap(&mBitmap, &handle, 1, &mBlend);
}

void IFaderControl::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  if (pMod && pMod->R)
  {
    PromptUserInput();
    return;
  }
  SnapToMouse(x, y);
}

void IFaderControl::OnMouseDrag(int x, int y, int, int, IMouseMod*)
{
  SnapToMouse(x, y);
}
