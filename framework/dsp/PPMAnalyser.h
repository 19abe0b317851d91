// Peak programme meter of every effect: a peak follower with a 10 ms attack and a 200 ms release whose level
// the effect shows on its level meter.
#pragma once

#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

  // For a kernel that runs the meter inside its own per-frame loop, so that the meter's serial recurrence
  // overlaps the kernel's work instead of taking a pass of its own: Start gives the state to carry through the
  // loop in locals, its step advances it by one frame exactly as process does, and End stores the level.
  // Audio thread; never block.
  struct Run
  {
    float level;
    float attack;
    float release;

    void step(float left, float right)
    {
      const float l = sanitise(left), r = sanitise(right);
      level = advance(level, l > r ? l : r, attack, release);
    }
  };
  Run Start() const { return Run{std::isfinite(mLevel) ? mLevel : 0.0f, mAttack, mRelease}; }
  void End(const Run& run) { mLevel = run.level; }

  // |x| with NaN as 0 and infinities as FLT_MAX, computed without a branch.
  static float sanitise(float x)
  {
#if defined(__SSE2__)
    // The compiler turns the portable form into branches on the NaN test; these are three mask operations.
    __m128 v = _mm_andnot_ps(_mm_set_ss(-0.0f), _mm_set_ss(x));
    v = _mm_and_ps(v, _mm_cmpord_ss(v, v));
    return _mm_cvtss_f32(_mm_min_ss(v, _mm_set_ss(FLT_MAX)));
#else
    x = std::fabs(x);
    x = x == x ? x : 0.0f;
    return x < FLT_MAX ? x : FLT_MAX;
#endif
  }

private:
  // One frame on a sanitised magnitude x, two ways with the same result bit for bit (either side is
  // x + (level - x) * c with its own c). The flush is taken only at the end of a decay and in silence, where it
  // is always predicted.
  //
  // advance, for a kernel's loop: the coefficient is chosen, not the expression, so no data-dependent branch
  // can throw away the kernel's work in flight when it misses.
  static float advance(float level, float x, float attack, float release)
  {
    const float c = (x > level) ? attack : release;
    level = x + (level - x) * c;
    return level < FLUSH_LEVEL ? 0.0f : level;
  }
  // advanceOnItsOwn, for the meter's own pass: a branch, on purpose. Once the meter has caught a signal's peaks
  // a sample above the level is rare, so the branch is predicted and keeps the choice off the path that carries
  // the level from frame to frame; alone, this pass measured a third faster than the chosen coefficient.
  static float advanceOnItsOwn(float level, float x, float attack, float release)
  {
    const float d = level - x;
    if (__builtin_expect(x > level, 0))
      level = x + d * attack;
    else
      level = x + d * release;
    return level < FLUSH_LEVEL ? 0.0f : level;
  }

  float mLevel;
  float mAttack;
  float mRelease;
};
