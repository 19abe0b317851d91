// The reverb's guard against denormal numbers and endless tails: every value the reverb stores or reads back
// from a delay line goes through verbFlush, so its tails end in exact zeros instead of running on denormals.
#pragma once

#include <cmath>

// Below this size a value is far under any audible level (-400 dBFS) and becomes exactly 0.
constexpr float VERB_SILENCE = 1e-20f;

// (v + 1e-18) - 1e-18 in single precision: values below about 5.2e-26 in size become 0 and larger ones are rounded
// to multiples of 2^-83 (it relies on the build's strict float semantics: no fast-math, no contraction). That
// rounding alone lets a small multiple of 2^-83 survive every trip round a loop whose gain is near 1 (k*0.98
// rounds back to k for k up to 25), so tails would circle at about 1e-24 for ever; VERB_SILENCE ends them.
// Values from VERB_SILENCE up, and non-finite ones, pass exactly as the sum alone gives them.
inline float verbFlush(float v)
{
  const float tiny = 1e-18f;
  return std::fabs(v) < VERB_SILENCE ? 0.0f : (v + tiny) + (-tiny);
}
