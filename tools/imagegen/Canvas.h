// The image generator's drawing surface: premultiplied float colour, shapes described by their signed distance
// so that every edge is anti-aliased by its exact coverage, and the conversion to the raster layer's pixels.
// Everything is computed in a fixed order in single and double precision without library randomness, so the
// same source draws the same pixels on every machine.
#pragma once

#include "RasterBitmap.h"

#include <functional>
#include <vector>

namespace imagegen
{
// A straight (not premultiplied) colour, each channel 0..1.
struct Color
{
  float r, g, b, a;
};
constexpr Color Rgb(int hex, float alpha = 1.0f)
{
  return Color{((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, alpha};
}
Color Mix(const Color& a, const Color& b, float t);

class Canvas
{
public:
  Canvas(int width, int height);
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // The distance from a pixel's centre to the shape's edge: negative inside.
  using Distance = std::function<double(double x, double y)>;
  // The colour at a pixel's centre.
  using Shade = std::function<Color(double x, double y)>;

  // Paints the shape over the pixels of the box [x0, x1) x [y0, y1). `feather` is the width of the edge in
  // pixels: 1 for a crisp anti-aliased edge, more for a soft shadow.
  void Fill(double x0, double y0, double x1, double y1, const Distance& distance, const Shade& shade,
            double feather = 1.0);
  void Fill(double x0, double y0, double x1, double y1, const Distance& distance, const Color& color,
            double feather = 1.0);

  void Circle(double cx, double cy, double radius, const Color& color, double feather = 1.0);
  // A circle whose colour runs from `top` to `bottom`.
  void Sphere(double cx, double cy, double radius, const Color& top, const Color& bottom);
  // A round-capped band along the circle of `radius` from angle a0 clockwise to a1 (a0 <= a1 < a0 + 2 pi),
  // angles clockwise from 12 o'clock in radians.
  void Arc(double cx, double cy, double radius, double thickness, double a0, double a1, const Color& color);
  void Ring(double cx, double cy, double radius, double thickness, const Color& color);
  // A round-capped line.
  void Line(double x0, double y0, double x1, double y1, double thickness, const Color& color);
  void Triangle(double x0, double y0, double x1, double y1, double x2, double y2, const Color& color);
  void RoundRect(double x, double y, double w, double h, double radius, const Color& color, double feather = 1.0);
  void RoundRect(double x, double y, double w, double h, double radius, const Color& top, const Color& bottom);
  // A one-pixel outline just inside the rounded rectangle.
  void RoundRectOutline(double x, double y, double w, double h, double radius, const Color& color);

  // Paints `color` with each pixel's coverage taken from a mask of the same size (values 0..1), placed at x, y.
  void Mask(int x, int y, int w, int h, const std::vector<float>& coverage, const Color& color);
  // This canvas over `target` at x, y.
  void DrawOnto(Canvas& target, int x, int y) const;

  // Straight-alpha pixels, rounded to nearest.
  void ToBitmap(raster::Bitmap& bitmap) const;

private:
  void Blend(int x, int y, const Color& color, float coverage);

  int mWidth, mHeight;
  std::vector<float> mPixels; // premultiplied r, g, b, a
};

// Signed distances of the shapes the generator uses.
double CircleDistance(double x, double y, double cx, double cy, double radius);
double RoundRectDistance(double x, double y, double rx, double ry, double w, double h, double radius);
double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1);
} // namespace imagegen
