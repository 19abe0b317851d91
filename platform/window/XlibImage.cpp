/*
 * Copies rectangles of a raster bitmap into an X window through one client-side XImage the size of
 * the picture. Each pixel's red, green and blue are converted to the visual's channel masks. Only
 * the requested rectangle is converted and sent with XPutImage.
 */
#include "XlibImage.h"

#include <cstdint>
#include <cstdlib>

namespace window {

namespace {

// The position of the mask's lowest set bit; a mask of 0 gives 0.
int Shift(unsigned long mask)
{
  int s = 0;
  while (mask && !(mask & 1))
  {
    mask >>= 1;
    ++s;
  }
  return s;
}

int Bits(unsigned long mask)
{
  int n = 0;
  for (; mask; mask >>= 1) n += (int)(mask & 1);
  return n;
}

// Scales an 8-bit channel to the mask's width, then shifts it into place. For mask 0xF800 (5 bits,
// shift 11), channel 200 becomes 200 >> 3 = 25, then 25 << 11. A 10-bit mask shifts the channel
// left by 2 instead.
unsigned long Place(int channel, unsigned long mask)
{
  const int bits = Bits(mask);
  const unsigned long v = bits >= 8 ? (unsigned long)channel << (bits - 8) : (unsigned long)channel >> (8 - bits);
  return (v << Shift(mask)) & mask;
}

bool HostIsLittleEndian()
{
  const uint16_t one = 1;
  return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

} // namespace

unsigned long XlibImage::Convert(raster::Pixel p, unsigned long red, unsigned long green, unsigned long blue)
{
  // For these masks a byte swap of the packed pixel, keeping the low 24 bits, takes the place of
  // three per-channel placements.
  if (red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) return __builtin_bswap32(p) & 0xFFFFFFu;
  return Place(raster::PixelR(p), red) | Place(raster::PixelG(p), green) | Place(raster::PixelB(p), blue);
}

XlibImage::XlibImage(Display* d, const XVisualInfo& visual, int w, int h)
    : mDisplay(d), mRed(visual.red_mask), mGreen(visual.green_mask), mBlue(visual.blue_mask)
{
  if (w <= 0 || h <= 0) return;
  // Four bytes for each pixel, whatever the depth. XCreateImage below is given 32-bit padding and
  // computes its own line length.
  char* data = static_cast<char*>(std::calloc((size_t)w * (size_t)h, 4));
  if (!data) return;
  mImage = XCreateImage(d, visual.visual, (unsigned)visual.depth, ZPixmap, 0, data, (unsigned)w, (unsigned)h, 32, 0);
  // A null mImage makes Put do nothing. The pixel buffer is freed here because no image took
  // ownership of it.
  if (!mImage)
  {
    std::free(data);
    return;
  }
  // We write whole 32-bit pixels in the host's order; Xlib swaps them on the way if the server wants otherwise.
  mImage->byte_order = HostIsLittleEndian() ? LSBFirst : MSBFirst;
}

XlibImage::~XlibImage()
{
  if (mImage) XDestroyImage(mImage); // frees the pixels too
}

void XlibImage::Put(Drawable target, GC gc, const raster::Bitmap& picture, const Rect& r)
{
  if (!mImage) return;
  const Rect c =
    r.Intersect(Rect{0, 0, picture.Width(), picture.Height()}).Intersect(Rect{0, 0, mImage->width, mImage->height});
  if (c.Empty()) return;
  for (int y = c.T; y < c.B; ++y)
  {
    const raster::Pixel* src = picture.Row(y);
    // Whole 32-bit pixels are written straight into the row, at the image's own bytes_per_line
    // stride.
    if (mImage->bits_per_pixel == 32)
    {
      auto* dst = reinterpret_cast<uint32_t*>(mImage->data + (long)y * mImage->bytes_per_line);
      for (int x = c.L; x < c.R; ++x) dst[x] = (uint32_t)Convert(src[x], mRed, mGreen, mBlue);
    }
    else // packed 24-bit pixels: let Xlib place them
      for (int x = c.L; x < c.R; ++x) XPutPixel(mImage, x, y, Convert(src[x], mRed, mGreen, mBlue));
  }
  XPutImage(mDisplay, target, gc, mImage, c.L, c.T, c.L, c.T, (unsigned)(c.R - c.L), (unsigned)(c.B - c.T));
}

} // namespace window
