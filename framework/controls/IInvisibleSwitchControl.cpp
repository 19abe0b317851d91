/*
 * Implements two controls that draw nothing, both using a clobber blend and never prompting. The
 * switch flips entry 0 between 0 and 1 on each press. The tooltip control only occupies its
 * rectangle.
 */
#include "IInvisibleSwitchControl.h"

IInvisibleSwitchControl::IInvisibleSwitchControl(IPlugBase* pPlug, IRECT rect, int paramIdx)
  : IControl(pPlug, rect, paramIdx, IChannelBlend(IChannelBlend::kBlendClobber, 1.0f))
{
  mPromptDisabled = true;
}

bool IInvisibleSwitchControl::Draw(IGraphics*)
{
  return true;
}

void IInvisibleSwitchControl::OnMouseDown(int, int, IMouseMod*)
{
  // A value below 0.5 becomes 1; 0.5 or more becomes 0.
  mBinding.SetValue(0, mBinding.GetValue(0) < 0.5 ? 1.0 : 0.0);
  SetDirty(true);
}

ITooltipControl::ITooltipControl(IPlugBase* pPlug, IRECT rect, int paramIdx)
  : IControl(pPlug, rect, paramIdx, IChannelBlend(IChannelBlend::kBlendClobber, 1.0f))
{
  mPromptDisabled = true;
}

bool ITooltipControl::Draw(IGraphics*)
{
  return true;
}
