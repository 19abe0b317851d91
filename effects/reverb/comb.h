// One feedback comb filter of the reverb: a delay line whose output, smoothed by a one-pole low-pass (the
// damping), is fed back into the line. The kernel owns the delay line; the comb only points at it.
#pragma once

#include "MiniDsp.h"
#include "VerbFlush.h"

class comb
{
public:
  float feedback = 0.0f;
  float filterState = 0.0f;
  float damp = 0.0f;
  float pass = 1.0f;
  float* buffer = nullptr;
  int size = 0;
  int index = 0;

  // A line of another length never leaves the position past its end.
  void setbuffer(float* buf, int n)
  {
    buffer = buf;
    size = n;
    if (index >= size) index = 0;
  }
  // Clears the delay line; the filter state and the position stay.
  void mute() { MiniDsp::clearFloats(buffer, (unsigned long)size); }
  void setfeedback(float v) { feedback = v; }
  float getfeedback() const { return feedback; }
  void setdamp(float v)
  {
    damp = v;
    pass = 1.0f - v;
  }
  float getdamp() const { return damp; }

  // One sample in; returns the delayed sample, which leaves the comb before the new value is written back.
  float process(float input)
  {
    const float out = verbFlush(buffer[index]);
    filterState = verbFlush(filterState * damp + out * pass);
    buffer[index] = filterState * feedback + input;
    if (++index >= size) index = 0;
    return out;
  }
};
