// An editor image as controls see it: a shared pixel handle (owned by the image store) and its frame layout.
#pragma once

namespace raster {
class Bitmap;
}

struct IBitmap
{
  enum EStackDirection
  {
    kStackVertical = 0,  // frames one below the other
    kStackHorizontal = 1 // frames side by side
  };

  raster::Bitmap* mData; // not owned
  int W, H;              // the whole image, all frames
  int N;                 // frame count, at least 1
  EStackDirection mStackDirection;

  // A frame count below 1 (an XML description can ask for one) counts as one frame.
  IBitmap(raster::Bitmap* data = nullptr, int w = 0, int h = 0, int n = 1,
          EStackDirection stacking = kStackVertical)
      : mData(data), W(w), H(h), N(n < 1 ? 1 : n), mStackDirection(stacking)
  {
  }

  int FrameCount() const { return N < 1 ? 1 : N; }
  int FrameWidth() const { return mStackDirection == kStackHorizontal ? W / FrameCount() : W; }
  int FrameHeight() const { return mStackDirection == kStackVertical ? H / FrameCount() : H; }

  bool operator==(const IBitmap& o) const
  {
    return mData == o.mData && W == o.W && H == o.H && N == o.N && mStackDirection == o.mStackDirection;
  }
  bool operator!=(const IBitmap& o) const { return !(*this == o); }
};
