// Mouse input as the editor receives it: the button and modifier flags of an event, and a pointer position.
#pragma once

struct IMouseMod
{
  bool L, R, S, C, A; // left button, right button, shift, control, alt

  IMouseMod(bool left = false, bool right = false, bool shift = false, bool control = false, bool alt = false)
      : L(left), R(right), S(shift), C(control), A(alt)
  {
  }
};

struct MousePoint
{
  int x = 0, y = 0;

  MousePoint() = default;
  MousePoint(int px, int py) : x(px), y(py) {}
};
