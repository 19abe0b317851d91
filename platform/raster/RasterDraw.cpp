#include "RasterDraw.h"

#include <algorithm>
#include <cmath>

namespace raster {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultTolerance = 0.25;
constexpr int kMaxCurveSegments = 1024;

// One colour blended into one bitmap, pixel by pixel, with clipping.
class Pen
{
public:
  Pen(Bitmap& bm, Pixel color, float weight, int mode) : mBm(bm), mColor(color), mBlend(weight, mode) {}

  bool DrawsNothing() const { return mBlend.DrawsNothing() || mBm.Width() == 0; }
  const Bitmap& Target() const { return mBm; }

  void Plot(long x, long y, double coverage) const
  {
    if (coverage > 0.0 && mBm.Contains(x, y))
    {
      Pixel* p = mBm.Row((int)y) + x;
      *p = mBlend.Apply(*p, mColor, coverage);
    }
  }

private:
  Bitmap& mBm;
  Pixel mColor;
  Blender mBlend;
};

// A line walked one step at a time along its longer axis, only over the part that can be inside the bitmap.
// With antialiasing each step shares its coverage between the two pixels astride the exact line.
// skipFirst leaves out the first end point, so joined segments do not blend their joints twice.
void Line(const Pen& pen, long x1, long y1, long x2, long y2, bool antialias, bool skipFirst)
{
  if (x1 == x2 && y1 == y2)
  {
    if (!skipFirst)
      pen.Plot(x1, y1, 1.0);
    return;
  }
  const bool xMajor = std::labs(x2 - x1) >= std::labs(y2 - y1);
  const long a1 = xMajor ? x1 : y1, a2 = xMajor ? x2 : y2;
  const long b1 = xMajor ? y1 : x1, b2 = xMajor ? y2 : x2;
  const long limit = xMajor ? pen.Target().Width() : pen.Target().Height();
  const double slope = (double)(b2 - b1) / (double)(a2 - a1);
  auto plot = [&](long a, double b, double coverage) {
    if (xMajor)
      pen.Plot(a, (long)b, coverage);
    else
      pen.Plot((long)b, a, coverage);
  };
  const long lo = std::max(std::min(a1, a2), 0L), hi = std::min(std::max(a1, a2), limit - 1);
  for (long a = lo; a <= hi; ++a)
  {
    if (skipFirst && a == a1)
      continue;
    const double b = b1 + (double)(a - a1) * slope;
    if (antialias)
    {
      const double b0 = std::floor(b), fraction = b - b0;
      plot(a, b0, 1.0 - fraction);
      plot(a, b0 + 1.0, fraction);
    }
    else
      plot(a, std::floor(b + 0.5), 1.0);
  }
}

// Which directions from the centre an arc covers (0 up, clockwise).
class AngleSpan
{
public:
  AngleSpan(double a1, double a2) : mStart(std::min(a1, a2)), mSpan(std::fabs(a2 - a1)) {}
  bool Holds(double dx, double dy) const
  {
    if (mSpan >= 2.0 * kPi)
      return true;
    double t = std::fmod(std::atan2(dx, -dy) - mStart, 2.0 * kPi);
    if (t < 0.0)
      t += 2.0 * kPi;
    return t <= mSpan;
  }

private:
  double mStart, mSpan;
};

// v as a pixel index limited to [lo, hi]; safe for any double.
long Within(double v, long lo, long hi) { return (long)std::max((double)lo, std::min((double)hi, v)); }

// A one-pixel ring: a pixel's coverage falls linearly with its centre's distance from the circle. Only the
// pixels near the circle are visited, row by row.
void Ring(const Pen& pen, double cx, double cy, double r, bool antialias, const AngleSpan& arc)
{
  if (pen.DrawsNothing() || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r < 0.0)
    return;
  const Bitmap& bm = pen.Target();
  const double reach = antialias ? 1.0 : 0.5;
  const long y0 = Within(std::ceil(cy - r - reach), 0, bm.Height());
  const long y1 = Within(std::floor(cy + r + reach), -1, bm.Height() - 1);
  auto span = [&](double from, double to, long y) {
    const double ry = y - cy;
    const long x0 = Within(std::ceil(from), 0, bm.Width());
    const long x1 = Within(std::floor(to), -1, bm.Width() - 1);
    for (long x = x0; x <= x1; ++x)
    {
      const double distance = std::fabs(std::hypot(x - cx, ry) - r);
      const double coverage = antialias ? 1.0 - distance : (distance < 0.5 ? 1.0 : 0.0);
      if (coverage > 0.0 && arc.Holds(x - cx, ry))
        pen.Plot(x, y, coverage);
    }
  };
  for (long y = y0; y <= y1; ++y)
  {
    const double ry = y - cy;
    const double outer2 = (r + reach) * (r + reach) - ry * ry;
    if (outer2 < 0.0)
      continue;
    const double outer = std::sqrt(outer2);
    if (r - reach > std::fabs(ry))
    {
      const double inner = std::sqrt((r - reach) * (r - reach) - ry * ry);
      span(cx - outer, cx - inner, y);
      span(cx + inner, cx + outer, y);
    }
    else
      span(cx - outer, cx + outer, y);
  }
}

long RoundCoordinate(double v) { return (long)std::floor(std::max(-1e9, std::min(1e9, v)) + 0.5); }

// A curve as a chain of lines between points rounded to pixel centres; joints are drawn once.
template <class PointAt>
void Curve(const Pen& pen, int segments, bool antialias, PointAt pointAt)
{
  double x, y;
  pointAt(0.0, x, y);
  long px = RoundCoordinate(x), py = RoundCoordinate(y);
  bool drawn = false;
  for (int k = 1; k <= segments; ++k)
  {
    pointAt((double)k / segments, x, y);
    const long nx = RoundCoordinate(x), ny = RoundCoordinate(y);
    if (nx == px && ny == py)
      continue;
    Line(pen, px, py, nx, ny, antialias, drawn);
    drawn = true;
    px = nx;
    py = ny;
  }
  if (!drawn)
    pen.Plot(px, py, 1.0);
}

// Segments needed so that a curve whose second derivative stays below curvature keeps within tolerance.
int SegmentsFor(double curvature, float tolerance)
{
  const double tol = tolerance > 0.0f ? (double)tolerance : kDefaultTolerance;
  const double n = std::ceil(std::sqrt(curvature / (8.0 * tol)));
  return (int)std::max(1.0, std::min((double)kMaxCurveSegments, n));
}

} // namespace

void PutPixel(Bitmap* bm, int x, int y, Pixel color, float weight, int mode)
{
  if (bm)
    Pen(*bm, color, weight, mode).Plot(x, y, 1.0);
}

Pixel GetPixel(const Bitmap* bm, int x, int y) { return bm && bm->Contains(x, y) ? bm->Row(y)[x] : 0; }

namespace {
template <class Op>
void ForEachInRect(Bitmap* bm, int x, int y, int w, int h, Op op)
{
  if (!bm)
    return;
  const long x0 = std::max(0L, (long)x), x1 = std::min((long)bm->Width(), (long)x + w);
  const long y0 = std::max(0L, (long)y), y1 = std::min((long)bm->Height(), (long)y + h);
  for (long j = y0; j < y1; ++j)
  {
    Pixel* row = bm->Row((int)j);
    for (long i = x0; i < x1; ++i)
      row[i] = op(row[i]);
  }
}
} // namespace

void ClearRect(Bitmap* bm, int x, int y, int w, int h, Pixel mask, Pixel orBits)
{
  ForEachInRect(bm, x, y, w, h, [=](Pixel p) { return (p & mask) | orBits; });
}

void FillRect(Bitmap* bm, int x, int y, int w, int h, Pixel color, float weight, int mode)
{
  const Blender blend(weight, mode);
  if (!blend.DrawsNothing())
    ForEachInRect(bm, x, y, w, h, [&](Pixel p) { return blend.Apply(p, color); });
}

void DrawLine(Bitmap* bm, int x1, int y1, int x2, int y2, Pixel color, float weight, int mode, bool antialias)
{
  if (!bm)
    return;
  const Pen pen(*bm, color, weight, mode);
  if (!pen.DrawsNothing())
    Line(pen, x1, y1, x2, y2, antialias, false);
}

void DrawArc(Bitmap* bm, float cx, float cy, float r, float a1, float a2, Pixel color, float weight, int mode,
             bool antialias)
{
  if (bm && std::isfinite(a1) && std::isfinite(a2))
    Ring(Pen(*bm, color, weight, mode), cx, cy, r, antialias, AngleSpan(a1, a2));
}

void DrawCircle(Bitmap* bm, float cx, float cy, float r, Pixel color, float weight, int mode, bool antialias)
{
  if (bm)
    Ring(Pen(*bm, color, weight, mode), cx, cy, r, antialias, AngleSpan(0.0, 2.0 * kPi));
}

void DrawQuadBezier(Bitmap* bm, float x0, float y0, float xc, float yc, float x1, float y1, Pixel color,
                    float weight, int mode, bool antialias, float tolerance)
{
  if (!bm || !AllFinite({x0, y0, xc, yc, x1, y1}))
    return;
  const Pen pen(*bm, color, weight, mode);
  if (pen.DrawsNothing())
    return;
  // B'' = 2 (P0 - 2 Pc + P1), constant.
  const double curvature = 2.0 * std::hypot((double)x0 - 2.0 * xc + x1, (double)y0 - 2.0 * yc + y1);
  Curve(pen, SegmentsFor(curvature, tolerance), antialias, [&](double t, double& x, double& y) {
    const double u = 1.0 - t;
    x = u * u * x0 + 2.0 * u * t * xc + t * t * x1;
    y = u * u * y0 + 2.0 * u * t * yc + t * t * y1;
  });
}

void DrawCubicBezier(Bitmap* bm, float x0, float y0, float xc1, float yc1, float xc2, float yc2, float x1,
                     float y1, Pixel color, float weight, int mode, bool antialias, float tolerance)
{
  if (!bm || !AllFinite({x0, y0, xc1, yc1, xc2, yc2, x1, y1}))
    return;
  const Pen pen(*bm, color, weight, mode);
  if (pen.DrawsNothing())
    return;
  // |B''| <= 6 max(|P0 - 2 P1 + P2|, |P1 - 2 P2 + P3|).
  const double curvature =
      6.0 * std::max(std::hypot((double)x0 - 2.0 * xc1 + xc2, (double)y0 - 2.0 * yc1 + yc2),
                     std::hypot((double)xc1 - 2.0 * xc2 + x1, (double)yc1 - 2.0 * yc2 + y1));
  Curve(pen, SegmentsFor(curvature, tolerance), antialias, [&](double t, double& x, double& y) {
    const double u = 1.0 - t;
    x = u * u * u * x0 + 3.0 * u * u * t * xc1 + 3.0 * u * t * t * xc2 + t * t * t * x1;
    y = u * u * u * y0 + 3.0 * u * u * t * yc1 + 3.0 * u * t * t * yc2 + t * t * t * y1;
  });
}

} // namespace raster
