// Encodes pictures as PNG (libpng's write side): the editor's captured screen, the effects' generated images,
// and the decoder's test fixtures.
#pragma once

#include "RasterBitmap.h"

#include <png.h>

#include <string>
#include <vector>

namespace raster {

// One PNG as libpng lays it out: rows of packed samples (16-bit samples big-endian), optional palette and
// transparency chunk.
struct PngLayout
{
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::vector<unsigned char>> rows;
  std::vector<png_color> palette;
  std::vector<unsigned char> paletteAlpha; // tRNS for palette images
  bool hasTransparentColor = false;        // tRNS for grey and RGB images
  png_color_16 transparentColor{};
};

// The PNG file's bytes, or an empty vector when libpng refuses the layout.
std::vector<unsigned char> EncodePng(const PngLayout& layout);

// Any bitmap as an 8-bit RGBA image, or with `opaque` as 8-bit RGB, the alpha dropped as a screen drops it.
PngLayout LayoutOf(const Bitmap& bm, bool opaque = false);

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

// Writes the bitmap as a PNG file; false when it could not be encoded or written.
bool WritePng(const Bitmap& bm, const std::string& path, bool opaque = false);

} // namespace raster
