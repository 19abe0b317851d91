// One second-order equaliser filter for two channels (direct form I), with its five coefficients and an input
// and an output gain ramped over 512 samples so that changes glide instead of clicking.
#pragma once

#include "EqNoiseGen.h"
#include "dsp/LinearRamp.h"

// Coefficients, ramps and states are double: a low band at a high sample rate puts its poles within 1e-6 of
// z = 1, where single precision leaves the response and even stability to rounding.
class StereoBiquad
{
public:
  // The states start here rather than at 0; with the noise they never come near the denormal range.
  static constexpr double kStateStart = 1e-10;

  // Gains ramp from 0 towards 1, coefficients stay at 0 (silence, noise included) until updateCoefs.
  StereoBiquad();

  // Filters n frames of both channels; the outputs may be the inputs. A non-finite value that got into the
  // states is cleared at the end of the block, so it spoils at most that block. Audio thread; no allocation.
  void Process(const float* inL, const float* inR, float* outL, float* outR, unsigned long n);

  // Restarts the five coefficient ramps together, ramp k towards values[k] (b0, b1, b2, a1, a2). A set with
  // a non-finite value is ignored whole: part of a set could be unstable. The first set after silence (all five
  // held at 0) applies at once instead. Host thread under the plug mutex.
  void updateCoefs(const double* values);

  // Samples until every ramp has landed on its target.
  int RampingSamples() const;

  // True when every state is finite.
  bool StatesFinite() const;
  // All eight states back to kStateStart.
  void ResetStates();

  LinearRampD inGain;
  LinearRampD outGain;
  LinearRampD coef[5]; // b0, b1, b2, a1, a2; a0 is 1
  double xl1, xl2, xr1, xr2;
  double yl1, yl2, yr1, yr2;
  EqNoiseGen noise;
};
