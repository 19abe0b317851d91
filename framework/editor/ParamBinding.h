// The parameters an editor control is tied to: an ordered list of entries, each naming a parameter directly or
// through another parameter's value, and each keeping the control's own normalised copy of that value.
#pragma once

#include "WDL_String.h"

#include <vector>

class IPlugBase;
class IParam;

// One binding entry. Entries copy by value, index table and text included.
struct ParamState
{
  int mId = -1;          // parameter index, or the base index when an offset parameter is set; -1 names none
  int mOffsetId = -1;    // offset parameter, -1 for none
  int mOffsetStride = 1; // negative: the offset parameter's value selects from mIndexTable
  double mValue = 0.0;   // the control's normalised copy
  double mDefault = -1.0; // normalised default last looked up, -1 until asked
  double mClampLow = 0.0, mClampHigh = 1.0; // range of a pushed value
  double mValueOn = 0.0, mRangeOn = 1.0;    // active range, read only by ParameterInRange
  WDL_String mText;
  bool mReadOnly = false; // kept in step with the plug, never pushed to it
  bool mInvert = false;   // inverts ParameterInRange
  // Each entry keeps its own table, so that two entries with tables never resolve through each other's.
  std::vector<int> mIndexTable;

  bool ParameterInRange(double x) const;
};

// A value type: controls take it by value and keep their own copy. Every operation runs on the editor's thread.
class ParamBinding
{
public:
  ParamBinding(IPlugBase* pPlug, int id, double valueOn, double rangeOn, int offsetId, int offsetStride,
               bool readOnly, const std::vector<int>& indexTable, bool invert);

  // One entry naming the parameter directly (-1 names none), with the default ranges.
  static ParamBinding ForParam(IPlugBase* pPlug, int paramIdx)
  {
    return ParamBinding(pPlug, paramIdx, 0.0, 1.0, -1, 1, false, {}, false);
  }

  void AddBinding(int id, double valueOn, double rangeOn, int offsetId, int offsetStride, bool readOnly,
                  const std::vector<int>& indexTable, bool invert);

  int NEntries() const { return (int)mParams.size(); }
  bool HasEntry(int entry) const { return entry >= 0 && entry < NEntries(); }

  // The parameter index the entry names now, or -1: no such entry, no parameter, a missing offset parameter,
  // or an offset value whose index is not a number, does not fit an int or lies outside the index table.
  int GetParamIdx(int entry) const;
  // 0 for an entry that does not exist.
  double GetValue(int entry) const;
  // Empty for an entry that does not exist.
  const WDL_String& GetStringValue(int entry) const;
  // Entries whose offset parameter is this entry's parameter first take their parameter's current value (or
  // text) from the plug; then this entry takes the given one. A value that is not a number, or infinite, is
  // ignored, so that it can never reach a parameter.
  void SetValue(int entry, double value);
  void SetValue(int entry, const WDL_String& text);
  // The normalised default of the named parameter, remembered in the entry; -1 when the entry names none.
  double GetDefaultValue(int entry);
  // The named parameter's default becomes min + (max - min) * normalized, whatever its law.
  void SetDefaultValue(int entry, double normalized);

  const ParamState* GetState(int entry) const { return HasEntry(entry) ? &mParams[(size_t)entry] : nullptr; }
  ParamState* GetState(int entry) { return HasEntry(entry) ? &mParams[(size_t)entry] : nullptr; }
  IPlugBase* GetPlug() const { return mPlug; }

private:
  IParam* NamedParam(int entry) const;
  // Refreshes, through refresh(state, param), every entry that follows entry's parameter.
  template <class Refresh>
  void RefreshFollowers(int entry, Refresh refresh);

  IPlugBase* mPlug;
  std::vector<ParamState> mParams;
};
