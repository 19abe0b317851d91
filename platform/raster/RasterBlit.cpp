#include "RasterBlit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace raster {

namespace {

// The source pixels a float rectangle covers (pixel i spans [i - 0.5, i + 0.5)), cut to the bitmap.
struct PixelRange
{
  long lo, hi; // inclusive; empty when lo > hi
  PixelRange(double start, double size, int limit)
  {
    const double first = std::ceil(start - 0.5);
    const double last = std::ceil(start + size - 0.5) - 1.0;
    lo = (long)std::max(0.0, std::min(first, (double)limit));
    hi = (long)std::min((double)limit - 1.0, std::max(last, -1.0));
  }
  bool Empty() const { return lo > hi; }
  bool Holds(double u) const { return u >= lo - 0.5 && u < hi + 0.5; }
  long Clamp(double i) const { return (long)std::max((double)lo, std::min((double)hi, i)); }
};

// Reads src at a real position inside the allowed ranges, nearest or bilinear with edge clamping.
class Sampler
{
public:
  Sampler(const Bitmap& src, const PixelRange& xs, const PixelRange& ys, bool bilinear)
      : mSrc(src), mXs(xs), mYs(ys), mBilinear(bilinear)
  {
  }

  Pixel At(double u, double v) const
  {
    if (!mBilinear)
      return mSrc.Row(mYs.Clamp(std::floor(v + 0.5)))[mXs.Clamp(std::floor(u + 0.5))];
    const double u0 = std::floor(u), v0 = std::floor(v);
    const double fx = u - u0, fy = v - v0;
    const Pixel* top = mSrc.Row(mYs.Clamp(v0));
    const Pixel* bottom = mSrc.Row(mYs.Clamp(v0 + 1.0));
    const long x0 = mXs.Clamp(u0), x1 = mXs.Clamp(u0 + 1.0);
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
      auto ch = [shift](Pixel p) { return (double)((p >> shift) & 255u); };
      const double t = ch(top[x0]) * (1.0 - fx) + ch(top[x1]) * fx;
      const double b = ch(bottom[x0]) * (1.0 - fx) + ch(bottom[x1]) * fx;
      const long c = (long)std::floor(t * (1.0 - fy) + b * fy + 0.5);
      out |= (Pixel)std::min(255L, std::max(0L, c)) << shift;
    }
    return out;
  }

private:
  const Bitmap& mSrc;
  PixelRange mXs, mYs;
  bool mBilinear;
};

// The destination pixels of a rectangle that lie inside the bitmap: [x0, x1) x [y0, y1).
struct DestSpan
{
  long x0, x1, y0, y1;
  DestSpan(const Bitmap& dst, long dx, long dy, long dw, long dh)
      : x0(std::max(0L, dx)), x1(std::min((long)dst.Width(), dx + dw)), y0(std::max(0L, dy)),
        y1(std::min((long)dst.Height(), dy + dh))
  {
  }
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// True when writing into a may change what b reads: the same bitmap, or windows onto one.
bool SharePixels(const Bitmap& a, const Bitmap& b)
{
  if (!a.Bits() || !b.Bits())
    return false;
  auto end = [](const Bitmap& m) { return m.Row(m.Height() - 1) + m.Width(); };
  return a.Bits() < end(b) && b.Bits() < end(a);
}

// A private copy of src's pixels, for a blit that would otherwise read what it has just written.
MemoryBitmap Detached(const Bitmap& src)
{
  MemoryBitmap copy;
  CopyBitmap(&copy, &src);
  return copy;
}

} // namespace

void Blit(Bitmap* dst, const Bitmap* src, int dx, int dy, int sx, int sy, int w, int h, float weight, int mode)
{
  if (!dst || !src)
    return;
  if (dst != src && SharePixels(*dst, *src))
  {
    const MemoryBitmap copy = Detached(*src);
    Blit(dst, &copy, dx, dy, sx, sy, w, h, weight, mode);
    return;
  }
  const Blender blend(weight, mode);
  if (blend.DrawsNothing())
    return;
  const long i0 = std::max({0L, -(long)sx, -(long)dx});
  const long i1 = std::min({(long)w, (long)src->Width() - sx, (long)dst->Width() - dx});
  const long j0 = std::max({0L, -(long)sy, -(long)dy});
  const long j1 = std::min({(long)h, (long)src->Height() - sy, (long)dst->Height() - dy});
  if (i0 >= i1 || j0 >= j1)
    return;
  // Row pointers start at the first pixel inside both bitmaps: a corner left of or above a bitmap must not
  // form a pointer before its pixels.
  const long count = i1 - i0;
  if (blend.IsPlainCopy() && dst != src)
  {
    for (long j = j0; j < j1; ++j)
      std::memmove(dst->Row(dy + j) + (dx + i0), src->Row(sy + j) + (sx + i0), sizeof(Pixel) * (size_t)count);
    return;
  }
  // Within one bitmap, walk away from the overlap so every source pixel is read before it is written.
  const bool rowsUp = dst == src && dy > sy;
  const bool colsLeft = dst == src && dy == sy && dx > sx;
  for (long n = j0; n < j1; ++n)
  {
    const long j = rowsUp ? j1 - 1 - (n - j0) : n;
    const Pixel* s = src->Row(sy + j) + (sx + i0);
    Pixel* d = dst->Row(dy + j) + (dx + i0);
    for (long m = 0; m < count; ++m)
    {
      const long i = colsLeft ? count - 1 - m : m;
      d[i] = blend.Apply(d[i], s[i]);
    }
  }
}

void ScaledBlit(Bitmap* dst, const Bitmap* src, int dx, int dy, int dw, int dh, float sx, float sy, float sw,
                float sh, float weight, int mode)
{
  if (!dst || !src || dw <= 0 || dh <= 0 || !(sw > 0.0f) || !(sh > 0.0f) || !AllFinite({sx, sy, sw, sh}))
    return;
  if (SharePixels(*dst, *src))
  {
    const MemoryBitmap copy = Detached(*src);
    ScaledBlit(dst, &copy, dx, dy, dw, dh, sx, sy, sw, sh, weight, mode);
    return;
  }
  const Blender blend(weight, mode);
  const PixelRange xs(sx, sw, src->Width()), ys(sy, sh, src->Height());
  const DestSpan span(*dst, dx, dy, dw, dh);
  if (blend.DrawsNothing() || xs.Empty() || ys.Empty() || span.Empty())
    return;
  const Sampler sample(*src, xs, ys, (mode & kModeBilinear) != 0);
  const double kx = (double)sw / dw, ky = (double)sh / dh;
  for (long y = span.y0; y < span.y1; ++y)
  {
    const double v = sy + (y - dy + 0.5) * ky - 0.5;
    Pixel* row = dst->Row(y);
    for (long x = span.x0; x < span.x1; ++x)
      row[x] = blend.Apply(row[x], sample.At(sx + (x - dx + 0.5) * kx - 0.5, v));
  }
}

void RotatedBlit(Bitmap* dst, const Bitmap* src, int dx, int dy, int dw, int dh, float sx, float sy, float sw,
                 float sh, float angle, bool clipToSourceRect, float weight, int mode, float centreOffsetX,
                 float centreOffsetY)
{
  if (!dst || !src || dw <= 0 || dh <= 0 || !(sw > 0.0f) || !(sh > 0.0f) ||
      !AllFinite({sx, sy, sw, sh, angle, centreOffsetX, centreOffsetY}))
    return;
  if (SharePixels(*dst, *src))
  {
    const MemoryBitmap copy = Detached(*src);
    RotatedBlit(dst, &copy, dx, dy, dw, dh, sx, sy, sw, sh, angle, clipToSourceRect, weight, mode, centreOffsetX,
                centreOffsetY);
    return;
  }
  const Blender blend(weight, mode);
  const PixelRange xs = clipToSourceRect ? PixelRange(sx, sw, src->Width()) : PixelRange(0, src->Width(), src->Width());
  const PixelRange ys =
      clipToSourceRect ? PixelRange(sy, sh, src->Height()) : PixelRange(0, src->Height(), src->Height());
  const DestSpan span(*dst, dx, dy, dw, dh);
  if (blend.DrawsNothing() || xs.Empty() || ys.Empty() || span.Empty())
    return;
  const Sampler sample(*src, xs, ys, (mode & kModeBilinear) != 0);
  const double kx = (double)sw / dw, ky = (double)sh / dh;
  const double c = std::cos((double)angle), s = std::sin((double)angle);
  // Offsets from the rotation centre are kept small and exact (halves), so angle 0 reproduces the plain blit.
  const double dcx = dx + dw / 2.0 + centreOffsetX, dcy = dy + dh / 2.0 + centreOffsetY;
  const double scx = sx + sw / 2.0 + centreOffsetX * kx, scy = sy + sh / 2.0 + centreOffsetY * ky;
  for (long y = span.y0; y < span.y1; ++y)
  {
    const double ry = y - dcy;
    Pixel* row = dst->Row(y);
    for (long x = span.x0; x < span.x1; ++x)
    {
      const double rx = x - dcx;
      // Inverse of the on-screen clockwise turn: which source point lands here.
      const double u = scx + kx * (rx * c + ry * s);
      const double v = scy + ky * (ry * c - rx * s);
      if (xs.Holds(u) && ys.Holds(v))
        row[x] = blend.Apply(row[x], sample.At(u, v));
    }
  }
}

void CopyBitmap(Bitmap* dst, const Bitmap* src)
{
  if (!dst || !src || dst == src)
    return;
  if (SharePixels(*dst, *src))
  {
    const MemoryBitmap copy = Detached(*src);
    CopyBitmap(dst, &copy);
    return;
  }
  if (!dst->Resize(src->Width(), src->Height()))
    return;
  for (int y = 0; y < src->Height(); ++y)
    std::memcpy(dst->Row(y), src->Row(y), sizeof(Pixel) * (size_t)src->Width());
}

} // namespace raster
