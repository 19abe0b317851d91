// The neutral vocabulary between a window back end and the editor's view: rectangles and input events in the
// editor's own coordinates (top-left origin, integer pixels), whatever the window system speaks.
#pragma once

#include <string>

namespace window {

struct Rect
{
  int L = 0, T = 0, R = 0, B = 0;

  bool Empty() const { return R <= L || B <= T; }
  // The smallest rectangle holding both; an empty side adds nothing.
  Rect Union(const Rect& o) const
  {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return Rect{L < o.L ? L : o.L, T < o.T ? T : o.T, R > o.R ? R : o.R, B > o.B ? B : o.B};
  }
  Rect Intersect(const Rect& o) const
  {
    Rect r{L > o.L ? L : o.L, T > o.T ? T : o.T, R < o.R ? R : o.R, B < o.B ? B : o.B};
    return r.Empty() ? Rect{} : r;
  }
  bool Contains(int x, int y) const { return x >= L && x < R && y >= T && y < B; }
  bool operator==(const Rect& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
};

struct ViewMods
{
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool command = false;
};

struct ViewEvent
{
  enum Kind
  {
    kMouseDown,
    kMouseUp,
    kMouseDrag, // moved with the left button held
    kMouseMove, // moved with no button held
    kWheel,
    kKeyDown
  };
  enum Button
  {
    kLeft = 1,
    kMiddle = 2,
    kRight = 3
  };

  Kind kind = kMouseMove;
  int x = 0, y = 0;
  int button = kLeft;      // presses and releases
  int clickCount = 1;      // presses: 2 for a double click, 3 for a triple
  double wheelDeltaY = 0;  // wheel: one notch is 1.0 (away from the user), fractions from precise devices
  ViewMods mods;
  bool isRepeat = false;   // keys
  std::string chars;       // keys: the characters typed, modifiers aside (Shift still applies), UTF-8
};

// How a text field's editing ended.
enum TextMovement
{
  kMovementOther = 0,     // the field lost the keyboard (a click elsewhere)
  kMovementReturn = 0x10,
  kMovementTab = 0x11,
  kMovementBacktab = 0x12,
  kMovementCancel = -1    // Escape, or the field was dropped: never commits
};

} // namespace window
