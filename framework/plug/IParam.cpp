// One automatable parameter: value laws, kind rules and host display texts.
#include "IParam.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "CopyCut.h"
#include "dsp/Maths.h"

namespace
{
// NaN counts as 0; the rest is limited to 0..1.
double Limit01(double n)
{
  if (!(n > 0.0)) return 0.0;
  return n > 1.0 ? 1.0 : n;
}

double Limit(double x, double lo, double hi)
{
  if (x < lo) return lo;
  return x > hi ? hi : x;
}

// An int cast of a value outside int's range (or NaN) is undefined; saturate first.
int SaturateToInt(double x)
{
  if (std::isnan(x)) return 0;
  if (x <= (double)INT_MIN) return INT_MIN;
  if (x >= (double)INT_MAX) return INT_MAX;
  return (int)x;
}

// Normalised position of t between lo and hi, 1 when the two are equal.
double Fraction(double t, double lo, double hi)
{
  return hi == lo ? 1.0 : (t - lo) / (hi - lo);
}

// Linear interpolation over points sorted so that key() ascends, holding the end points beyond them.
template <typename Key, typename Val>
double WalkCurve(const std::vector<IParam::Point>& pts, double at, Key key, Val val)
{
  if (pts.size() < 2) return -1.0;
  if (std::isnan(at)) return val(pts.front());
  for (size_t i = 0; i < pts.size(); ++i)
  {
    const IParam::Point& p = pts[i];
    if (key(p) < at) continue;
    if (key(p) == at || i == 0) return val(p);
    const IParam::Point& q = pts[i - 1];
    return val(q) + (val(p) - val(q)) * (at - key(q)) / (key(p) - key(q));
  }
  return val(pts.back());
}

// The first display-text record for exactly this value, or null.
template <typename Record>
const Record* FindRecord(const std::vector<Record>& records, double value)
{
  for (const Record& r : records)
    if (r.mValue == value) return &r;
  return nullptr;
}

// Every record for exactly this value gets fill(); when there is none, one filled record is appended.
template <typename Record, typename Fill>
void SetRecord(std::vector<Record>& records, double value, Fill fill)
{
  bool found = false;
  for (Record& r : records)
    if (r.mValue == value)
    {
      fill(r);
      found = true;
    }
  if (found) return;
  Record r{};
  r.mValue = value;
  fill(r);
  records.push_back(r);
}

// Smallest power of two at least max - min, and 1 for a range of 1 or less. Capped so that D fits an int.
int DiscreteSteps(double range)
{
  const int m = SaturateToInt(std::trunc(range));
  int d = 1;
  while (d < m && d < (1 << 30)) d <<= 1;
  return d;
}
} // namespace

IParam::IParam()
  : mKind(kTypeNone), mLaw(kLawNone), mValue(0.0), mMin(0.0), mMax(1.0), mStep(1.0), mDefault(0.0),
    mLawLo(0.0), mLawHi(0.0), mPowLnBase(0.0), mPowSpan(0.0), mSquareRange(0.0),
    mSquareInvRange(0.0), mDBB(0.0), mDBInvB(0.0), mDBBMinus1(0.0), mDBInvBMinus1(0.0), mDBInvLnB(0.0),
    mDBRange(0.0), mDBInvRange(0.0), mDiscreteSteps(1), mDecimals(0), mRatioFormat(nullptr),
    mAutomatable(false), mUseCurve(false), mMeta(false)
{
  mName[0] = mLabel[0] = mShortName[0] = '\0';
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        bool automatable, bool meta, const char* label, const char* shortName)
{
  if (mKind == kTypeNone) mKind = kTypeDouble;
  CopyCut(mName, name, kNameLen);
  CopyCut(mLabel, label, kLabelLen);
  CopyCut(mShortName, shortName, kShortNameLen);
  mValue = defaultVal;
  mDefault = defaultVal;
  mMin = minVal;
  mMax = (minVal + step > maxVal) ? minVal + step : maxVal;
  mStep = step;
  mAutomatable = automatable;
  mMeta = meta;

  int i = 0;
  for (double s = step; i <= 5 && s != std::floor(s); s *= 10.0) ++i;
  mDecimals = i;

  ReComputeLawValues();
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, bool automatable, bool meta,
                     const char* label, const char* shortName)
{
  if (mKind == kTypeNone) mKind = kTypeInt;
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, automatable, meta, label, shortName);
}

void IParam::InitEnum(const char* name, int defaultVal, int highestIndex, bool automatable, bool meta,
                      const char* label, const char* shortName)
{
  if (mKind == kTypeNone) mKind = kTypeEnum;
  InitDouble(name, defaultVal, 0.0, highestIndex, 1.0, automatable, meta, label, shortName);
}

void IParam::InitBool(const char* name, bool defaultVal, bool automatable, bool meta, const char* label,
                      const char* shortName)
{
  if (mKind == kTypeNone) mKind = kTypeBool;
  InitDouble(name, defaultVal ? 1.0 : 0.0, 0.0, 1.0, 1.0, automatable, meta, label, shortName);
  SetDisplayText(0.0, "Off", true);
  SetDisplayText(1.0, "On", true);
}

void IParam::SetParamLaw(EParamLaw law)
{
  mLaw = law;
  ReComputeLawValues();
}

void IParam::ReComputeLawValues()
{
  switch (mLaw)
  {
  case kLawLog:
    mLawLo = std::log(mMin);
    mLawHi = std::log(mMax);
    break;
  case kLawLog2:
    mLawLo = std::log(mMin) / std::log(2.0);
    mLawHi = std::log(mMax) / std::log(2.0);
    break;
  case kLawLog10:
    mLawLo = std::log10(mMin);
    mLawHi = std::log10(mMax);
    break;
  // base^min and base^max themselves leave the double range for ranges as ordinary as 20..20000; the laws
  // work with powers scaled by base^-max instead, which stay within -1..1.
  case kLawExp:
  case kLawPower2:
  case kLawPower10:
    mPowLnBase = mLaw == kLawExp ? 1.0 : std::log(mLaw == kLawPower2 ? 2.0 : 10.0);
    mPowSpan = std::expm1((mMin - mMax) * mPowLnBase);
    break;
  case kLawDiscrete:
    mDiscreteSteps = DiscreteSteps(mMax - mMin);
    break;
  case kLawSquare:
    mSquareRange = mMax - mMin;
    mSquareInvRange = 1.0 / mSquareRange;
    break;
  case kLawDB:
    ReComputeDBScale(0.75);
    break;
  default:
    break;
  }
}

void IParam::ReComputeDBScale(double k)
{
  if (!(k > 0.0 && k < 1.0)) return;
  const double r = 1.0 / k - 1.0;
  mDBB = r * r;
  mDBInvB = 1.0 / mDBB;
  mDBBMinus1 = mDBB - 1.0;
  mDBInvBMinus1 = 1.0 / mDBBMinus1;
  mDBInvLnB = 1.0 / bm_log(mDBB);
  mDBRange = mMax - mMin;
  mDBInvRange = 1.0 / mDBRange;
}

double IParam::FromNormalized(double n) const
{
  const double c = Limit01(n);
  // The formulas reach the range's ends only up to rounding (exp(ln 20000) is 19999.999999999996), and a whole
  // number display would then show one below the maximum; the ends answer the range's own values.
  if (mLaw >= kLawLinear && mLaw <= kLawDB && mLaw != kLawCustom)
  {
    if (c == 0.0) return mMin;
    if (c == 1.0) return mMax;
  }
  switch (mLaw)
  {
  case kLawLinear: return mMin + (mMax - mMin) * c;
  case kLawLog: return std::exp(mLawLo + (mLawHi - mLawLo) * c);
  case kLawLog2: return std::pow(2.0, mLawLo + (mLawHi - mLawLo) * c);
  case kLawLog10: return std::pow(10.0, mLawLo + (mLawHi - mLawLo) * c);
  case kLawExp:
  case kLawPower2:
  case kLawPower10: return PowerFromNormalized(c);
  // A host may send exactly 1, which would land on D above the maximum when D exceeds the range.
  case kLawDiscrete: return Limit(std::trunc(mDiscreteSteps * c + mMin), mMin, mMax);
  case kLawSquare: return mSquareRange * c * c + mMin;
  case kLawDB: return NormalisedToDBScale(c);
  default: return KindRuleFromNormalized(n);
  }
}

double IParam::KindRuleFromNormalized(double n) const
{
  if (std::isnan(n)) n = 0.0;
  switch (mKind)
  {
  case kTypeBool: return n < 0.5 ? 0.0 : 1.0;
  // Not limited: the host interfaces clamp what hosts send.
  case kTypeInt:
  case kTypeEnum: return std::floor((mMax - mMin) * n + mMin + 0.5);
  default: break;
  }
  if (mUseCurve) return GetValueFromCurve(n);
  // As for the laws: the top end is the maximum itself, not a sum that rounds just below it.
  if (Limit01(n) == 1.0) return mMax;
  const double v = mMin + (mMax - mMin) * Limit01(n);
  return v > mMax ? mMax : v;
}

void IParam::SetNormalized(double n)
{
  mValue = FromNormalized(n);
}

double IParam::GetNormalized(double value) const
{
  if (mLaw < kLawLinear || mLaw > kLawDB || mLaw == kLawCustom) return KindRuleToNormalized(value);
  const double x = Limit(value, mMin, mMax);
  switch (mLaw)
  {
  case kLawLinear: return Fraction(x, mMin, mMax);
  case kLawLog: return LogScaledToNormalised(x);
  case kLawLog2: return Log2ScaledToNormalised(x);
  case kLawLog10: return Log10ScaledToNormalised(x);
  case kLawExp: return ExpScaledToNormalised(x);
  case kLawPower2: return Pwr2ScaledToNormalised(x);
  case kLawPower10: return Pwr10ScaledToNormalised(x);
  case kLawDiscrete: return (x - mMin) / mDiscreteSteps;
  case kLawSquare: return SquareToNormalised(x);
  default: return DBScaleToNormalised(x);
  }
}

double IParam::KindRuleToNormalized(double x) const
{
  if (mKind == kTypeBool) return x > 0.5 ? 1.0 : 0.0;
  x = Limit(x, mMin, mMax);
  if (mUseCurve) return GetValueFromDisplay(x);
  return Fraction(x, mMin, mMax);
}

double IParam::GetNormalized() const
{
  return GetNormalized(mValue.Get());
}

void IParam::GetBounds(double* minVal, double* maxVal) const
{
  *minVal = mMin;
  *maxVal = mMax;
}

double IParam::LogScaledToNormalised(double x) const
{
  return Fraction(std::log(x), mLawLo, mLawHi);
}

double IParam::Log2ScaledToNormalised(double x) const
{
  return Fraction(std::log(x) / std::log(2.0), mLawLo, mLawHi);
}

double IParam::Log10ScaledToNormalised(double x) const
{
  return Fraction(std::log10(x), mLawLo, mLawHi);
}

double IParam::ExpScaledToNormalised(double x) const
{
  return PowerToNormalized(x);
}

double IParam::Pwr2ScaledToNormalised(double x) const
{
  return PowerToNormalized(x);
}

double IParam::Pwr10ScaledToNormalised(double x) const
{
  return PowerToNormalized(x);
}

// log_base(base^min + (base^max - base^min) c) for 0 < c < 1, as the log of the sum of c base^max and
// (1 - c) base^min, taken from the two terms' natural logarithms so that neither power is ever formed.
double IParam::PowerFromNormalized(double c) const
{
  const double u = std::log(c) + mMax * mPowLnBase;
  const double v = std::log1p(-c) + mMin * mPowLnBase;
  return (std::max(u, v) + std::log1p(std::exp(-std::fabs(u - v)))) / mPowLnBase;
}

// (base^x - base^min) / (base^max - base^min), numerator and denominator divided by base^max.
double IParam::PowerToNormalized(double x) const
{
  if (mPowSpan == 0.0) return 1.0;
  return std::exp((x - mMax) * mPowLnBase) * std::expm1((mMin - x) * mPowLnBase) / mPowSpan;
}

// An empty range answers 1, as every other law does.
double IParam::SquareToNormalised(double x) const
{
  if (mMax == mMin) return 1.0;
  return bm_sqrt((x - mMin) * mSquareInvRange);
}

double IParam::DBScaleToNormalised(double x) const
{
  if (mMax == mMin) return 1.0;
  // Rounding lands many a maximum an ulp or two above 1, which hosts are not to be handed; NaN is left for the
  // layout reader to refuse.
  const double n = bm_log(1.0 + mDBBMinus1 * (x - mMin) * mDBInvRange) * mDBInvLnB;
  return n > 1.0 ? 1.0 : n;
}

double IParam::NormalisedToDBScale(double n) const
{
  return mMin + mDBRange * (bm_pow(mDBB, n) - 1.0) * mDBInvBMinus1;
}

const char* IParam::GetNameForHost() const
{
  return mName;
}

const char* IParam::GetLabelForHost() const
{
  return ShowDisplayTextUnits(std::trunc(mValue.Get())) ? mLabel : "";
}

void IParam::FormatForHost(double value, bool normalized, bool shortForm, char* out, int outSize) const
{
  if (!out || outSize <= 0) return;
  if (normalized) value = mMin + (mMax - mMin) * value;
  if (mKind != kTypeDouble) value = std::trunc(value);

  const char* text = shortForm ? GetDisplayTextShort(value) : GetDisplayText(value);
  if (*text)
    snprintf(out, (size_t)outSize, "%s", text);
  else if (!shortForm && mRatioFormat)
    snprintf(out, (size_t)outSize, mRatioFormat, 1.0 / (1.0 - value));
  else if (value == 0.0)
    snprintf(out, (size_t)outSize, "0");
  else if (mDecimals == 0)
    snprintf(out, (size_t)outSize, mMin < 0.0 ? "%+d" : "%d", SaturateToInt(value));
  else
    snprintf(out, (size_t)outSize, mMin < 0.0 ? "%+.*f" : "%.*f", (int)mDecimals, value);
}

void IParam::GetDisplayForHost(double value, bool normalized, char* out, int outSize) const
{
  FormatForHost(value, normalized, false, out, outSize);
}

void IParam::GetDisplayForHostShort(double value, bool normalized, char* out, int outSize) const
{
  FormatForHost(value, normalized, true, out, outSize);
}

void IParam::SetDisplayText(double value, const char* text, bool showUnits)
{
  SetRecord(mDisplayTexts, value, [&](DisplayText& d) {
    CopyCut(d.mText, text, kDisplayTextLen);
    d.mShowUnits = showUnits;
  });
}

void IParam::SetDisplayTextShort(int value, const char* text)
{
  SetRecord(mShortDisplayTexts, value, [&](ShortDisplayText& d) { CopyCut(d.mText, text, kShortDisplayTextLen); });
}

int IParam::GetNDisplayTexts() const
{
  return (int)mDisplayTexts.size();
}

const char* IParam::GetDisplayText(double value) const
{
  const DisplayText* d = FindRecord(mDisplayTexts, value);
  return d ? d->mText : "";
}

const char* IParam::GetDisplayTextShort(double value) const
{
  const ShortDisplayText* d = FindRecord(mShortDisplayTexts, value);
  return d ? d->mText : "";
}

bool IParam::ShowDisplayTextUnits(double value) const
{
  const DisplayText* d = FindRecord(mDisplayTexts, value);
  return d ? d->mShowUnits : true;
}

void IParam::AddPoint(Point p)
{
  auto it = mPoints.begin();
  while (it != mPoints.end() && it->x < p.x) ++it;
  mPoints.insert(it, p);
}

double IParam::GetValueFromCurve(double n) const
{
  return WalkCurve(mPoints, n, [](const Point& p) { return p.x; }, [](const Point& p) { return p.y; });
}

double IParam::GetValueFromDisplay(double value) const
{
  return WalkCurve(mPoints, value, [](const Point& p) { return p.y; }, [](const Point& p) { return p.x; });
}
