// One coefficient update for a DSP kernel: an id whose meaning belongs to the kernel, and its value.
#pragma once

struct Coefficient
{
  short id;
  float value;
};
