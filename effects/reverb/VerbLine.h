// A delay line of the reverb as its filters see it: a buffer the kernel owns, its length, and the one position
// that is read and then written every sample.
#pragma once

#include "dsp/MiniDsp.h"
#include "VerbFlush.h"

class VerbLine
{
public:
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
  // Clears the line; the position stays.
  void mute() { MiniDsp::clearFloats(buffer, (unsigned long)size); }

protected:
  // The sample written `size` samples ago, flushed.
  float read() const { return verbFlush(buffer[index]); }
  // Replaces it and moves on.
  void write(float v)
  {
    buffer[index] = v;
    if (++index >= size) index = 0;
  }
};
