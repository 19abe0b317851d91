// The reverb's tone filter: a first-order low-pass or high-pass in transposed form, set by its pole.
#pragma once

#include "VerbFlush.h"

class OnePole
{
public:
  // At or above this pole the high-pass is closer to a wire than to a filter (cut-off below about 0.7 Hz at
  // 44.1 kHz); it becomes exactly one, so that it cannot integrate a constant into its state (at a pole of
  // exactly 1 the high-pass would add whatever its state held to every later sample).
  static constexpr float HIGH_PASS_IDENTITY_POLE = 0.9999f;

  float a0 = 0.0f;
  float a1 = 0.0f;
  float b1 = 0.0f;
  float state = 0.0f;
  int highPass = 0;  // 0: low-pass; anything else: high-pass

  // Low-pass y = (1 - b) u + b y[-1]; high-pass y = ((1 + b) / 2)(u - u[-1]) + b y[-1].
  void setcoeff(float b)
  {
    if (highPass == 0)
    {
      a0 = verbFlush(1.0f - b);
      a1 = 0.0f;
      b1 = verbFlush(b);
    }
    else if (b >= HIGH_PASS_IDENTITY_POLE)
    {
      a0 = 1.0f;
      a1 = 0.0f;
      b1 = 0.0f;
    }
    else
    {
      a0 = verbFlush((1.0f + b) * 0.5f);
      a1 = verbFlush(-0.5f * (1.0f + b));
      b1 = verbFlush(b);
    }
  }

  float process(float u)
  {
    const float y = u * a0 + state;
    state = verbFlush(b1 * y + a1 * u);
    return y;
  }
};
