/*
 * Runs a film-strip knob whose position follows mWarpParam, a copy of the bound parameter's range
 * under another law. Draw and SetValueFromPlug turn the parameter's value into a warp position.
 * SetValue, drag and wheel turn a warp position back into the parameter's own normalised value.
 * Without a bound parameter mWarped stays false, and each conversion passes the value through
 * unchanged.
 */
#include "WarpedKnobControl.h"

#include "editor/IBitmapControl.h"
#include "editor/IGraphics.h"
#include "plug/IPlugBase.h"

#include <cmath>

WarpedKnobControl::WarpedKnobControl(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pBitmap,
                                     EParamLaw law, EDirection direction, double gearing, bool discrete)
  : IKnobMultiControl(pPlug, x, y, binding, pBitmap, direction, gearing, discrete)
{
  const IParam* p = BoundParam();
  if (!p) return;
  mWarpParam.InitDouble(p->GetNameForHost(), p->mDefault, p->mMin, p->mMax, p->mStep, p->mAutomatable, p->mMeta, "",
                        "");
  // A logarithm of a range reaching 0 or below has no value anywhere.
  const bool logarithmic = law == kLawLog || law == kLawLog2 || law == kLawLog10;
  // A logarithmic law over a range reaching 0 or below is replaced by linear.
  mWarpParam.SetParamLaw(logarithmic && p->mMin <= 0.0 ? kLawLinear : law);
  mWarped = true;
}

const IParam* WarpedKnobControl::BoundParam() const
{
  const int idx = mBinding.GetParamIdx(0);
  return (mPlug && idx >= 0) ? mPlug->GetParam(idx) : nullptr;
}

double WarpedKnobControl::WarpPosition() const
{
  const IParam* p = mWarped ? BoundParam() : nullptr;
  return p ? mWarpParam.GetNormalized(p->mValue) : mBinding.GetValue(0);
}

void WarpedKnobControl::SetValue(double w)
{
  if (!std::isfinite(w)) return;
  const IParam* p = mWarped ? BoundParam() : nullptr;
  // Warp position goes to a real value through the warp law, then to the parameter's own
  // normalised value. The clamp catches anything that lands outside 0 to 1.
  double n = p ? p->GetNormalized(mWarpParam.FromNormalized(w)) : w;
  n = n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n);
  mBinding.SetValue(0, n);
}

void WarpedKnobControl::OnMouseDrag(int, int, int dX, int dY, IMouseMod* pMod)
{
  double w;
  // Only a value DraggedValue reports is applied; a redraw is asked for either way.
  if (DraggedValue(dX, dY, pMod, &w)) SetValue(w);
  SetDirty(true);
}

void WarpedKnobControl::OnMouseWheel(int, int, IMouseMod* pMod, int d)
{
  const double step = (pMod && (pMod->C || pMod->S)) ? 0.001 : 0.01;
  SetValue(mBinding.GetValue(0) + d * step);
  SetDirty(true);
}

bool WarpedKnobControl::Draw(IGraphics* pGraphics)
{
  // The frame comes from the warp position of the parameter's value, not from the binding's stored
  // value.
  return pGraphics->DrawBitmap(&mBitmap, &mRect, FilmStripFrame(mBitmap, WarpPosition()), &mBlend);
}

void WarpedKnobControl::SetValueFromPlug(double value, int entry)
{
  const IParam* p = mWarped && entry == 0 ? BoundParam() : nullptr;
  // For entry 0 the given value is ignored, and the position is recomputed from the parameter's
  // current value.
  IControl::SetValueFromPlug(p ? mWarpParam.GetNormalized(p->mValue) : value, entry);
}
