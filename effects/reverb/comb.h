// One feedback comb filter of the reverb: a delay line whose output, smoothed by a one-pole low-pass (the
// damping), is fed back into the line.
#pragma once

#include "VerbLine.h"

class comb : public VerbLine
{
public:
  float feedback = 0.0f;
  float filterState = 0.0f;
  float damp = 0.0f;
  float pass = 1.0f;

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
    const float out = read();
    filterState = verbFlush(filterState * damp + out * pass);
    write(filterState * feedback + input);
    return out;
  }
};
