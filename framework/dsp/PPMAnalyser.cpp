/*
 * Peak meter follower: attack and release coefficients are derived from the sample rate, and a
 * pass over stereo blocks takes the louder channel each frame. A decay-only pass serves bypass.
 * Both passes keep the level in mLevel between calls.
 */
#include "PPMAnalyser.h"

PPMAnalyser::PPMAnalyser(double sampleRate)
  : mLevel(0.0f), mAttack(0.0f), mRelease(0.0f)
{
  if (!SetSampleRate(sampleRate)) SetSampleRate(44100.0);
}

bool PPMAnalyser::SetSampleRate(double sampleRate)
{
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return false;
  // Time constants of 0.01 s and 0.2 s in samples: at 48000 Hz these give exp(-1/480) ≈ 0.99792
  // and exp(-1/9600) ≈ 0.999896.
  mAttack = (float)std::exp(-1.0 / ((double)0.01f * sampleRate));
  mRelease = (float)std::exp(-1.0 / ((double)0.2f * sampleRate));
  return true;
}

float PPMAnalyser::process(const float* left, const float* right, unsigned long n)
{
  float level = std::isfinite(mLevel) ? mLevel : 0.0f;
  const float attack = mAttack, release = mRelease;
  for (unsigned long i = 0; i < n; ++i)
  {
    const float l = sanitise(left[i]), r = sanitise(right[i]);
    level = advanceOnItsOwn(level, l > r ? l : r, attack, release);
  }
  mLevel = level;
  return level;
}

float PPMAnalyser::bypass(unsigned long n)
{
  float level = std::isfinite(mLevel) ? mLevel : 0.0f;
  for (unsigned long i = 0; i < n; ++i)
  {
    level = level * (level >= 0.0f ? mRelease : mAttack) + 0.0f;
    // Without the floor, repeated scaling would only approach 0 and never settle there.
    if (level < FLUSH_LEVEL) level = 0.0f;
  }
  mLevel = level;
  return level;
}
