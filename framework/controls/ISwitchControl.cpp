/*
 * Film-strip switches: the plain switch steps entry 0 by one frame per click and wraps, the over
 * switch follows hover and press, the contact drops to 0 on release, and the overlay sets its
 * mouse area from its state.
 */
#include "ISwitchControl.h"

#include "editor/IGraphics.h"

ISwitchControl::ISwitchControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
  : IBitmapControl(pPlug, x, y, ParamBinding::ForParam(pPlug, paramIdx), pBitmap, blendMethod)
{
  mDoubleClickAsPress = true;
}

void ISwitchControl::WrapAndPush()
{
  // The margin above 1 keeps a last frame reached through rounded steps, such as three additions
  // of 1/3, from wrapping early.
  if (mBinding.GetValue(0) > 1.001) mBinding.SetValue(0, 0.0);
  SetDirty(true);
}

void ISwitchControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  if (pMod && pMod->R)
  {
    if (mPromptDisabled) return;
    PromptUserInput();
  }
  else
  {
    const int n = mBitmap.FrameCount();
    // With three frames each click adds 0.5, so the frames are visited at 0, 0.5 and 1.0; a
    // one-frame strip steps by 1.
    mBinding.SetValue(0, mBinding.GetValue(0) + (n >= 2 ? 1.0 / (n - 1) : 1.0));
  }
  WrapAndPush();
}

void ISwitchOverControl::OnMouseOver(int x, int y, IMouseMod*)
{
  if (!IsHit(x, y))
    mBinding.SetValue(0, 0.0);
  else if (mBitmap.FrameCount() >= 2)
    mBinding.SetValue(0, 0.5);
  SetDirty(true);
}

void ISwitchOverControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  if (pMod && pMod->R) PromptUserInput();
  if (mBitmap.FrameCount() >= 2) mBinding.SetValue(0, 1.0);
  SetDirty(true);
}

void ISwitchOverControl::OnMouseUp(int, int)
{
  mBinding.SetValue(0, 0.0);
  SetDirty(true);
}

void IContactControl::OnMouseUp(int, int)
{
  mBinding.SetValue(0, 0.0);
  SetDirty(true);
}

IBitmapOverlayControl::IBitmapOverlayControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                                             IRECT offTargetArea, IChannelBlend::EBlendMethod blendMethod)
  : ISwitchControl(pPlug, x, y, paramIdx, pBitmap, blendMethod), mOffTargetArea(offTargetArea)
{
}

bool IBitmapOverlayControl::Draw(IGraphics* pGraphics)
{
  // While off, the mouse area shrinks to the off-state area and nothing is drawn; once on, the
  // whole rectangle takes the mouse again before the frame is drawn.
  if (mBinding.GetValue(0) < 0.5)
  {
    mTargetArea = mOffTargetArea;
    return true;
  }
  mTargetArea = mRect;
  return IBitmapControl::Draw(pGraphics);
}
