// One of the reverb's series diffusers: a delay line with feedback whose output subtracts the input. (Its gain
// is 1 at DC and up to (2 + feedback) / (1 + feedback) elsewhere, so it is all-pass in name and structure only.)
#pragma once

#include "MiniDsp.h"
#include "VerbFlush.h"

class allpass
{
public:
  float feedback = 0.0f;
  float* buffer = nullptr;
  int size = 0;
  int index = 0;

  void setbuffer(float* buf, int n)
  {
    buffer = buf;
    size = n;
    if (index >= size) index = 0;
  }
  void mute() { MiniDsp::clearFloats(buffer, (unsigned long)size); }
  void setfeedback(float v) { feedback = v; }
  float getfeedback() const { return feedback; }

  float process(float input)
  {
    const float delayed = verbFlush(buffer[index]);
    buffer[index] = delayed * feedback + input;
    if (++index >= size) index = 0;
    return delayed - input;
  }
};
