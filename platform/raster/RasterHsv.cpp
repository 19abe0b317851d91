/*
 * Converts each pixel's red, green and blue to hue, saturation and value, applies the shifts with
 * clamping, and converts back, keeping the pixel's alpha. AlterHsv walks every row of the bitmap
 * and rewrites each pixel in place through Shift.
 */
#include "RasterHsv.h"

#include <algorithm>
#include <cmath>

namespace raster {

namespace {

// Clamps a 0..1 channel and rounds it to the nearest byte; for example 0.5 gives floor(127.5 +
// 0.5) = 128.
int ToByte(double unit) { return (int)std::floor(std::max(0.0, std::min(1.0, unit)) * 255.0 + 0.5); }

Pixel Shift(Pixel p, double dh, double ds, double dv)
{
  const double r = PixelR(p) / 255.0, g = PixelG(p) / 255.0, b = PixelB(p) / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), chroma = hi - lo;
  double hue = 0.0; // degrees
  if (chroma > 0.0)
  {
    // When two channels tie for the largest, red wins, then green; grey pixels (chroma 0) keep hue
    // 0.
    if (hi == r)
      hue = 60.0 * std::fmod((g - b) / chroma + 6.0, 6.0);
    else if (hi == g)
      hue = 60.0 * ((b - r) / chroma + 2.0);
    else
      hue = 60.0 * ((r - g) / chroma + 4.0);
  }
  const double sat = hi > 0.0 ? chroma / hi : 0.0;

  // fmod keeps its argument's sign, so a shift of -90 from hue 30 gives -60, which the next step
  // turns into 300.
  hue = std::fmod(hue + dh, 360.0);
  if (hue < 0.0)
    hue += 360.0;
  const double s = std::max(0.0, std::min(1.0, sat + ds));
  const double v = std::max(0.0, std::min(1.0, hi + dv));

  const double c = v * s;
  const double sector = hue / 60.0;
  const double x = c * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
  const double m = v - c;
  double rr = 0, gg = 0, bb = 0;
  // Hue lies in [0, 360), so sector is in [0, 6); hue 300 gives sector 5, where x equals c, so red
  // and blue both get c.
  switch ((int)sector % 6)
  {
  case 0: rr = c, gg = x; break;
  case 1: rr = x, gg = c; break;
  case 2: gg = c, bb = x; break;
  case 3: gg = x, bb = c; break;
  case 4: rr = x, bb = c; break;
  default: rr = c, bb = x; break;
  }
  return MakePixel(PixelA(p), ToByte(rr + m), ToByte(gg + m), ToByte(bb + m));
}

} // namespace

void AlterHsv(Bitmap* bm, float h, float s, float v)
{
  // An all-zero shift returns before any conversion, so no pixel goes through the rounding round
  // trip; a non-finite shift changes nothing.
  if (!bm || (h == 0.0f && s == 0.0f && v == 0.0f) || !std::isfinite(h) || !std::isfinite(s) || !std::isfinite(v))
    return;
  for (int y = 0; y < bm->Height(); ++y)
  {
    Pixel* row = bm->Row(y);
    for (int x = 0; x < bm->Width(); ++x)
      row[x] = Shift(row[x], h, s, v);
  }
}

} // namespace raster
