// Parameter value laws, kind rules, host display texts and curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "plug/IParam.h"

namespace
{
const double kNaN = std::nan("");

// Starts the value at lo, with a default step of 0.001.
void InitRange(IParam& p, double lo, double hi, double step = 0.001)
{
  p.InitDouble("p", lo, lo, hi, step, true, false, "u", "s");
}

std::string Display(const IParam& p, double v, bool normalized = false, bool shortForm = false)
{
  char buf[64];
  // Filling the buffer with '#' first shows any byte written past the terminator.
  memset(buf, '#', sizeof(buf));
  if (shortForm) p.GetDisplayForHostShort(v, normalized, buf, sizeof(buf));
  else p.GetDisplayForHost(v, normalized, buf, sizeof(buf));
  return buf;
}
} // namespace

// One law case: the range, a normalised position to set, the real value it must give, and the
// position read back.
struct LawRow
{
  EParamLaw law;
  double min, max, n;
  double value;  // SetNormalized(n)
  double back;   // GetNormalized() afterwards
};

class ParamLaw : public ::testing::TestWithParam<LawRow>
{
};

TEST_P(ParamLaw, SetNormalizedAndBack)
{
  const LawRow& r = GetParam();
  IParam p;
  InitRange(p, r.min, r.max);
  p.SetParamLaw(r.law);
  p.SetNormalized(r.n);
  // A relative tolerance: at 20000 it allows about 2e-5.
  const double tol = 1e-9 * (1.0 + std::fabs(r.value));
  EXPECT_NEAR(r.value, p.mValue, tol);
  EXPECT_NEAR(r.back, p.GetNormalized(), 1e-9);

  // Out-of-range and NaN positions behave as the nearest end; NaN as 0.
  IParam q;
  InitRange(q, r.min, r.max);
  q.SetParamLaw(r.law);
  q.SetNormalized(0.0);
  const double atZero = q.mValue;
  // Exactly the range's ends: a whole-number display of a value an ulp short of the maximum reads one less.
  EXPECT_EQ(r.min, atZero);
  q.SetNormalized(kNaN);
  EXPECT_EQ(atZero, q.mValue);
  q.SetNormalized(-0.5);
  EXPECT_EQ(atZero, q.mValue);
  q.SetNormalized(1.0);
  const double atOne = q.mValue;
  EXPECT_EQ(r.max, atOne);
  q.SetNormalized(7.0);
  EXPECT_EQ(atOne, q.mValue);
  // Real values outside the range read as the range ends.
  EXPECT_NEAR(q.GetNormalized(r.min), q.GetNormalized(r.min - 1000.0), 1e-12);
  EXPECT_NEAR(q.GetNormalized(r.max), q.GetNormalized(r.max + 1000.0), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
  Laws, ParamLaw,
  ::testing::Values(
    LawRow{kLawLinear, -10, 10, 0.25, -5, 0.25}, LawRow{kLawLinear, -10, 10, -1, -10, 0},
    LawRow{kLawLinear, -10, 10, 2, 10, 1},
    LawRow{kLawLog, 20, 20000, 0.5, 632.45553203367588, 0.5}, LawRow{kLawLog, 20, 20000, 1.5, 20000, 1},
    LawRow{kLawLog, 20, 20000, -0.5, 20, 0},
    LawRow{kLawLog2, 1, 16, 0.5, 4, 0.5}, LawRow{kLawLog2, 1, 16, 0.75, 8, 0.75},
    LawRow{kLawLog10, 1, 1000, 1.0 / 3.0, 10, 1.0 / 3.0}, LawRow{kLawLog10, 1, 1000, -3, 1, 0},
    LawRow{kLawExp, 0, 1, 0.5, 0.62011450695827752, 0.5}, LawRow{kLawExp, 0, 1, 9, 1, 1},
    LawRow{kLawPower2, 0, 4, 0.5, 3.0874628412503395, 0.5}, LawRow{kLawPower2, 0, 4, -1, 0, 0},
    LawRow{kLawPower10, 0, 2, 0.5, 1.7032913781186614, 0.5}, LawRow{kLawPower10, 0, 2, 1.01, 2, 1},
    // Ranges whose powers leave the double range (e^20000, e^-1000) follow the same laws.
    LawRow{kLawExp, 20, 20000, 0.5, 20000 - std::log(2.0), 0.5},
    LawRow{kLawPower2, 20, 20000, 0.5, 19999, 0.5},
    LawRow{kLawPower10, 20, 20000, 0.5, 20000 + std::log10(0.5), 0.5},
    LawRow{kLawExp, 0, 2000, std::exp(-10.0), 1990, std::exp(-10.0)},
    LawRow{kLawExp, -2000, -1000, 0.25, -1000 + std::log(0.25), 0.25},
    LawRow{kLawSquare, 0, 100, 0.5, 25, 0.5}, LawRow{kLawSquare, 10, 110, 0.1, 11, 0.1},
    LawRow{kLawSquare, 0, 100, -2, 0, 0},
    LawRow{kLawDB, -60, 0, 0.5, -15, 0.5}, LawRow{kLawDB, -60, 0, 1, 0, 1}, LawRow{kLawDB, -60, 0, -1, -60, 0},
    // Discrete 0..5 has D = 8: positions above 5/8 would land above the maximum, so they stop at 5.
    LawRow{kLawDiscrete, 0, 5, 0.625, 5, 0.625}, LawRow{kLawDiscrete, 0, 5, 0.3, 2, 0.25},
    LawRow{kLawDiscrete, 0, 5, 1, 5, 0.625}, LawRow{kLawDiscrete, 0, 5, 3, 5, 0.625},
    LawRow{kLawDiscrete, 2, 7, 0.9, 7, 0.625}));

TEST(Param, DBLawPointsOfTheCurve)
{
  IParam p;
  InitRange(p, -60, 0);
  p.SetParamLaw(kLawDB);
  // The -30 dB midpoint sits near 0.2675 on the default curve.
  EXPECT_NEAR(std::log(5.0 / 9.0) / std::log(1.0 / 9.0), p.GetNormalized(-30.0), 1e-12); // about 0.2675
  // A different shape: the midpoint lands at a quarter of the range instead of three quarters.
  p.ReComputeDBScale(0.25);
  p.SetNormalized(0.5);
  EXPECT_NEAR(-45.0, p.mValue, 1e-9);
  // Since 1.0 is ignored, the 0.25 shape stays in effect.
  p.ReComputeDBScale(1.0); // ignored
  p.SetNormalized(0.5);
  EXPECT_NEAR(-45.0, p.mValue, 1e-9);
}

TEST(Param, EmptyRangeAnswersOneForEveryContinuousLaw)
{
  const EParamLaw laws[] = {kLawNone,   kLawLinear,  kLawLog,    kLawLog2, kLawLog10, kLawExp,
                            kLawPower2, kLawPower10, kLawCustom, kLawSquare, kLawDB,  kLawStandard};
  for (EParamLaw law : laws)
  {
    IParam p;
    p.InitDouble("p", 5, 5, 5, 0, true, false, "", ""); // step 0 keeps max == min
    p.SetParamLaw(law);
    // With max equal to min, every continuous law reads the single value as position 1 and maps
    // any position back to it.
    EXPECT_EQ(1.0, p.GetNormalized(5.0)) << law;
    p.SetNormalized(0.3);
    EXPECT_NEAR(5.0, p.mValue, 1e-12) << law;
  }
}

TEST(Param, DiscreteStepCount)
{
  // The step count is the smallest power of two not below the maximum, with at least 1: 3 gives 4,
  // 5 gives 8, 9 gives 16, 100 gives 128.
  const int m[] = {0, 1, 3, 5, 8, 9, 100};
  const int d[] = {1, 1, 4, 8, 8, 16, 128};
  for (int i = 0; i < 7; ++i)
  {
    IParam p;
    p.InitDouble("p", 0, 0, m[i], 0, true, false, "", "");
    p.SetParamLaw(kLawDiscrete);
    EXPECT_EQ(d[i], p.mDiscreteSteps) << m[i];
  }
  IParam huge; // a range beyond int must not overflow the count
  huge.InitDouble("p", 0, 0, 1e12, 1, true, false, "", "");
  huge.SetParamLaw(kLawDiscrete);
  // The count stays at least 1, and the top position stays within the range.
  EXPECT_GE(huge.mDiscreteSteps, 1);
  huge.SetNormalized(1.0);
  EXPECT_LE(huge.mValue, 1e12);
}

TEST(Param, KindRules)
{
  IParam b, i, d, e;
  b.InitBool("b", false, true, false, "", "");
  i.InitInt("i", 0, 0, 10, true, false, "", "");
  d.InitDouble("d", 0, 0, 1, 0.01, true, false, "", "");
  e.InitEnum("e", 0, 3, true, false, "", "");
  struct Row { IParam* p; double n, value; };
  const Row rows[] = {
    {&b, 0.49, 0}, {&b, 0.5, 1}, {&b, kNaN, 0}, {&b, 7, 1}, {&b, -1, 0},
    // Int and enum do not limit n: hosts' values are clamped where they enter.
    {&i, 1.2, 12}, {&i, 0.05, 1}, {&i, 0.04, 0}, {&i, kNaN, 0}, {&i, -0.2, -2},
    {&e, 0.5, 2}, {&e, 1.0 / 3.0, 1},
    {&d, 0.3, 0.3}, {&d, 1.5, 1}, {&d, -1, 0}, {&d, kNaN, 0},
  };
  for (const Row& r : rows)
  {
    r.p->SetNormalized(r.n);
    EXPECT_NEAR(r.value, r.p->mValue, 1e-12) << r.p->mName << " n=" << r.n;
  }
  // min + (max - min) rounds below max here; the top end is max exactly.
  IParam x;
  x.InitDouble("x", -30, -30, -13.6, 0.1, true, false, "", "");
  x.SetNormalized(1.0);
  EXPECT_EQ(-13.6, x.mValue);

  // Reading back a real value, a bool counts as on only above 0.5, so 0.5 itself reads as 0.
  EXPECT_EQ(1.0, b.GetNormalized(0.51));
  EXPECT_EQ(0.0, b.GetNormalized(0.5));
  // Int real values clamp: 12 reads as 1 and -3 as 0, while 4 of 0..10 reads as 0.4.
  EXPECT_EQ(1.0, i.GetNormalized(12));
  EXPECT_EQ(0.0, i.GetNormalized(-3));
  EXPECT_NEAR(0.4, i.GetNormalized(4), 1e-12);

  b.SetParamLaw(kLawLinear); // a bool under a continuous law takes fractional values
  b.SetNormalized(0.3);
  EXPECT_NEAR(0.3, b.mValue, 1e-12);
}

TEST(Param, InitRules)
{
  IParam e;
  // An enum with no entries still gets a range of 0..1.
  e.InitEnum("e", 0, 0, true, false, "", "");
  EXPECT_EQ(kTypeEnum, e.mKind);
  EXPECT_EQ(0.0, e.mMin);
  EXPECT_EQ(1.0, e.mMax);

  IParam b;
  b.InitBool("b", true, true, true, "lbl", "sh");
  EXPECT_EQ(1.0, b.mValue);
  EXPECT_EQ(1.0, b.mDefault);
  EXPECT_TRUE(b.mAutomatable && b.mMeta);
  // A second Init call on a bool leaves the kind as bool.
  b.InitDouble("again", 0.5, 0, 1, 0.1, false, false, "", ""); // a second Init keeps the kind
  EXPECT_EQ(kTypeBool, b.mKind);

  IParam fresh;
  EXPECT_EQ(kTypeNone, fresh.mKind);
  EXPECT_EQ(kLawNone, fresh.mLaw);
  EXPECT_EQ(1.0, fresh.mMax);
  EXPECT_EQ(1.0, fresh.mStep);
  EXPECT_STREQ("", fresh.GetNameForHost());
  EXPECT_EQ(nullptr, fresh.mRatioFormat);

  const std::string longText(40, 'n');
  IParam cut;
  cut.InitDouble(longText.c_str(), 0, 0, 1, 1, true, false, longText.c_str(), longText.c_str());
  // Names, labels and display texts are cut to 32 characters, short names to 8, and short display
  // texts to 15.
  EXPECT_EQ(std::string(32, 'n'), cut.GetNameForHost());
  EXPECT_EQ(std::string(32, 'n'), cut.mLabel);
  EXPECT_EQ(std::string(8, 'n'), cut.mShortName);
  cut.SetDisplayText(0, longText.c_str(), true);
  cut.SetDisplayTextShort(0, longText.c_str());
  EXPECT_EQ(std::string(32, 'n'), cut.GetDisplayText(0));
  EXPECT_EQ(std::string(15, 'n'), cut.GetDisplayTextShort(0));

  IParam nulls;
  // Null strings read back as empty.
  nulls.InitDouble(nullptr, 0, 0, 1, 1, true, false, nullptr, nullptr);
  EXPECT_STREQ("", nulls.GetNameForHost());
}

TEST(Param, DecimalsFromStep)
{
  struct Row { double step; int decimals; };
  // Decimal places follow the step: 0.25 gives 2, 0.3 gives 1, 2.5 gives 1, and 1/3 stops at 6.
  const Row rows[] = {{1, 0}, {0, 0}, {0.1, 1}, {0.01, 2}, {0.25, 2}, {1.0 / 3.0, 6}, {0.3, 1}, {0.05, 2}, {2.5, 1}};
  for (const Row& r : rows)
  {
    IParam p;
    p.InitDouble("p", 0, 0, 100, r.step, true, false, "", "");
    EXPECT_EQ(r.decimals, p.mDecimals) << r.step;
  }
}

TEST(Param, HostDisplay)
{
  IParam onOff, gain, whole, count, ratio, fine;
  onOff.InitBool("b", true, true, false, "", "");
  gain.InitDouble("g", 0, -12, 12, 0.01, true, false, "dB", "");
  whole.InitDouble("w", 0, 0, 10, 1, true, false, "", "");
  count.InitInt("c", 0, -5, 5, true, false, "", "");
  ratio.InitDouble("r", 0, 0, 0.99, 0.01, true, false, "", "");
  ratio.mRatioFormat = "%2.1f:1";
  // The display text is keyed to 0.98999999999999988, the nearest double below 0.99, and the row
  // asking for that value expects it.
  ratio.SetDisplayText(0.98999999999999988, "OO:1", false);
  ratio.SetDisplayTextShort(0, "one");
  fine.InitDouble("f", 0, 0, 10, 0.1, true, false, "", "");

  struct Row { const IParam* p; double v; bool normalized, shortForm; const char* text; };
  const Row rows[] = {
    {&onOff, 1, false, false, "On"}, {&onOff, 0, false, false, "Off"}, {&onOff, 0.7, false, false, "Off"},
    {&gain, 3.5, false, false, "+3.50"}, {&gain, -3.5, false, false, "-3.50"}, {&gain, 0, false, false, "0"},
    {&gain, 0.75, true, false, "+6.00"},
    {&whole, 2.7, false, false, "2"}, {&fine, 2.5, false, false, "2.5"}, {&fine, 0.25, true, false, "2.5"},
    {&count, 3.7, false, false, "+3"}, {&count, -3.7, false, false, "-3"}, {&count, 0.4, false, false, "0"},
    // The ratio comes before the rule for zero; a display text comes before the ratio.
    {&ratio, 0, false, false, "1.0:1"}, {&ratio, 0.75, false, false, "4.0:1"},
    {&ratio, 0.98999999999999988, false, false, "OO:1"},
    // The short form has short texts and no ratio.
    {&ratio, 0.75, false, true, "0.75"}, {&ratio, 0, false, true, "one"}, {&gain, 3.5, false, true, "+3.50"},
    {&gain, 1e300, false, false, nullptr}, {&whole, 1e300, false, false, "2147483647"},
    {&whole, -1e300, false, false, "-2147483648"}, {&whole, kNaN, false, false, "0"},
  };
  for (const Row& r : rows)
  {
    const std::string got = Display(*r.p, r.v, r.normalized, r.shortForm);
    if (r.text) EXPECT_EQ(r.text, got) << r.p->mName << " " << r.v;
    else EXPECT_EQ(63u, got.size()) << "cut to the buffer";
  }
}

TEST(Param, HostDisplayStaysInsideTheBuffer)
{
  IParam p;
  p.InitDouble("p", 0, -1, 1e301, 0.01, true, false, "", "");
  char buf[12];
  memset(buf, '#', sizeof(buf));
  // With a size of 8, seven characters plus a terminator are written and byte 8 stays '#'. A size
  // of 0 writes nothing.
  p.GetDisplayForHost(1e300, false, buf, 8);
  EXPECT_EQ(7u, strlen(buf));
  EXPECT_EQ('#', buf[8]);
  p.GetDisplayForHost(1e300, false, buf, 0); // nothing at all
  EXPECT_EQ('#', buf[8]);
}

TEST(Param, DisplayTextsAndLabel)
{
  IParam p;
  p.InitDouble("p", 0.7, 0, 4, 0.1, true, false, "ms", "");
  EXPECT_STREQ("ms", p.GetLabelForHost()); // no texts: units shown
  p.SetDisplayText(0, "none", false);
  p.SetDisplayText(2, "two", true);
  // Text "none" was set with its units flag false, so the label is hidden. At 2.9 the value is
  // looked up as 2, whose text shows units, so "ms" is shown.
  EXPECT_STREQ("", p.GetLabelForHost()); // 0.7 asks about 0
  p.mValue = 2.9;
  EXPECT_STREQ("ms", p.GetLabelForHost());
  p.mValue = 3;
  EXPECT_STREQ("ms", p.GetLabelForHost()); // no record for 3

  p.SetDisplayText(0, "zero", true); // replaces
  // Setting a text for an existing value replaces it, so the count stays at 2.
  EXPECT_EQ(2, p.GetNDisplayTexts());
  EXPECT_STREQ("zero", p.GetDisplayText(0));
  EXPECT_TRUE(p.ShowDisplayTextUnits(0));
  EXPECT_STREQ("", p.GetDisplayText(0.5));
  p.SetDisplayTextShort(2, "2");
  // A second short text for the same value replaces the first instead of adding one.
  p.SetDisplayTextShort(2, "II");
  EXPECT_EQ(1u, p.mShortDisplayTexts.size());
  EXPECT_STREQ("II", p.GetDisplayTextShort(2));
}

TEST(Param, Curve)
{
  IParam p;
  InitRange(p, 0, 100);
  // With fewer than two points, both the curve lookup and the display lookup answer -1.
  EXPECT_EQ(-1.0, p.GetValueFromCurve(0.5));
  p.AddPoint({0.5, 20});
  EXPECT_EQ(-1.0, p.GetValueFromCurve(0.5));
  EXPECT_EQ(-1.0, p.GetValueFromDisplay(20));
  p.AddPoint({0.9, 40});
  p.AddPoint({0.1, 10});
  // A point whose x equals an existing point's x is inserted before it, and the list stays sorted
  // by x.
  p.AddPoint({0.5, 99}); // before the point that has the same x
  ASSERT_EQ(4u, p.mPoints.size());
  EXPECT_EQ(0.1, p.mPoints[0].x);
  EXPECT_EQ(99.0, p.mPoints[1].y);
  EXPECT_EQ(20.0, p.mPoints[2].y);

  IParam c;
  InitRange(c, 0, 100);
  c.AddPoint({0.1, 10});
  c.AddPoint({0.5, 20});
  c.AddPoint({0.9, 40});
  struct Row { double at, curve, display; };
  const Row rows[] = {
    {0.3, 15, -1}, {0.7, 30, -1}, {0.5, 20, -1}, {0.0, 10, -1}, {1.0, 40, -1}, {-5, 10, -1}, {kNaN, 10, -1},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.curve, c.GetValueFromCurve(r.at), 1e-12) << r.at;
  // The display lookup inverts the curve: 15 gives 0.3. Values beyond the ends give the end
  // positions 0.1 or 0.9, and NaN gives 0.1.
  const Row back[] = {{15, 0.3, 0}, {30, 0.7, 0}, {20, 0.5, 0}, {0, 0.1, 0}, {100, 0.9, 0}, {kNaN, 0.1, 0}};
  for (const Row& r : back) EXPECT_NEAR(r.curve, c.GetValueFromDisplay(r.at), 1e-12) << r.at;

  // The kind rule follows the curve when it is switched on, without limiting n.
  c.mUseCurve = true;
  c.SetNormalized(0.3);
  EXPECT_NEAR(15.0, c.mValue, 1e-12);
  EXPECT_NEAR(0.7, c.GetNormalized(30.0), 1e-12);
  c.SetNormalized(2.0);
  // Position 2.0 is not clamped by the kind rule, yet the curve's last point caps the value at 40.
  EXPECT_EQ(40.0, c.mValue);
}
