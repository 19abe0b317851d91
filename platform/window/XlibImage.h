// The scratch image through which a raster picture reaches an X window: made once for a window's size and
// visual, it converts the picture's pixels (alpha in the lowest byte, then red, green, blue) to the visual's
// layout and puts them with XPutImage.
#pragma once

#include "RasterBitmap.h"
#include "ViewEvent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace window {

class XlibImage
{
public:
  // Null image (Valid() false) when the memory cannot be had.
  XlibImage(Display* d, const XVisualInfo& visual, int w, int h);
  ~XlibImage();
  XlibImage(const XlibImage&) = delete;
  XlibImage& operator=(const XlibImage&) = delete;

  bool Valid() const { return mImage != nullptr; }
  // Converts the rectangle (clipped to the picture and the image) and puts it at the same place in the window.
  void Put(Drawable target, GC gc, const raster::Bitmap& picture, const Rect& r);

  // One picture pixel in the layout of the given channel masks.
  static unsigned long Convert(raster::Pixel p, unsigned long red, unsigned long green, unsigned long blue);

private:
  Display* mDisplay;
  XImage* mImage = nullptr;
  unsigned long mRed, mGreen, mBlue;
};

} // namespace window
