// Decibel conversions and the wrappers that have behaviour of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "dsp/Maths.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Copies the float's bytes with memcpy, so comparisons tell -0 from +0 and test the exact bit
// pattern.
uint32_t Bits(float f)
{
  uint32_t u;
  memcpy(&u, &f, sizeof(u));
  return u;
}

// NaN expected means NaN; otherwise equal within tol (0 asks for the exact value, sign of zero included).
void ExpectFloat(float expected, float got, float tol, const char* what)
{
  // NaN never compares equal to itself, so it is checked with isnan instead.
  if (std::isnan(expected)) { EXPECT_TRUE(std::isnan(got)) << what; return; }
  // A tolerance of 0 compares bits, so expecting 0.0 fails if the result is -0.0.
  if (tol == 0.0f) { EXPECT_EQ(Bits(expected), Bits(got)) << what << ": " << got; return; }
  EXPECT_NEAR(expected, got, tol) << what;
}
} // namespace

TEST(Maths, DbScaleIsTheSinglePrecisionFormula)
{
  // Without volatile, the compiler could fold the expression at compile time with a precision
  // different from the run-time single-precision calls.
  volatile float thirtyTwo = 32.0f; // keep the expression a run-time one
  EXPECT_EQ(Bits(wku::DB_SCALE), Bits(20.0f * log10f(exp2f(thirtyTwo))));
  // Pinning a fixed bit pattern catches a change that would move the constant and the formula
  // together.
  EXPECT_EQ(Bits(wku::DB_SCALE), 0x4340A8C2u);
  static_assert(wku::DB_SCALE > 192.0f, "usable in constant expressions");
}

TEST(Maths, DecibelConversions)
{
  struct Row { const char* what; float (*fn)(float); float in, expected, tol; };
  // db2lin returns exactly 0 at or below -DB_SCALE and overflows to +inf. lin2db floors every
  // non-positive input at -DB_SCALE and returns 0 for any input of 1 or more, infinity included.
  // NaN passes through both.
  const Row rows[] = {
    {"db2lin(-DB_SCALE)", wku::db2lin, -wku::DB_SCALE, 0.0f, 0.0f},
    {"db2lin(-1000)", wku::db2lin, -1000.0f, 0.0f, 0.0f},
    {"db2lin(-inf)", wku::db2lin, -kInf, 0.0f, 0.0f},
    {"db2lin just above floor", wku::db2lin, nextafterf(-wku::DB_SCALE, 0.0f), 2.32830921e-10f, 1e-16f},
    {"db2lin(0)", wku::db2lin, 0.0f, 1.0f, 0.0f},
    {"db2lin(-0)", wku::db2lin, -0.0f, 1.0f, 0.0f},
    {"db2lin(6.0206)", wku::db2lin, 6.0206f, 1.99999988f, 0.0f},
    {"db2lin(-20)", wku::db2lin, -20.0f, 0.1f, 1e-8f},
    {"db2lin(800) overflows", wku::db2lin, 800.0f, kInf, 0.0f},
    {"db2lin(+inf)", wku::db2lin, kInf, kInf, 0.0f},
    {"db2lin(NaN)", wku::db2lin, kNaN, kNaN, 0.0f},
    {"lin2db(0)", wku::lin2db, 0.0f, -wku::DB_SCALE, 0.0f},
    {"lin2db(-0)", wku::lin2db, -0.0f, -wku::DB_SCALE, 0.0f},
    {"lin2db(-1)", wku::lin2db, -1.0f, -wku::DB_SCALE, 0.0f},
    {"lin2db(-inf)", wku::lin2db, -kInf, -wku::DB_SCALE, 0.0f},
    {"lin2db(1)", wku::lin2db, 1.0f, 0.0f, 0.0f},
    {"lin2db(2)", wku::lin2db, 2.0f, 0.0f, 0.0f},
    {"lin2db(+inf)", wku::lin2db, kInf, 0.0f, 0.0f},
    {"lin2db(0.5)", wku::lin2db, 0.5f, -6.02060032f, 0.0f},
    {"lin2db(0.1)", wku::lin2db, 0.1f, -20.0f, 1e-5f},
    {"lin2db(NaN)", wku::lin2db, kNaN, kNaN, 0.0f},
  };
  // Each row's own tolerance decides between exact bits and a near match.
  for (const Row& r : rows) ExpectFloat(r.expected, r.fn(r.in), r.tol, r.what);
}

TEST(Maths, AbsKeepsSignOfZeroAndNintRoundsHalvesUp)
{
  struct Row { float in, absF, nintF; };
  // For example, -2.5 + 0.5 gives -2, so bm_nint(-2.5) is -2. bm_nint(-0.0) gives +0, while
  // bm_abs(-0.0) keeps the sign of zero.
  const Row rows[] = {
    {2.5f, 2.5f, 3.0f},
    {-2.5f, 2.5f, -2.0f},
    {-0.4f, 0.4f, 0.0f},
    {0.49999997f, 0.49999997f, 1.0f}, // x + 0.5 rounds to 1 in single precision
    {-3.0f, 3.0f, -3.0f},
    {-0.0f, -0.0f, 0.0f},
  };
  for (const Row& r : rows)
  {
    ExpectFloat(r.absF, bm_abs(r.in), 0.0f, "bm_abs(float)");
    ExpectFloat(r.nintF, bm_nint(r.in), 0.0f, "bm_nint(float)");
    // The double overload of bm_abs must agree with the float result for every row.
    EXPECT_EQ((double)r.absF, bm_abs((double)r.in));
  }
  EXPECT_TRUE(std::signbit(bm_abs(-0.0)));
  EXPECT_TRUE(std::isnan(bm_abs(kNaN)));
  EXPECT_EQ(-2.0, bm_nint(-2.5));
}

TEST(Maths, FloatFormsStayInSinglePrecision)
{
  // The float overload must be the one chosen and must match the C library's single-precision function.
  static_assert(std::is_same<decltype(bm_pow(2.0f, 0.5f)), float>::value, "float pow");
  // A double argument must keep double precision rather than being narrowed to float.
  static_assert(std::is_same<decltype(bm_tan(1.0)), double>::value, "double tan");
  const float x = 0.7f;
  // Bit equality with the C library's single-precision functions shows the float overloads are the
  // ones called.
  EXPECT_EQ(Bits(tanf(x)), Bits(bm_tan(x)));
  EXPECT_EQ(Bits(powf(x, 1.3f)), Bits(bm_pow(x, 1.3f)));
  EXPECT_EQ(Bits(sqrtf(x)), Bits(bm_sqrt(x)));
  // The double pow must match the C library's double pow exactly.
  EXPECT_EQ(pow(10.0, 0.35), bm_pow(10.0, 0.35));
}
