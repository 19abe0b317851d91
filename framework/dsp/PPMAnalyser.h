// Peak programme meter of every effect: a peak follower with a 10 ms attack and a 200 ms release whose level
// the effect shows on its level meter.
#pragma once

#include <cfloat>
#include <cmath>

class PPMAnalyser
{
public:
  // Below this the level is set to exactly 0, so that a meter left in silence never runs on denormals.
  static constexpr float FLUSH_LEVEL = 1e-30f;

  // Level 0, coefficients for the given rate (44100 Hz until the effect says otherwise).
  explicit PPMAnalyser(double sampleRate = 44100.0);

  // attack = exp(-1/(0.01*rate)) and release = exp(-1/(0.2*rate)) in double, with the single-precision constants
  // widened, stored as float. A rate that is not positive and finite is refused (answer false, nothing changes).
  // Host thread, under the plug mutex.
  bool SetSampleRate(double sampleRate);

  // Runs n frames and returns the level after the last one (n = 0: the level unchanged). NaN samples count as
  // 0 and infinities as FLT_MAX, so the level always stays finite. Audio thread; never blocks.
  float process(const float* left, const float* right, unsigned long n);

  // The meter falling as process would on n silent frames, for an effect's bypass path. Audio thread.
  float bypass(unsigned long n);

  float Level() const { return mLevel; }
  float Attack() const { return mAttack; }
  float Release() const { return mRelease; }
  void Reset() { mLevel = 0.0f; }

private:
  static float sanitise(float x)
  {
    x = std::fabs(x);
    return x <= FLT_MAX ? x : (x == x ? FLT_MAX : 0.0f);
  }

  float mLevel;
  float mAttack;
  float mRelease;
};
