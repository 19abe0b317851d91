// A value that moves linearly to a new target over a fixed number of samples, so that gain and coefficient
// changes do not click. LinearRamp is the single-precision form every kernel uses; the double form exists for
// filter coefficients that need it.
#pragma once

#include <cmath>

template <typename T>
class BasicLinearRamp
{
public:
  static constexpr int DEFAULT_LENGTH = 512;

  explicit BasicLinearRamp(int length = DEFAULT_LENGTH)
    : mLength(length), mRemaining(0), mTarget(0), mCurrent(0), mStep(0) {}

  // Starts a ramp from the last value produced towards v. A ramp interrupted half-way continues from where it
  // is; a finished one starts from its last computed value, which may differ from the target by rounding.
  // A non-finite v is refused (answer false): it would make every later ramp non-finite as well.
  bool restart(T v)
  {
    if (!std::isfinite(v)) return false;
    if (!std::isfinite(mCurrent)) mCurrent = v;
    mStep = (v - mCurrent) / (T)mLength;
    mRemaining = mLength;
    mTarget = v;
    return true;
  }

  // The value for the next sample: length equal steps, then the target exactly.
  T next()
  {
    if (mRemaining != 0)
    {
      --mRemaining;
      mCurrent += mStep;
      return mCurrent;
    }
    return mTarget;
  }

  bool isRamping() const { return mRemaining != 0; }
  int length() const { return mLength; }
  int remaining() const { return mRemaining; }
  T target() const { return mTarget; }
  T current() const { return mCurrent; }
  T step() const { return mStep; }

private:
  int mLength;
  int mRemaining;
  T mTarget;
  T mCurrent;
  T mStep;
};

using LinearRamp = BasicLinearRamp<float>;
using LinearRampD = BasicLinearRamp<double>;
