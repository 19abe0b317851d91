// The record through which a DSP kernel reports to its effect: the level sensor's input and output states and
// the smallest gain applied since the effect last collected it. It lives in the effect; the kernel writes it.
#pragma once

#include <cstdint>

struct KernelInfo
{
  int32_t word0;   // a sensor state, 0, 1 or 2 (which side is wired by the kernel's init)
  int32_t word1;   // the other sensor state
  float minGain;   // smallest linear gain applied (compressor and gate); effects write 2.0 after collecting
  int32_t spare[2];
};
static_assert(sizeof(KernelInfo) == 20, "the info block is five 32-bit words");

// How many bytes of the info block each kernel declares it uses. The effects always provide a whole KernelInfo.
constexpr unsigned long KERNEL_INFO_SENSOR_ONLY = 8;  // equaliser, reverb: words 0 and 1
constexpr unsigned long KERNEL_INFO_WITH_GAIN = 12;   // compressor: words 0 to 2
constexpr unsigned long KERNEL_INFO_GATE = 20;        // gate: declares 20, uses 12
