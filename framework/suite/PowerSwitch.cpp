/*
 * Keeps its own copy of the strip and a current frame. A press and a release each step one frame,
 * wrapping past the strip's end to the off frame, and a plug value picks the on or off frame
 * directly.
 */
#include "PowerSwitch.h"

#include "editor/IGraphics.h"

PowerSwitch::PowerSwitch(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pBitmap, int stackOn,
                         int stackOff, IChannelBlend::EBlendMethod blendMethod)
  : ISwitchControl(pPlug, x, y, binding.GetParamIdx(0), pBitmap, blendMethod),
    mSwitchBitmap(pBitmap ? *pBitmap : IBitmap()), mFrame(stackOff), mStackOn(stackOn), mStackOff(stackOff)
{
}

void PowerSwitch::NextFrame()
{
  if (++mFrame > mSwitchBitmap.FrameCount()) mFrame = mStackOff;
}

bool PowerSwitch::Draw(IGraphics* pGraphics)
{
  const int n = mSwitchBitmap.FrameCount();
  if (mFrame > n) mFrame = mStackOff;
  // Frames set in code may lie outside the strip; the editor must only ever see one inside it.
  const int frame = mFrame < 1 ? 1 : (mFrame > n ? n : mFrame);
  return pGraphics->DrawBitmap(&mSwitchBitmap, &mRect, frame, &mBlend);
}

void PowerSwitch::SetValueFromPlug(double value, int entry)
{
  // Above 0.5 counts as on, the same threshold the release toggles on.
  mFrame = value > 0.5 ? mStackOn : mStackOff;
  IControl::SetValueFromPlug(value, entry);
}

void PowerSwitch::OnMouseDown(int, int, IMouseMod*)
{
  NextFrame();
  SetDirty(true);
}

void PowerSwitch::OnMouseUp(int, int)
{
  NextFrame();
  mBinding.SetValue(0, mBinding.GetValue(0) <= 0.5 ? 1.0 : 0.0);
  SetDirty(true);
}
