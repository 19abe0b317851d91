/*
 * Implements the control base. Values from the plug are stored and redrawn but not sent back.
 * Values from the user are stored, redrawn and pushed through SetDirty to PushParameterToPlugin.
 * Host gestures wrap press, release and double-click. mDirty and mRedrawRequested together decide
 * how many draw passes a change gets.
 */
#include "IControl.h"

#include "IGraphics.h"
#include "plug/IParam.h"
#include "plug/IPlugBase.h"

#include <cmath>

IControl::IControl(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding, IChannelBlend blend)
  : mPlug(pPlug), mRect(rect), mTargetArea(rect), mBinding(binding), mBlend(blend)
{
}

IControl::IControl(IPlugBase* pPlug, IRECT rect, int paramIdx, IChannelBlend blend)
  : IControl(pPlug, rect, ParamBinding::ForParam(pPlug, paramIdx), blend)
{
}

IControl::~IControl() {}

bool IControl::BeginGesture()
{
  // At most one gesture is open per control. A second press before the release begins nothing, and
  // the open one stays tied to its first parameter.
  if (mGestureOpen || !mPlug) return false;
  const int idx = mBinding.GetParamIdx(0);
  if (idx < 0) return false;
  mGestureOpen = true;
  mGestureParamIdx = idx;
  mPlug->BeginInformHostOfParamChange(idx);
  return true;
}

void IControl::EndGesture()
{
  if (!mGestureOpen) return;
  mGestureOpen = false;
  mPlug->EndInformHostOfParamChange(mGestureParamIdx);
}

void IControl::HandleMouseDown(int x, int y, IMouseMod* pMod)
{
  BeginGesture();
  OnMouseDown(x, y, pMod);
}

void IControl::HandleMouseUp(int x, int y)
{
  // The handler runs before the gesture ends, so a value pushed on release still falls inside the
  // gesture.
  OnMouseUp(x, y);
  EndGesture();
}

void IControl::OnMouseDrag(int, int, int, int, IMouseMod*) {}

void IControl::OnMouseDblClick(int, int, IMouseMod*)
{
  // The gesture is ended below only when this call began it, so a double-click during a held press
  // leaves that gesture to its release.
  const bool began = BeginGesture();
  for (int e = 0; e < mBinding.NEntries(); ++e)
  {
    const double d = mBinding.GetDefaultValue(e);
    // A negative default means the entry has not yet been given one (see SetValueFromPlug), so it
    // is skipped.
    if (d < 0.0) continue;
    mBinding.SetValue(e, d);
    SetDirty(true);
  }
  if (began) EndGesture();
}

void IControl::OnMouseWheel(int, int, IMouseMod* pMod, int d)
{
  // With d = 3, entry 0 moves by 0.03, or by 0.003 with control or shift.
  const double step = (pMod && (pMod->C || pMod->S)) ? 0.001 : 0.01;
  mBinding.SetValue(0, mBinding.GetValue(0) + d * step);
  SetDirty(true);
}

void IControl::OnKeyDown(int, int, int) {}
void IControl::OnMouseOver(int, int, IMouseMod*) {}
void IControl::OnMouseOut() {}

void IControl::SetValueFromPlug(double value, int entry)
{
  if (!mBinding.HasEntry(entry) || !std::isfinite(value)) return;
  // The first plug value for an entry with no default also becomes its default and is always
  // applied. A later value equal to the current one is dropped without a redraw.
  if (mBinding.GetDefaultValue(entry) < 0.0)
    mBinding.SetDefaultValue(entry, value);
  else if (value == mBinding.GetValue(entry))
    return;
  mBinding.SetValue(entry, value);
  // Not pushed back, so a plug change never comes back to the plug as a GUI change.
  ValueChanged(false);
}

void IControl::SetValueFromPlug(const WDL_String& text, int entry)
{
  mBinding.SetValue(entry, text);
  ValueChanged(false);
}

void IControl::ValueChanged(bool pushToPlug)
{
  // SetClean after the first pass copies mRedrawRequested into mDirty, so the control is drawn in
  // the next pass as well.
  SetDirty(pushToPlug);
  mRedrawRequested = true;
}

void IControl::SetTooltipFromPlug(WDL_String& text, int)
{
  if (mPlug && mPlug->GetGUI()) mPlug->GetGUI()->SetTooltip(this, text);
  mTooltip = text;
}

void IControl::SetValueFromUserInput(double value, int entry)
{
  if (!mBinding.HasEntry(entry) || !std::isfinite(value)) return;
  const double current = mBinding.GetValue(entry);
  // Current 0.5 and typed 0.5 + 1e-14 is treated as no change: nothing is stored or pushed.
  if (value - 1e-13 <= current && current <= value + 1e-13) return;
  mBinding.SetValue(entry, value);
  ValueChanged(true);
}

void IControl::SetValueFromUserInput(const WDL_String& text, int entry)
{
  mBinding.SetValue(entry, text);
  ValueChanged(true);
}

void IControl::Hide(bool hide)
{
  mHidden = hide;
  mRedrawRequested = true;
  SetDirty(false);
}

void IControl::GrayOut(bool gray)
{
  mGrayedOut = gray;
  // Ungraying sets the weight to 1.0, whatever it was before graying.
  mBlend.mWeight = gray ? 0.25f : 1.0f;
  SetDirty(false);
}

bool IControl::IsHit(int x, int y)
{
  return mTargetArea.Contains(x, y);
}

void IControl::SetDirty(bool pushToPlug)
{
  mDirty = true;
  if (!pushToPlug) return;
  for (int e = 0; e < mBinding.NEntries(); ++e) PushParameterToPlugin(e);
}

void IControl::SetClean()
{
  // With mRedrawRequested true, mDirty stays true for one more pass, then the next SetClean clears
  // both.
  mDirty = mRedrawRequested;
  mRedrawRequested = false;
}

bool IControl::IsDirty()
{
  return mDirty;
}

void IControl::OnGUIIdle() {}
void IControl::OnMouseDown(int, int, IMouseMod*) {}
void IControl::OnMouseUp(int, int) {}

void IControl::PushParameterToPlugin(int entry)
{
  const ParamState* s = mBinding.GetState(entry);
  if (!mPlug || !s || s->mReadOnly) return;
  const int idx = mBinding.GetParamIdx(entry);
  if (idx < 0) return;
  // Written so that a value that is not a number fails every test and is never sent.
  const double v = s->mValue;
  if (!std::isfinite(v)) return;
  // The entry's own range applies: a value of 1.2 with a range of 0..1 is sent as 1.
  const double clamped = v < s->mClampLow ? s->mClampLow : (v > s->mClampHigh ? s->mClampHigh : v);
  mPlug->SetParameterFromGUI(idx, clamped, s->mText.Get());
}

void IControl::PromptUserInput()
{
  // Needs an open editor and a bound parameter; otherwise nothing is asked.
  if (mPromptDisabled || !mPlug || !mPlug->GetGUI()) return;
  const int idx = mBinding.GetParamIdx(0);
  IParam* p = idx >= 0 ? mPlug->GetParam(idx) : nullptr;
  if (!p) return;
  mPlug->GetGUI()->PromptUserInput(this, p);
  mRedrawRequested = true;
}
