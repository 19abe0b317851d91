// An editor rectangle in integer pixels: covers L <= x < R, T <= y < B; all-zero is "empty".
#pragma once

#include "IBitmap.h"

#include <algorithm>

struct IRECT
{
  int L = 0, T = 0, R = 0, B = 0;

  IRECT() = default;
  IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}
  // One frame of the image placed at (x, y).
  IRECT(int x, int y, const IBitmap* bitmap)
      : L(x), T(y), R(x + (bitmap ? bitmap->FrameWidth() : 0)), B(y + (bitmap ? bitmap->FrameHeight() : 0))
  {
  }

  // Only the all-zero rectangle is empty; (5, 5, 5, 5) has no area but is not empty.
  bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  int W() const { return R - L; }
  int H() const { return B - T; }

  bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }

  // Lopsided on purpose: this rectangle's right and bottom edges count as touching, its left and top do not.
  bool Intersects(const IRECT& o) const
  {
    return !Empty() && !o.Empty() && R >= o.L && L < o.R && B >= o.T && T < o.B;
  }

  // This rectangle clipped to o: the common part, or the empty rectangle when they do not intersect.
  IRECT Clip(const IRECT& o) const
  {
    if (!Intersects(o))
      return IRECT();
    return IRECT(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
  }

  IRECT Union(const IRECT& o) const
  {
    if (Empty())
      return o;
    if (o.Empty())
      return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }
};
