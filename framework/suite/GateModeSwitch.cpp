/*
 * Lays five buttons along the strip's lower edge; clicking button i sets entry 0 to i / 4.
 */
#include "GateModeSwitch.h"

GateModeSwitch::GateModeSwitch(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
  : ISwitchControl(pPlug, x, y, paramIdx, pBitmap, blendMethod)
{
  for (int i = 0; i < 5; ++i)
    mModeRects.push_back(IRECT(mRect.L + 12 + 33 * i, mRect.T + 77, mRect.L + 42 + 33 * i, mRect.T + 93));
}

void GateModeSwitch::OnMouseDown(int x, int y, IMouseMod*)
{
  for (size_t i = 0; i < mModeRects.size(); ++i)
  {
    if (!mModeRects[i].Contains(x, y)) continue;
    // Buttons 0..4 give 0, 0.25, 0.5, 0.75 and 1.0.
    mBinding.SetValue(0, (double)i * 0.25);
    break;
  }
  SetDirty(true);
}
