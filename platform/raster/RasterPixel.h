// The raster layer's 32-bit pixel (alpha in the lowest byte, then red, green, blue) and the blend
// arithmetic every drawing operation shares: copy, add and colour dodge, optionally scaled by source alpha.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace raster {

using Pixel = std::uint32_t;

// Mode word: the low byte picks the operation, the flags below modify it.
constexpr int kModeCopy = 0;
constexpr int kModeAdd = 1;
constexpr int kModeColorDodge = 2;
constexpr int kModeOperationMask = 0xFF;
constexpr int kModeBilinear = 0x100;      // scaled and rotated blits only
constexpr int kModeUseSourceAlpha = 0x10000; // weight multiplied by each source pixel's alpha

// Coordinates, sizes and angles that are NaN or infinite draw nothing.
inline bool AllFinite(std::initializer_list<float> values)
{
  for (float v : values)
    if (!std::isfinite(v))
      return false;
  return true;
}

// Channels are taken modulo 256, as the editor's colours may hold any int.
constexpr Pixel MakePixel(int a, int r, int g, int b)
{
  return ((Pixel)a & 255u) | (((Pixel)r & 255u) << 8) | (((Pixel)g & 255u) << 16) | (((Pixel)b & 255u) << 24);
}
constexpr int PixelA(Pixel p) { return (int)(p & 255u); }
constexpr int PixelR(Pixel p) { return (int)((p >> 8) & 255u); }
constexpr int PixelG(Pixel p) { return (int)((p >> 16) & 255u); }
constexpr int PixelB(Pixel p) { return (int)((p >> 24) & 255u); }

// One (weight, mode) pair prepared for blending many pixels. Straight (not premultiplied) alpha; results are
// rounded to nearest, so a full-weight copy without the alpha flag, or of an opaque pixel, is bit-exact.
class Blender
{
public:
  Blender(float weight, int mode)
      : mWeight(ClampWeight(weight)), mOperation(mode & kModeOperationMask),
        mSourceAlpha((mode & kModeUseSourceAlpha) != 0)
  {
  }

  // dst blended with src; coverage (0..1) scales the weight, for antialiased edges.
  Pixel Apply(Pixel dst, Pixel src, double coverage = 1.0) const
  {
    const double w = mWeight * coverage;
    if (!mSourceAlpha && mOperation == kModeCopy && w == 1.0)
      return src;
    const double f = mSourceAlpha ? w * PixelA(src) / 255.0 : w;
    if (f <= 0.0)
      return dst;
    if (f >= 1.0 && mOperation == kModeCopy) // opaque full-weight copy: the source itself, alpha included
      return src;
    const int a = mSourceAlpha ? Round(PixelA(dst) + (255 - PixelA(dst)) * f)
                               : Channel(PixelA(dst), PixelA(src), f);
    return MakePixel(a, Channel(PixelR(dst), PixelR(src), f), Channel(PixelG(dst), PixelG(src), f),
                     Channel(PixelB(dst), PixelB(src), f));
  }

  bool DrawsNothing() const { return mWeight <= 0.0; }
  // Every pixel becomes the source pixel: rows can be copied as they are.
  bool IsPlainCopy() const { return !mSourceAlpha && mOperation == kModeCopy && mWeight == 1.0; }

private:
  static double ClampWeight(float w)
  {
    if (!(w > 0.0f)) // NaN included
      return 0.0;
    return w > 1.0f ? 1.0 : (double)w;
  }
  static int Round(double x)
  {
    const int v = (int)std::floor(x + 0.5);
    return v < 0 ? 0 : (v > 255 ? 255 : v);
  }
  int Channel(int d, int s, double f) const
  {
    switch (mOperation)
    {
    case kModeAdd:
      return Round(std::fmin(255.0, d + s * f));
    case kModeColorDodge:
    {
      const double t = s == 255 ? 255.0 : std::fmin(255.0, d * 255.0 / (255 - s));
      return Round(d + (t - d) * f);
    }
    default: // copy, and any operation we do not know
      return Round(d + (s - d) * f);
    }
  }

  double mWeight;
  int mOperation;
  bool mSourceAlpha;
};

} // namespace raster
