#include "VUMeter.h"

#include "editor/IGraphics.h"

#include <cmath>

VUMeter::VUMeter(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pMeter, IBitmap* pSecond,
                 bool invert, double rangeDb)
  : IBitmapControl(pPlug, x, y, binding, pMeter, IChannelBlend::kBlendNone), mRangeDb(rangeDb), mInvert(invert),
    mSecondBitmap(pSecond ? *pSecond : IBitmap())
{
}

int VUMeter::FrameForLevel(float level) const
{
  const int n = mBitmap.FrameCount();
  if (n <= 2 || std::isnan(level)) return 1;
  // Silence and below read as minus infinity dB: the bottom of the meter, not a NaN.
  const float db = level > 0.0f ? 20.0f * log10f(level) : -INFINITY;
  double position = db / mRangeDb + 1.0;
  // Far outside the range the position only has to stay far outside it; a double beyond the float range would
  // make the conversion undefined.
  if (position > 1e30) position = 1e30;
  if (position < -1e30) position = -1e30;
  float p = (float)position;
  if (mInvert) p = 1.0f - p;
  const float f = (float)n * p + 1.0f;
  // The top answers N - 1 itself: above 2^24 frames (float)(N - 1) rounds up, past the int range for the
  // largest strips.
  if (f >= (float)(n - 1)) return n - 1;
  // Clamped before the conversion: below the range the meter rests on frame 1 instead of vanishing.
  if (!(f >= 1.0f)) return 1;
  return (int)f;
}

int VUMeter::SecondFrame() const
{
  const int n2 = mSecondBitmap.FrameCount();
  double v = mBinding.GetValue(0);
  v = std::isfinite(v) ? (v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v)) : 0.0;
  const double f = n2 * v + 1.0;
  return f < n2 - 1 ? (int)f : n2 - 1;
}

bool VUMeter::Draw(IGraphics* pGraphics)
{
  if (!mInput) return true;
  pGraphics->DrawBitmap(&mBitmap, &mRect, FrameForLevel(mInput->load(std::memory_order_relaxed)), &mBlend);
  if (mBinding.NEntries() >= 2)
  {
    IRECT r(mRect.L + 33, mRect.T + 53, &mSecondBitmap);
    pGraphics->DrawBitmap(&mSecondBitmap, &r, SecondFrame(), &mBlend);
  }
  return true;
}
