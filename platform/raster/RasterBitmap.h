// Bitmaps of the raster layer: a block of 32-bit pixels, top row first, rows RowSpan() pixels apart.
// MemoryBitmap is scratch or image storage; SystemBitmap is the editor's off-screen picture.
#pragma once

#include "RasterPixel.h"

#include <vector>

namespace raster {

class Bitmap
{
public:
  Bitmap() = default;
  Bitmap(const Bitmap&) = delete; // the pixels have one owner
  Bitmap& operator=(const Bitmap&) = delete;
  virtual ~Bitmap() = default;

  Pixel* Bits() { return mBits; }
  const Pixel* Bits() const { return mBits; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int RowSpan() const { return mRowSpan; } // in pixels, >= Width()
  Pixel* Row(int y) { return mBits + (long)y * mRowSpan; }
  const Pixel* Row(int y) const { return mBits + (long)y * mRowSpan; }
  bool Contains(long x, long y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }

  // A new size: w <= 0 or h <= 0 gives the empty 0 x 0 bitmap. The same size keeps the pixels; any other
  // size leaves every pixel 0. False (and empty) when the size cannot be had. Editor thread; may allocate.
  virtual bool Resize(int w, int h) = 0;

protected:
  Pixel* mBits = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mRowSpan = 0;
};

class MemoryBitmap : public Bitmap
{
public:
  // rowPadding: extra pixels at the end of every row (lets tests prove nothing assumes span == width).
  explicit MemoryBitmap(int w = 0, int h = 0, int rowPadding = 0) : MemoryBitmap(w, h, 1, rowPadding) {}
  // Moving hands the pixels over and leaves the source empty.
  MemoryBitmap(MemoryBitmap&& other) noexcept;
  MemoryBitmap& operator=(MemoryBitmap&& other) noexcept;

  bool Resize(int w, int h) override;

protected:
  // Rows span a multiple of rowAlign pixels plus rowExtra.
  MemoryBitmap(int w, int h, int rowAlign, int rowExtra);

private:
  std::vector<Pixel> mStore;
  int mRowAlign;
  int mRowExtra;
};

// The editor's picture. Its rows are padded (not a multiple of the width), the way system drawing
// surfaces often are, so code that walks it must use RowSpan().
class SystemBitmap : public MemoryBitmap
{
public:
  SystemBitmap(int w = 0, int h = 0) : MemoryBitmap(w, h, 8, 3) {}
};

// A window onto part of another bitmap, sharing its pixels: whatever is drawn into it lands in the parent,
// clipped to the window. Its (0, 0) is the parent's (OriginX(), OriginY()): the requested corner, moved
// inside the parent when the window sticks out at the top or left. The parent must outlive it.
class SubBitmap : public Bitmap
{
public:
  SubBitmap(Bitmap& parent, int x, int y, int w, int h);

  int OriginX() const { return mOriginX; }
  int OriginY() const { return mOriginY; }
  bool Resize(int, int) override { return false; } // a window has the size it was given

private:
  int mOriginX = 0;
  int mOriginY = 0;
};

} // namespace raster
