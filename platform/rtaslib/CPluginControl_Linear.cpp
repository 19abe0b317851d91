/*
 * Maps a linear control's [min, max] onto the continuous int32 range. The default is placed as a
 * fraction of that range, and a display value comes back by linear interpolation.
 */
#include "CPluginControl_Linear.h"

namespace
{
double Fraction(double min, double max, double value)
{
  // When min is equal to or above max the fraction is 0. A def outside [min, max] gives a fraction
  // that Int32FromFraction clamps.
  return max > min ? (value - min) / (max - min) : 0.0;
}
} // namespace

CPluginControl_Linear::CPluginControl_Linear(uint32_t id, const char* name, double min, double max, double step,
                                             double def, bool automatable, const UnitPrefix* prefixBegin,
                                             const UnitPrefix* prefixEnd)
  : CPluginControl_Continuous(id, name, Int32FromFraction(Fraction(min, max, def)), automatable), mMin(min),
    mMax(max), mStep(step), mDef(def), mPrefixBegin(prefixBegin), mPrefixEnd(prefixEnd)
{
}

double CPluginControl_Linear::ValueForDisplay(int32_t value) const
{
  return mMin + (mMax - mMin) * FractionFromInt32(value);
}
