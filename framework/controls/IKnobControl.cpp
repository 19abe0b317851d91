/*
 * Implements the knob family. IKnobControl turns drags into a new entry 0 value and maps that
 * value linearly onto an angle. The subclasses differ only in how they draw: a line, a rotated
 * image, a film-strip frame, or a rotated mask. Drags are continuous, scaled by the rectangle's
 * size, or, for a discrete knob with a found parameter, stepped per accumulated pixels. Alt-press
 * restores the default.
 */
#include "IKnobControl.h"

#include "editor/IBitmapControl.h"
#include "editor/IGraphics.h"
#include "plug/IParam.h"
#include "plug/IPlugBase.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double kPi = 3.141592653589793;


// A missing bitmap becomes a default-constructed IBitmap, so members never hold a null image.
IBitmap CopyOf(const IBitmap* pBitmap)
{
  return pBitmap ? *pBitmap : IBitmap();
}

// Radii and angles are kept as floats; a double beyond the float range would make the conversion undefined.
float ToFloat(double v)
{
  // Only NaN fails v == v, and it becomes 0.
  if (!(v == v)) return 0.0f;
  return (float)(v > FLT_MAX ? FLT_MAX : (v < -FLT_MAX ? -FLT_MAX : v));
}

double Clamp01(double v)
{
  return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}
} // namespace

IKnobControl::IKnobControl(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding, EDirection direction,
                           double gearing, bool discrete)
  : IControl(pPlug, rect, binding), mDirection(direction), mGearing(gearing), mDiscrete(discrete)
{
}

bool IKnobControl::DraggedValue(int dX, int dY, IMouseMod* pMod, double* pValue)
{
  // Holding the right button divides every movement by 4, for finer control.
  const double g = (pMod && pMod->R) ? 4.0 : 1.0;
  const double value = mBinding.GetValue(0);
  const int idx = mBinding.GetParamIdx(0);
  // The stepped path needs discrete mode, a plug and a bound parameter; without any of these the
  // continuous path is taken.
  const IParam* p = (mDiscrete && mPlug && idx >= 0) ? mPlug->GetParam(idx) : nullptr;
  if (p)
  {
    // One step of the parameter per gearing x g pixels, the same whichever way the knob works.
    int& acc = mDirection == kHorizontal ? mAccumX : mAccumY;
    // For any direction other than horizontal, the reference binds to mAccumY, but for directions
    // other than the two handled it returns before the reference is used.
    if (mDirection != kHorizontal && mDirection != kVertical) return false;
    acc += mDirection == kHorizontal ? dX : dY;
    const double threshold = mGearing * g;
    if (std::abs(acc) < threshold) return false;
    const double span = p->mMax - p->mMin;
    // With min 0, max 10, step 1 and gearing 4, 4 pixels give 4 * 0.1 / 4 = 0.1, one step; 5
    // pixels give 0.125.
    const double delta = span > 0.0 ? std::abs(acc) * (p->mStep / span) / mGearing / g : 0.0;
    // Horizontally, rightward movement raises the value. Vertically, upward movement raises it,
    // since screen y grows downward.
    const bool up = mDirection == kHorizontal ? acc > 0 : acc < 0;
    // The whole accumulated movement is used once, so leftover pixels do not carry into the next
    // step.
    acc = 0;
    *pValue = up ? value + delta : value - delta;
    return true;
  }
  if (mDirection == kHorizontal)
  {
    const int w = mRect.R - mRect.L;
    if (w == 0) return false;
    *pValue = value + (double)dX / w / mGearing / g;
    return true;
  }
  if (mDirection == kVertical)
  {
    // T - B is negative, so an upward drag (negative dY) raises the value: with a height of 100
    // and dY = -20, the value rises by 0.2.
    const int h = mRect.T - mRect.B;
    if (h == 0) return false;
    *pValue = value + (double)dY / h / mGearing / g;
    return true;
  }
  return false;
}

void IKnobControl::OnMouseDrag(int, int, int dX, int dY, IMouseMod* pMod)
{
  double v;
  // The value is clamped to 0..1 before the push, and the control is marked dirty even when the
  // drag produced no change.
  if (DraggedValue(dX, dY, pMod, &v)) mBinding.SetValue(0, Clamp01(v));
  SetDirty(true);
}

void IKnobControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  // Only a press with Alt held does anything: it resets entry 0 to its default.
  if (!pMod || !pMod->A) return;
  mBinding.SetValue(0, mBinding.GetDefaultValue(0));
  SetDirty(true);
}

double IKnobControl::AngleFor(double minAngle, double maxAngle) const
{
  // This is linear interpolation between the two angles; entry 0 is used as stored, without
  // clamping.
  return minAngle + (maxAngle - minAngle) * mBinding.GetValue(0);
}

IKnobLineControl::IKnobLineControl(IPlugBase* pPlug, IRECT rect, int paramIdx, const IColor* pColor,
                                   double innerRadius, double outerRadius, double minAngle, double maxAngle,
                                   EDirection direction, double gearing, bool discrete)
  : IKnobControl(pPlug, rect, ParamBinding::ForParam(pPlug, paramIdx), direction, gearing, discrete),
    mColor(pColor ? *pColor : COLOR_BLACK), mMinAngle(ToFloat(minAngle)), mMaxAngle(ToFloat(maxAngle)),
    mInnerRadius(ToFloat(innerRadius)), mOuterRadius(ToFloat(outerRadius))
{
  mBlend = IChannelBlend(IChannelBlend::kBlendClobber, 1.0f);
  // An outer radius of 0 means half the rectangle's width.
  if (outerRadius == 0.0) mOuterRadius = (float)((rect.R - rect.L) * 0.5);
}

bool IKnobLineControl::Draw(IGraphics* pGraphics)
{
  const float cx = (mRect.L + mRect.R) * 0.5f, cy = (mRect.T + mRect.B) * 0.5f;
  const double a = AngleFor(mMinAngle, mMaxAngle);
  const float s = (float)std::sin(a), c = (float)std::cos(a);
  // With screen y pointing down, angle 0 points straight up and positive angles turn clockwise.
  return pGraphics->DrawLine(&mColor, cx + mInnerRadius * s, cy - mInnerRadius * c, cx + mOuterRadius * s,
                             cy - mOuterRadius * c, &mBlend, true);
}

IKnobRotaterControl::IKnobRotaterControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                                         double minAngle, double maxAngle, int yOffsetZeroDeg, EDirection direction,
                                         double gearing, bool)
  : IKnobControl(pPlug, IRECT(x, y, pBitmap), ParamBinding::ForParam(pPlug, paramIdx), direction, gearing, false),
    mBitmap(CopyOf(pBitmap)), mMinAngle(minAngle), mMaxAngle(maxAngle), mYOffset(yOffsetZeroDeg)
{
}

bool IKnobRotaterControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->DrawRotatedBitmap(&mBitmap, (mRect.L + mRect.R) / 2, (mRect.T + mRect.B) / 2,
                                      AngleFor(mMinAngle, mMaxAngle), mYOffset, &mBlend);
}

IKnobMultiControl::IKnobMultiControl(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pBitmap,
                                     EDirection direction, double gearing, bool discrete)
  : IKnobControl(pPlug, IRECT(x, y, pBitmap), binding, direction, gearing, discrete), mBitmap(CopyOf(pBitmap))
{
}

bool IKnobMultiControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->DrawBitmap(&mBitmap, &mRect, FilmStripFrame(mBitmap, mBinding.GetValue(0)), &mBlend);
}

IKnobRotatingMaskControl::IKnobRotatingMaskControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBase,
                                                   IBitmap* pMask, IBitmap* pTop, double minAngle, double maxAngle,
                                                   EDirection direction, double gearing, bool discrete)
  : IKnobControl(pPlug, IRECT(x, y, pBase), ParamBinding::ForParam(pPlug, paramIdx), direction, gearing, discrete),
    mBase(CopyOf(pBase)), mMask(CopyOf(pMask)), mTop(CopyOf(pTop)), mMinAngle(minAngle), mMaxAngle(maxAngle)
{
}

bool IKnobRotatingMaskControl::Draw(IGraphics* pGraphics)
{
  // The knob keeps radians, as every knob does; the mask drawing takes degrees.
  const double degrees = AngleFor(mMinAngle, mMaxAngle) * 180.0 / kPi;
  return pGraphics->DrawRotatedMask(&mBase, &mMask, &mTop, mRect.L, mRect.T, degrees, &mBlend);
}

IKnobOverlayControl::IKnobOverlayControl(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding,
                                         IBitmap* pBitmap, EDirection direction, double gearing, bool discrete)
  : IKnobControl(pPlug, rect, binding, direction, gearing, discrete), mBitmap(CopyOf(pBitmap))
{
}

bool IKnobOverlayControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->DrawBitmap(&mBitmap, &mRect, FilmStripFrame(mBitmap, mBinding.GetValue(0)), &mBlend);
}

// A meter is a vertical knob with gearing 4 and no stepping, drawn as a film-strip frame chosen by
// entry 0.
IMeterControl::IMeterControl(IPlugBase* pPlug, int paramIdx, int x, int y, IBitmap* pBitmap)
  : IKnobControl(pPlug, IRECT(x, y, pBitmap), ParamBinding::ForParam(pPlug, paramIdx), kVertical, 4.0, false),
    mBitmap(CopyOf(pBitmap))
{
}

bool IMeterControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->DrawBitmap(&mBitmap, &mRect, FilmStripFrame(mBitmap, mBinding.GetValue(0)), &mBlend);
}
