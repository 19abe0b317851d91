#include "KyrIOSensor.h"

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
