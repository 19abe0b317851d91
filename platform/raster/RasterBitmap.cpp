/*
 * Stores and sizes MemoryBitmap pixels and builds SubBitmap windows. A MemoryBitmap keeps its
 * pixels in a vector, with mBits pointing into it. Resize is where its size changes, and moves
 * hand the storage over. SubBitmap clips its rectangle once in the constructor, then points into
 * the parent's rows with the parent's span.
 */
#include "RasterBitmap.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace raster {

namespace {
// Far above any editor or image; keeps the size arithmetic clear of overflow.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
}

MemoryBitmap::MemoryBitmap(int w, int h, int rowAlign, int rowExtra)
    : mRowAlign(rowAlign < 1 ? 1 : rowAlign), mRowExtra(rowExtra < 0 ? 0 : rowExtra)
{
  Resize(w, h);
}

MemoryBitmap::MemoryBitmap(MemoryBitmap&& other) noexcept
    : mRowAlign(other.mRowAlign), mRowExtra(other.mRowExtra)
{
  *this = std::move(other);
}

MemoryBitmap& MemoryBitmap::operator=(MemoryBitmap&& other) noexcept
{
  if (this != &other)
  {
    mStore = std::move(other.mStore);
    // mBits stays valid because the vector's buffer moves with mStore.
    mBits = other.mBits;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mRowSpan = other.mRowSpan;
    mRowAlign = other.mRowAlign;
    mRowExtra = other.mRowExtra;
    other.mStore.clear();
    other.mBits = nullptr;
    other.mWidth = other.mHeight = other.mRowSpan = 0;
  }
  return *this;
}

bool MemoryBitmap::Resize(int w, int h)
{
  if (w <= 0 || h <= 0)
  {
    mStore.clear();
    mBits = nullptr;
    mWidth = mHeight = mRowSpan = 0;
    return true;
  }
  if (w == mWidth && h == mHeight)
    return true;
  // Rounds the width up to mRowAlign, then adds mRowExtra. A SystemBitmap 10 wide gives (10+7)/8*8
  // = 16, plus 3 = 19.
  const std::int64_t span = ((std::int64_t)w + mRowAlign - 1) / mRowAlign * mRowAlign + mRowExtra;
  // Too large a size leaves the bitmap empty rather than half-resized.
  if (span * h > kMaxPixels)
  {
    Resize(0, 0);
    return false;
  }
  mStore.assign((size_t)(span * h), 0);
  mBits = mStore.data();
  mWidth = w;
  mHeight = h;
  mRowSpan = (int)span;
  return true;
}

SubBitmap::SubBitmap(Bitmap& parent, int x, int y, int w, int h)
{
  // Clamps [from, from+size) into [0, limit]. For a parent 100 wide, x = -10 and w = 30 give
  // 0..20, while x = 90 gives 90..100.
  auto cut = [](long from, long size, long limit, long& lo, long& hi) {
    lo = std::min(std::max(from, 0L), limit);
    hi = std::max(lo, std::min(from + std::max(size, 0L), limit));
  };
  long x0, x1, y0, y1;
  cut(x, w, parent.Width(), x0, x1);
  cut(y, h, parent.Height(), y0, y1);
  mOriginX = (int)x0;
  mOriginY = (int)y0;
  // A window that misses the parent keeps null bits and a 0 x 0 size.
  if (x1 > x0 && y1 > y0)
  {
    mBits = parent.Row((int)y0) + x0;
    mWidth = (int)(x1 - x0);
    mHeight = (int)(y1 - y0);
    mRowSpan = parent.RowSpan();
  }
}

} // namespace raster
