// A continuous host control whose int32 maps linearly onto [min, max] in the control's units. Values are stored
// as given: the step is for the host's display and nudging, never applied to a stored value.
#pragma once

#include "CPluginControl_Continuous.h"
#include "UnitPrefix.h"

class CPluginControl_Linear : public CPluginControl_Continuous
{
public:
  // The default int32 is def's place in [min, max] (a range without width maps everything to its minimum).
  // The prefix range [begin, end) points into a table that outlives the control.
  CPluginControl_Linear(uint32_t id, const char* name, double min, double max, double step, double def,
                        bool automatable, const UnitPrefix* prefixBegin, const UnitPrefix* prefixEnd);

  double ValueForDisplay(int32_t value) const override;

  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetDefault() const { return mDef; }
  const UnitPrefix* PrefixBegin() const { return mPrefixBegin; }
  const UnitPrefix* PrefixEnd() const { return mPrefixEnd; }

private:
  double mMin, mMax, mStep, mDef;
  const UnitPrefix* mPrefixBegin;
  const UnitPrefix* mPrefixEnd;
};
