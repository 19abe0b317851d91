#include "KyrIOSensor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

KyrIOSensor::KyrIOSensor()
  : mLow(LOW_THRESHOLD), mHigh(HIGH_THRESHOLD), mSuspended(false)
{
  mIn.target = nullptr;
  mOut.target = nullptr;
  resetSide(mIn);
  resetSide(mOut);
}

void KyrIOSensor::SetTargets(int32_t* inputTarget, int32_t* outputTarget)
{
  mIn.target = inputTarget;
  mOut.target = outputTarget;
}

void KyrIOSensor::resetSide(Side& side)
{
  side.hold = 0;
  side.state = 0;
  side.peak = 0.0f;
  side.count = 0;
  if (side.target) *side.target = 0;
}

void KyrIOSensor::Reset()
{
  resetSide(mIn);
  resetSide(mOut);
}

void KyrIOSensor::Suspend()
{
  mSuspended = true;
  Reset();
}

void KyrIOSensor::Resume() { mSuspended = false; }

void KyrIOSensor::endPeriod(Side& side)
{
  // A peak equal to either threshold is class 1.
  const int32_t cls = side.peak < mLow ? 0 : (side.peak > mHigh ? 2 : 1);
  side.peak = 0.0f;
  if (cls > side.state)
  {
    side.state = cls;
    if (side.target) *side.target = cls;
    side.hold = HOLD_PERIODS;
  }
  else if (cls < side.state)
  {
    if (side.hold != 0)
    {
      --side.hold;
    }
    else
    {
      side.state = cls;
      if (side.target) *side.target = cls;
      side.hold = HOLD_PERIODS;
    }
  }
  // Equal class: nothing changes, the hold included.
}

float KyrIOSensor::blockPeak(float peak, const float* a, const float* b, unsigned long n)
{
  unsigned long i = 0;
#if defined(__SSE2__)
  // Per lane exactly the scalar rule: maxps(x, y) is x > y ? x : y, so a NaN in b, or in x, never raises the
  // peak, and the lanes' peaks combine in any order to the same value.
  if (n >= 4)
  {
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 p = _mm_set1_ps(peak);
    for (; i + 4 <= n; i += 4)
    {
      const __m128 fa = _mm_andnot_ps(sign, _mm_loadu_ps(a + i));
      const __m128 fb = _mm_andnot_ps(sign, _mm_loadu_ps(b + i));
      p = _mm_max_ps(_mm_max_ps(fa, fb), p);
    }
    p = _mm_max_ps(p, _mm_movehl_ps(p, p));
    p = _mm_max_ss(p, _mm_shuffle_ps(p, p, 1));
    peak = _mm_cvtss_f32(p);
  }
#endif
  for (; i < n; ++i)
  {
    const float fa = std::fabs(a[i]), fb = std::fabs(b[i]);
    const float x = fa > fb ? fa : fb;
    if (x > peak) peak = x;
  }
  return peak;
}

void KyrIOSensor::processSideBlock(Side& side, const float* a, const float* b, unsigned long n)
{
  if (mSuspended) return;
  unsigned long i = 0;
  while (i < n)
  {
    const uint32_t toBoundary = PERIOD - side.count % PERIOD;
    const unsigned long m = n - i < toBoundary ? n - i : toBoundary;
    side.peak = blockPeak(side.peak, a + i, b + i, m);
    side.count += (uint32_t)m;
    i += m;
    if ((side.count % PERIOD) == 0) endPeriod(side);
  }
}
