/*
 * Resolves each entry to a parameter index and keeps the entry's copies of its value, text and
 * default in step with the plug. An entry names its parameter directly, through base index plus
 * stride times an offset parameter's value, or through that value as a slot of its index table.
 * Setting an entry's value or text first refreshes every entry whose offset parameter is this
 * entry's parameter.
 */
#include "ParamBinding.h"

#include "plug/IParam.h"
#include "plug/IPlugBase.h"

#include <climits>
#include <cmath>

bool ParamState::ParameterInRange(double x) const
{
  // With valueOn 0.25 and rangeOn 0.5, x is in for 0.25 <= x < 0.75 - 1e-8; a range of exactly 1
  // has no upper end.
  const bool in = mRangeOn == 1.0 ? x >= mValueOn : (x >= mValueOn && x < mValueOn + mRangeOn - 1e-8);
  return in != mInvert;
}

ParamBinding::ParamBinding(IPlugBase* pPlug, int id, double valueOn, double rangeOn, int offsetId, int offsetStride,
                           bool readOnly, const std::vector<int>& indexTable, bool invert)
  : mPlug(pPlug)
{
  AddBinding(id, valueOn, rangeOn, offsetId, offsetStride, readOnly, indexTable, invert);
}

void ParamBinding::AddBinding(int id, double valueOn, double rangeOn, int offsetId, int offsetStride, bool readOnly,
                              const std::vector<int>& indexTable, bool invert)
{
  ParamState s;
  s.mId = id;
  s.mOffsetId = offsetId;
  s.mOffsetStride = offsetStride;
  s.mValueOn = valueOn;
  s.mRangeOn = rangeOn;
  s.mReadOnly = readOnly;
  s.mInvert = invert;
  s.mIndexTable = indexTable;
  mParams.push_back(s);
}

int ParamBinding::GetParamIdx(int entry) const
{
  const ParamState* s = GetState(entry);
  if (!s) return -1;
  if (s->mOffsetId < 0) return s->mId;
  const IParam* pOffset = mPlug ? mPlug->GetParam(s->mOffsetId) : nullptr;
  if (!pOffset) return -1;
  const double v = pOffset->mValue;
  if (s->mOffsetStride >= 0)
  {
    // Truncating a value outside the int range is undefined, so such a value names no parameter.
    const double idx = std::trunc((double)s->mId + (double)s->mOffsetStride * v);
    // A NaN fails both comparisons, so it names no parameter.
    if (!(idx >= 0.0 && idx <= (double)INT_MAX)) return -1;
    return (int)idx;
  }
  // A value of 2.7 selects slot 2; -0.5 truncates to -0.0, which passes the test below and selects
  // slot 0.
  const double slot = std::trunc(v);
  if (!(slot >= 0.0 && slot < (double)s->mIndexTable.size())) return -1;
  return s->mIndexTable[(size_t)slot];
}

double ParamBinding::GetValue(int entry) const
{
  const ParamState* s = GetState(entry);
  return s ? s->mValue : 0.0;
}

const WDL_String& ParamBinding::GetStringValue(int entry) const
{
  static const WDL_String sEmpty;
  const ParamState* s = GetState(entry);
  return s ? s->mText : sEmpty;
}

IParam* ParamBinding::NamedParam(int entry) const
{
  const int idx = GetParamIdx(entry);
  return (idx >= 0 && mPlug) ? mPlug->GetParam(idx) : nullptr;
}

template <class Refresh>
void ParamBinding::RefreshFollowers(int entry, Refresh refresh)
{
  // Callers check the entry first, so indexing here is in range; followers that name no parameter
  // now are skipped.
  const int id = mParams[(size_t)entry].mId;
  for (int j = 0; j < NEntries(); ++j)
  {
    if (mParams[(size_t)j].mOffsetId != id) continue;
    if (IParam* p = NamedParam(j)) refresh(mParams[(size_t)j], *p);
  }
}

void ParamBinding::SetValue(int entry, double value)
{
  if (!HasEntry(entry) || !std::isfinite(value)) return;
  RefreshFollowers(entry, [](ParamState& s, const IParam& p) { s.mValue = p.GetNormalized(); });
  // Set after the refresh, so an entry that follows its own parameter still ends with the given
  // value.
  mParams[(size_t)entry].mValue = value;
}

void ParamBinding::SetValue(int entry, const WDL_String& text)
{
  if (!HasEntry(entry)) return;
  if (mPlug)
  {
    // A parameter's text is a string that a host thread may rewrite (under the plug mutex) while it is copied.
    IPlugBase::IMutexLock lock(mPlug);
    RefreshFollowers(entry, [](ParamState& s, const IParam& p) { s.mText = p.mText; });
  }
  mParams[(size_t)entry].mText = text;
}

double ParamBinding::GetDefaultValue(int entry)
{
  const IParam* p = NamedParam(entry);
  // On failure the remembered mDefault is left as it was.
  if (!p) return -1.0;
  const double d = p->GetNormalized(p->mDefault);
  mParams[(size_t)entry].mDefault = d;
  return d;
}

void ParamBinding::SetDefaultValue(int entry, double normalized)
{
  IParam* p = NamedParam(entry);
  if (!p) return;
  double lo, hi;
  p->GetBounds(&lo, &hi);
  // With bounds 20 and 20000, 0.5 sets the default to 10010.
  p->mDefault = lo + (hi - lo) * normalized;
}
