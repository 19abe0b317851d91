/*
 * Fills the noise table with a linear congruential sequence from the current seed, then gives each
 * new source a starting offset.
 */
#include "EqNoiseGen.h"

std::atomic<int> EqNoiseGen::Instances{0};

EqNoiseGen::EqNoiseGen() : seed(0), table(), index(0)
{
  fill_buffer();
}

void EqNoiseGen::fill_buffer()
{
  uint32_t s = (uint32_t)seed;
  for (int k = 0; k < kTableSize; ++k)
  {
    s = s * 1664525u + 1013904223u;
    table[k] = (float)(int32_t)s * 4.656613e-17f; // 2^-31 * 1e-7: within +-1e-7
  }
  seed = (int32_t)s;
  const unsigned built = (unsigned)Instances.fetch_add(1);
  // Counts 0, 1 and 2 give offsets 0, 256 and 512; the seventeenth source starts at 0 again.
  index = (built << 8) & 0xF00u;
}
