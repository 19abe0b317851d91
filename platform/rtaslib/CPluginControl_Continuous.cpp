/*
 * Converts a 0..1 fraction to int32 by rounding and shifting, so 0 gives -2147483648 and 1 gives
 * 2147483647.
 */
#include "CPluginControl_Continuous.h"

#include <cmath>

int32_t CPluginControl_Continuous::Int32FromFraction(double x)
{
  if (!(x > 0.0)) x = 0.0;
  if (x > 1.0) x = 1.0;
  return (int32_t)(std::floor(x * 4294967295.0 + 0.5) - 2147483648.0);
}

double CPluginControl_Continuous::FractionFromInt32(int32_t value)
{
  return ((double)value + 2147483648.0) / 4294967295.0;
}
