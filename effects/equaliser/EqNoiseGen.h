// The tiny noise (about 1e-7 peak, -140 dBFS) that every equaliser filter adds to its input, so that its
// recursion never decays into denormals on silence.
#pragma once

#include <atomic>
#include <cstdint>

class EqNoiseGen
{
public:
  static constexpr int kTableSize = 4096;
  static constexpr uint32_t kTableMask = kTableSize - 1;

  // Seed 0, then fill_buffer. Host thread (kernel construction).
  EqNoiseGen();

  // Fills the table from seed 0 (every table is the same) and takes the next of sixteen starting positions, so
  // the filters of one instance, and neighbouring instances, add differently aligned noise.
  void fill_buffer();

  // The next table entry; the read position advances.
  float next() { return table[index++ & kTableMask]; }

  int32_t seed;
  float table[kTableSize];
  uint32_t index; // only the low 12 bits address the table; unsigned, so it may wrap

  // Noise sources built in this process; sets each new source's starting position.
  static std::atomic<int> Instances;
};
