/*
 * Rasterizes anti-aliased shapes into a row-major buffer of premultiplied float RGBA, four floats
 * per pixel. Each shape method builds a padded bounding box and a signed-distance lambda, plus a
 * shade lambda for gradients, and passes them to Fill. Fill samples the distance at every pixel
 * centre in the box, turns it into coverage and composites through Blend. Mask and DrawOnto
 * composite ready-made coverage or another canvas, and ToBitmap un-premultiplies into 8-bit pixels
 * once drawing is done. Later calls composite over earlier ones, so call order decides stacking.
 */
#include "Canvas.h"

#include "RasterPixel.h"

#include <algorithm>
#include <cmath>

namespace imagegen
{
namespace
{
float Clamp01(double v)
{
  return (float)(v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
}
} // namespace

// Per-channel linear interpolation of straight colours with no clamping of t: t = 0 gives a and t
// = 1 gives b, so callers clamp t first.
Color Mix(const Color& a, const Color& b, float t)
{
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Signed distance: with centre (0, 0) and radius 5, the point (3, 4) gives 0, the centre gives -5
// and (6, 8) gives 5.
double CircleDistance(double x, double y, double cx, double cy, double radius)
{
  return std::hypot(x - cx, y - cy) - radius;
}

double RoundRectDistance(double x, double y, double rx, double ry, double w, double h, double radius)
{
  // Distance to the inner rectangle shrunk by the radius, less the radius.
  const double hx = w * 0.5 - radius, hy = h * 0.5 - radius;
  // fabs folds the point into one quadrant about the centre; qx and qy are how far it lies beyond
  // the inner rectangle's half-extents, negative while within them.
  const double qx = std::fabs(x - (rx + w * 0.5)) - hx, qy = std::fabs(y - (ry + h * 0.5)) - hy;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  // The min term gives the negative depth inside, where outside is 0: a 10 x 10 box at (0, 0) with
  // radius 2 has hx = hy = 3, so at its centre -3 - 2 = -5.
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1)
{
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  // t is the point's projection as a fraction of the segment; a zero-length segment uses t = 0,
  // measuring to (x0, y0).
  double t = len2 > 0.0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0;
  // Clamping to the ends rounds the caps: for (0, 0)-(10, 0) and the point (15, 3), t = 1.5
  // becomes 1 and the distance is hypot(5, 3).
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

// The zeroed buffer is fully transparent; the size is multiplied in size_t rather than int.
Canvas::Canvas(int width, int height)
  : mWidth(width), mHeight(height), mPixels((size_t)width * (size_t)height * 4, 0.0f)
{
}

// Premultiplied source-over: coverage scales the colour's alpha, and the pixel keeps 1 - a of
// itself. There is no bounds check, so callers must pass in-canvas coordinates. Over a transparent
// pixel, an opaque colour at coverage 0.5 leaves rgb = 0.5 * colour and alpha 0.5.
void Canvas::Blend(int x, int y, const Color& c, float coverage)
{
  const float a = c.a * coverage;
  if (a <= 0.0f) return;
  float* p = &mPixels[((size_t)y * (size_t)mWidth + (size_t)x) * 4];
  const float keep = 1.0f - a;
  p[0] = c.r * a + p[0] * keep;
  p[1] = c.g * a + p[1] * keep;
  p[2] = c.b * a + p[2] * keep;
  p[3] = a + p[3] * keep;
}

void Canvas::Fill(double x0, double y0, double x1, double y1, const Distance& distance, const Shade& shade,
                  double feather)
{
  // floor and ceil take every pixel the box touches, clamped to the canvas. Pixels outside the box
  // are never sampled, so callers pad it to hold all positive coverage.
  const int ix0 = std::max(0, (int)std::floor(x0)), iy0 = std::max(0, (int)std::floor(y0));
  const int ix1 = std::min(mWidth, (int)std::ceil(x1)), iy1 = std::min(mHeight, (int)std::ceil(y1));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x)
    {
      const double px = x + 0.5, py = y + 0.5;
      // Coverage ramps over a band `feather` wide centred on the edge: with feather 1, distance
      // -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
      const float coverage = Clamp01(0.5 - distance(px, py) / feather);
      if (coverage > 0.0f) Blend(x, y, shade(px, py), coverage);
    }
}

void Canvas::Fill(double x0, double y0, double x1, double y1, const Distance& distance, const Color& color,
                  double feather)
{
  Fill(x0, y0, x1, y1, distance, [&](double, double) { return color; }, feather);
}

void Canvas::Circle(double cx, double cy, double radius, const Color& color, double feather)
{
  // Coverage stays positive to feather / 2 past the radius, so this margin keeps the whole soft
  // edge in the box.
  const double m = radius + feather + 1.0;
  Fill(cx - m, cy - m, cx + m, cy + m, [&](double x, double y) { return CircleDistance(x, y, cx, cy, radius); },
       color, feather);
}

void Canvas::Sphere(double cx, double cy, double radius, const Color& top, const Color& bottom)
{
  const double m = radius + 2.0;
  // The gradient runs from 0 at the circle's top to 1 at its bottom: cy = 10, radius 5 and y =
  // 12.5 give (12.5 - 5) / 10 = 0.75.
  Fill(cx - m, cy - m, cx + m, cy + m, [&](double x, double y) { return CircleDistance(x, y, cx, cy, radius); },
       [&](double, double y) { return Mix(top, bottom, Clamp01((y - (cy - radius)) / (2.0 * radius))); });
}

void Canvas::Arc(double cx, double cy, double radius, double thickness, double a0, double a1, const Color& color)
{
  if (a1 < a0) std::swap(a0, a1);
  const double m = radius + thickness + 2.0;
  // y grows downward, so angle 0 lies straight above the centre and angles increase clockwise.
  auto point = [&](double a, double& px, double& py) {
    px = cx + radius * std::sin(a);
    py = cy - radius * std::cos(a);
  };
  double sx, sy, ex, ey;
  point(a0, sx, sy);
  point(a1, ex, ey);
  Fill(cx - m, cy - m, cx + m, cy + m,
       [&](double x, double y) {
         // Angle clockwise from 12 o'clock, taken into [a0, a0 + 2 pi).
         double a = std::atan2(x - cx, cy - y);
         while (a < a0) a += 2.0 * 3.14159265358979323846;
         // Within the span the distance is to the circle; outside it, to the nearer end point,
         // which rounds the caps.
         double d;
         if (a >= a0 && a <= a1)
           d = std::fabs(std::hypot(x - cx, y - cy) - radius);
         else
           d = std::min(std::hypot(x - sx, y - sy), std::hypot(x - ex, y - ey));
         return d - thickness * 0.5;
       },
       color);
}

void Canvas::Ring(double cx, double cy, double radius, double thickness, const Color& color)
{
  const double m = radius + thickness + 2.0;
  Fill(cx - m, cy - m, cx + m, cy + m,
       [&](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - thickness * 0.5; }, color);
}

void Canvas::Line(double x0, double y0, double x1, double y1, double thickness, const Color& color)
{
  const double m = thickness + 2.0;
  Fill(std::min(x0, x1) - m, std::min(y0, y1) - m, std::max(x0, x1) + m, std::max(y0, y1) + m,
       [&](double x, double y) { return SegmentDistance(x, y, x0, y0, x1, y1) - thickness * 0.5; }, color);
}

void Canvas::Triangle(double x0, double y0, double x1, double y1, double x2, double y2, const Color& color)
{
  const double xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
  // The largest of the distances to the three edges' lines, each signed to be negative on the third corner's side.
  auto distance = [&](double px, double py) {
    double d = -1e30;
    for (int k = 0; k < 3; ++k)
    {
      const double ax = xs[k], ay = ys[k], bx = xs[(k + 1) % 3], by = ys[(k + 1) % 3];
      // (nx, ny) is perpendicular to edge a->b; dividing by its length makes e a distance in
      // pixels to that edge's line.
      const double nx = by - ay, ny = ax - bx, len = std::hypot(nx, ny);
      double e = ((px - ax) * nx + (py - ay) * ny) / len;
      // The sign flips so each e is negative toward the third corner whatever the winding; the
      // maximum is then negative only inside all three edges.
      if (((xs[(k + 2) % 3] - ax) * nx + (ys[(k + 2) % 3] - ay) * ny) > 0.0) e = -e;
      d = std::max(d, e);
    }
    return d;
  };
  Fill(std::min({x0, x1, x2}) - 2, std::min({y0, y1, y2}) - 2, std::max({x0, x1, x2}) + 2,
       std::max({y0, y1, y2}) + 2, distance, color);
}

void Canvas::RoundRect(double x, double y, double w, double h, double radius, const Color& color, double feather)
{
  const double m = feather + 1.0;
  Fill(x - m, y - m, x + w + m, y + h + m,
       [&](double px, double py) { return RoundRectDistance(px, py, x, y, w, h, radius); }, color, feather);
}

void Canvas::RoundRect(double x, double y, double w, double h, double radius, const Color& top, const Color& bottom)
{
  Fill(x - 1, y - 1, x + w + 1, y + h + 1,
       [&](double px, double py) { return RoundRectDistance(px, py, x, y, w, h, radius); },
       [&](double, double py) { return Mix(top, bottom, Clamp01((py - y) / h)); });
}

void Canvas::RoundRectOutline(double x, double y, double w, double h, double radius, const Color& color)
{
  // |d + 0.5| - 0.5 is negative only for d in (-1, 0): d = -0.5 gives full coverage, while d = 0
  // and d = -1 give half.
  Fill(x - 1, y - 1, x + w + 1, y + h + 1,
       [&](double px, double py) { return std::fabs(RoundRectDistance(px, py, x, y, w, h, radius) + 0.5) - 0.5; },
       color);
}

void Canvas::Mask(int x, int y, int w, int h, const std::vector<float>& coverage, const Color& color)
{
  // The mask is indexed by its own position, so it may hang off the canvas; outside pixels are
  // skipped.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
    {
      const int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight) continue;
      Blend(tx, ty, color, coverage[(size_t)j * (size_t)w + (size_t)i]);
    }
}

void Canvas::DrawOnto(Canvas& target, int x, int y) const
{
  for (int j = 0; j < mHeight; ++j)
    for (int i = 0; i < mWidth; ++i)
    {
      const int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= target.mWidth || ty >= target.mHeight) continue;
      const float* s = &mPixels[((size_t)j * (size_t)mWidth + (size_t)i) * 4];
      float* d = &target.mPixels[((size_t)ty * (size_t)target.mWidth + (size_t)tx) * 4];
      // Both buffers are premultiplied, so source-over is s + d * (1 - source alpha) on every
      // channel, alpha included.
      const float keep = 1.0f - s[3];
      for (int k = 0; k < 4; ++k) d[k] = s[k] + d[k] * keep;
    }
}

void Canvas::ToBitmap(raster::Bitmap& bitmap) const
{
  bitmap.Resize(mWidth, mHeight);
  for (int y = 0; y < mHeight; ++y)
  {
    raster::Pixel* row = bitmap.Row(y);
    for (int x = 0; x < mWidth; ++x)
    {
      const float* p = &mPixels[((size_t)y * (size_t)mWidth + (size_t)x) * 4];
      const float a = p[3];
      // Un-premultiplies by dividing by alpha, and a transparent pixel gets 0 colour: red 0.25 at
      // alpha 0.5 becomes 127.5, rounded to 128.
      auto channel = [a](float v) { return a > 0.0f ? (int)std::lround(Clamp01(v / a) * 255.0) : 0; };
      row[x] = raster::MakePixel((int)std::lround(Clamp01(a) * 255.0), channel(p[0]), channel(p[1]), channel(p[2]));
    }
  }
}
} // namespace imagegen
