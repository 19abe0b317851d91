// Arithmetic helpers shared by the framework and the effects: thin single/double precision wrappers over the C
// maths library, and the decibel conversions with their silence floor.
#pragma once

#include <math.h>

// Each wrapper has a float and a double form; the float form calls the C library's single-precision function so
// that single-precision DSP stays in single precision. Mixed (double, float) arguments to bm_pow are ambiguous
// on purpose: cast at the call site.

// Not fabs: -0 and NaN come back unchanged.
inline float bm_abs(float x) { return x < 0.0f ? -x : x; }
inline double bm_abs(double x) { return x < 0.0 ? -x : x; }

inline float bm_sqrt(float x) { return sqrtf(x); }
inline double bm_sqrt(double x) { return sqrt(x); }

inline float bm_pow(float x, float y) { return powf(x, y); }
inline double bm_pow(double x, double y) { return pow(x, y); }

inline float bm_exp(float x) { return expf(x); }
inline double bm_exp(double x) { return exp(x); }

inline float bm_log(float x) { return logf(x); }
inline double bm_log(double x) { return log(x); }

inline float bm_log10(float x) { return log10f(x); }
inline double bm_log10(double x) { return log10(x); }

inline float bm_tan(float x) { return tanf(x); }
inline double bm_tan(double x) { return tan(x); }

inline float bm_sin(float x) { return sinf(x); }
inline double bm_sin(double x) { return sin(x); }

inline float bm_cos(float x) { return cosf(x); }
inline double bm_cos(double x) { return cos(x); }

inline float bm_floor(float x) { return floorf(x); }
inline double bm_floor(double x) { return floor(x); }

// Halves go up (-2.5 gives -2), in the argument's own precision.
inline float bm_nint(float x) { return floorf(x + 0.5f); }
inline double bm_nint(double x) { return floor(x + 0.5); }

namespace wku
{
// Dynamic range of a 32-bit word in decibels, 20*log10f(exp2f(32)) evaluated in single precision. A literal
// rather than a computed static so that it is valid during any other unit's static initialisation.
constexpr float DB_SCALE = 192.659210205078125f;

// 0 at or below -DB_SCALE (silence), otherwise 10^(x/20).
inline float db2lin(float x)
{
  return (x <= -DB_SCALE) ? 0.0f : powf(10.0f, x / 20.0f);
}

// -DB_SCALE for x <= 0; gains above 1 read as 0 dB.
inline float lin2db(float x)
{
  if (x <= 0.0f) return -DB_SCALE;
  if (x > 1.0f) return 0.0f;
  return 20.0f * log10f(x);
}
} // namespace wku
