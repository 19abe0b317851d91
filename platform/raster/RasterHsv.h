// Shifting a bitmap's colours in hue, saturation and value, as the editor does for recoloured images.
#pragma once

#include "RasterBitmap.h"

namespace raster {

// In place: hue += h degrees (modulo 360), saturation += s and value += v on 0..1, clamped; alpha untouched.
// (0, 0, 0) leaves every pixel as it was. Whichever thread owns the bitmap; does not block.
void AlterHsv(Bitmap* bm, float h, float s, float v);

} // namespace raster
