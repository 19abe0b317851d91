/*
 * Implements two bitmap controls bound to one parameter each. The menu control prompts on a left
 * or right press. The masked vertical control draws its image's first frame with the top clipped
 * away, so the shown part grows upward as entry 0 rises.
 */
#include "IBitmapMenuControl.h"

#include "editor/IGraphics.h"

#include <cmath>

IBitmapMenuControl::IBitmapMenuControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                                       IChannelBlend::EBlendMethod blendMethod)
  : IBitmapControl(pPlug, x, y, ParamBinding::ForParam(pPlug, paramIdx), pBitmap, blendMethod)
{
  mDoubleClickAsPress = true;
}

void IBitmapMenuControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  if (pMod && (pMod->L || pMod->R)) PromptUserInput();
}

IMaskedVerticalBitmapControl::IMaskedVerticalBitmapControl(IPlugBase* pPlug, int x, int y, int paramIdx,
                                                           IBitmap* pBitmap, IChannelBlend::EBlendMethod blendMethod)
  : IBitmapControl(pPlug, x, y, ParamBinding::ForParam(pPlug, paramIdx), pBitmap, blendMethod)
{
  mDoubleClickAsPress = true;
}

bool IMaskedVerticalBitmapControl::Draw(IGraphics* pGraphics)
{
  double v = mBinding.GetValue(0);
  // A NaN or infinite value draws nothing; other values are clamped to 0..1.
  v = std::isfinite(v) ? (v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v)) : 0.0;
  IRECT r = mRect;
  // For example, with T = 20, B = 120 and v = 0.25, r.T is 120 - 25 = 95, and the source is read
  // from 75 pixels down.
  r.T = (int)(mRect.B - (mRect.B - mRect.T) * v);
  // The image stays where it is and is uncovered from the bottom: the source starts as far down as the top.
  return pGraphics->DrawBitmap(&mBitmap, &r, 0, r.T - mRect.T, &mBlend);
}
