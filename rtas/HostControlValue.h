// How a parameter's normalised value travels as a continuous host control's signed 32-bit value, both ways.
// The two ends of the int32 range are normalised 0 and 1.
#pragma once

#include <cmath>
#include <cstdint>

// x is clamped to 0..1 first (NaN is 0), so the conversion to int32 is always defined.
inline int32_t HostValueFromNormalized(double x)
{
  if (!(x > 0.0)) x = 0.0;
  if (x > 1.0) x = 1.0;
  return (int32_t)(std::floor(x * 4294967295.0 + 0.5) + (-2147483648.0));
}

inline double NormalizedFromHostValue(int32_t value)
{
  return ((double)value + 2147483648.0) / 4294967295.0;
}
