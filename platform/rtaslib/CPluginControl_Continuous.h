// The base of host controls whose int32 value spans a continuous range: the whole int32 range stands for the
// control's minimum to maximum, which the host shows in the control's own units.
#pragma once

#include "CPluginControl.h"

class CPluginControl_Continuous : public CPluginControl
{
public:
  using CPluginControl::CPluginControl;

  bool IsContinuous() const override { return true; }
  // The value shown for an int32 value. Any thread.
  virtual double ValueForDisplay(int32_t value) const = 0;

  // x in 0..1 (clamped; NaN is 0) as an int32, and back. Both ends of the int32 range are reached exactly.
  static int32_t Int32FromFraction(double x);
  static double FractionFromInt32(int32_t value);
};
