// The equaliser's four biquads run as one chain in one loop once their ramps have landed: per frame both
// channels go through all four filters, so the four independent recursions overlap in the processor instead of
// each walking the block on its own. The result is that of running the filters one after the other, bit for
// bit: each channel does the same operations in the same order, rounding to float between filters as they do.
#pragma once

#include "StereoBiquad.h"

class StereoBiquadChain
{
public:
  static constexpr int kFilters = 4;

  // True when the chain can run the block: no ramp of any filter still moving, and every noise position even
  // (each frame takes a left and a right entry, so the pair is adjacent in the table).
  static bool CanRun(const StereoBiquad (&filters)[kFilters]);

  // Filters n frames through filters[3], [2], [1], [0] in turn, as StereoBiquad::Process would one filter at a
  // time; the outputs may be the inputs. Non-finite states are cleared at the end of the block, as
  // StereoBiquad::Process clears them. Audio thread; allocates nothing.
  static void Process(StereoBiquad (&filters)[kFilters], const float* inL, const float* inR, float* outL,
                      float* outR, unsigned long n);

  // Process runs both channels of two filters in one 256-bit vector where the processor has AVX (checked at
  // run time; the same operations in the same order, so the output is the same bit for bit), and both channels
  // of one filter in two SSE2 lanes otherwise. UseWideLanes(false) forces the SSE2 loop, so that tests can
  // compare the two; it answers the previous choice. Host thread, while no block is processed.
  static bool UseWideLanes(bool wide);
  static bool WideLanesAvailable();
};
