// One of the reverb's series diffusers: a delay line with feedback whose output subtracts the input. (Its gain
// is 1 at DC and up to (2 + feedback) / (1 + feedback) elsewhere, so it is all-pass in name and structure only.)
#pragma once

#include "VerbLine.h"

class allpass : public VerbLine
{
public:
  float feedback = 0.0f;

  void setfeedback(float v) { feedback = v; }
  float getfeedback() const { return feedback; }

  float process(float input)
  {
    const float delayed = read();
    write(delayed * feedback + input);
    return delayed - input;
  }
};
