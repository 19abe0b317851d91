// One automatable parameter of a plug: its real value, kind and range, the law that maps the real value to the
// normalised 0..1 value hosts and controls exchange, and the texts a host or an editor shows for it.
#pragma once

#include <stdint.h>
#include <vector>

#include "RelaxedAtomicDouble.h"
#include "WDL_String.h"

enum EParamKind
{
  kTypeNone = 0,
  kTypeBool = 1,
  kTypeInt = 2,
  kTypeEnum = 3,
  kTypeDouble = 4
};

// Effects and the XML reader pass these numbers; keep them.
enum EParamLaw
{
  kLawNone = 0,
  kLawLinear = 1,
  kLawLog = 2,
  kLawLog2 = 3,
  kLawLog10 = 4,
  kLawExp = 5,
  kLawPower2 = 6,
  kLawPower10 = 7,
  kLawDiscrete = 8,
  kLawCustom = 9,
  kLawSquare = 10,
  kLawDB = 11,
  kLawStandard = 12
};

class IParam
{
public:
  enum { kNameLen = 32, kLabelLen = 32, kShortNameLen = 8, kDisplayTextLen = 32, kShortDisplayTextLen = 15 };

  struct Point
  {
    double x; // normalised position
    double y; // real value
  };

  struct DisplayText
  {
    double mValue;
    char mText[kDisplayTextLen + 1];
    bool mShowUnits;
  };

  struct ShortDisplayText
  {
    double mValue; // always a whole number
    char mText[kShortDisplayTextLen + 1];
  };

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // A second Init keeps the kind the first one set. Null texts read as empty.
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  bool automatable, bool meta, const char* label, const char* shortName);
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, bool automatable, bool meta,
               const char* label, const char* shortName);
  void InitEnum(const char* name, int defaultVal, int highestIndex, bool automatable, bool meta, const char* label,
                const char* shortName);
  void InitBool(const char* name, bool defaultVal, bool automatable, bool meta, const char* label,
                const char* shortName);

  void SetParamLaw(EParamLaw law);
  // Call again after changing mMin or mMax directly.
  void ReComputeLawValues();
  // Shapes the dB law so that the normalised midpoint lands at fraction k of the range; ignored unless 0 < k < 1.
  void ReComputeDBScale(double k);

  // Normalised to real through the law, without touching the value; NaN counts as 0.
  double FromNormalized(double n) const;
  void SetNormalized(double n);
  double GetNormalized(double value) const;
  double GetNormalized() const;
  void GetBounds(double* minVal, double* maxVal) const;

  const char* GetNameForHost() const;
  const char* GetLabelForHost() const;
  // Write at most outSize bytes (terminator included) of the text shown for a value; nothing when outSize <= 0.
  void GetDisplayForHost(double value, bool normalized, char* out, int outSize) const;
  void GetDisplayForHostShort(double value, bool normalized, char* out, int outSize) const;

  void SetDisplayText(double value, const char* text, bool showUnits);
  void SetDisplayTextShort(int value, const char* text);
  int GetNDisplayTexts() const;
  const char* GetDisplayText(double value) const;
  const char* GetDisplayTextShort(double value) const;
  bool ShowDisplayTextUnits(double value) const;

  void AddPoint(Point p);
  // Both answer -1 for a curve of fewer than two points and hold the end points beyond them.
  double GetValueFromCurve(double n) const;
  double GetValueFromDisplay(double value) const;

  double LogScaledToNormalised(double x) const;
  double Log2ScaledToNormalised(double x) const;
  double Log10ScaledToNormalised(double x) const;
  double ExpScaledToNormalised(double x) const;
  double Pwr2ScaledToNormalised(double x) const;
  double Pwr10ScaledToNormalised(double x) const;
  double SquareToNormalised(double x) const;
  double DBScaleToNormalised(double x) const;
  double NormalisedToDBScale(double n) const;

  EParamKind mKind;
  EParamLaw mLaw;
  // Written by host threads and the editor while the audio thread reads it.
  RelaxedAtomicDouble mValue;
  double mMin, mMax;
  double mStep;
  double mDefault;

  // Law constants, valid for the range they were computed with.
  double mLawLo, mLawHi;         // log, log2, log10: transformed range ends
  double mPowLnBase, mPowSpan;   // exp, power2, power10: ln base, and base^(min - max) - 1
  double mSquareRange, mSquareInvRange;
  double mDBB, mDBInvB, mDBBMinus1, mDBInvBMinus1, mDBInvLnB, mDBRange, mDBInvRange;
  int mDiscreteSteps;            // discrete: D

  int32_t mDecimals;
  char mName[kNameLen + 1];
  char mLabel[kLabelLen + 1];
  char mShortName[kShortNameLen + 1];
  const char* mRatioFormat; // not owned
  bool mAutomatable;
  std::vector<DisplayText> mDisplayTexts;
  std::vector<ShortDisplayText> mShortDisplayTexts;
  std::vector<Point> mPoints;
  bool mUseCurve;
  bool mMeta;
  WDL_String mText;

private:
  double KindRuleFromNormalized(double n) const;
  double KindRuleToNormalized(double x) const;
  double PowerFromNormalized(double c) const;
  double PowerToNormalized(double x) const;
  void FormatForHost(double value, bool normalized, bool shortForm, char* out, int outSize) const;
};
