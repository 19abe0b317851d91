#include "PPMAnalyser.h"

PPMAnalyser::PPMAnalyser(double sampleRate)
  : mLevel(0.0f), mAttack(0.0f), mRelease(0.0f)
{
  if (!SetSampleRate(sampleRate)) SetSampleRate(44100.0);
}

bool PPMAnalyser::SetSampleRate(double sampleRate)
{
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return false;
  mAttack = (float)std::exp(-1.0 / ((double)0.01f * sampleRate));
  mRelease = (float)std::exp(-1.0 / ((double)0.2f * sampleRate));
  return true;
}

float PPMAnalyser::process(const float* left, const float* right, unsigned long n)
{
  Run run = Start();
  for (unsigned long i = 0; i < n; ++i) run.step(left[i], right[i]);
  End(run);
  return run.level;
}

float PPMAnalyser::bypass(unsigned long n)
{
  float level = std::isfinite(mLevel) ? mLevel : 0.0f;
  for (unsigned long i = 0; i < n; ++i)
  {
    level = level * (level >= 0.0f ? mRelease : mAttack) + 0.0f;
    if (level < FLUSH_LEVEL) level = 0.0f;
  }
  mLevel = level;
  return level;
}
