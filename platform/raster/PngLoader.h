// Decoding PNG files into raster bitmaps (any colour type, bit depth and interlacing) for the editor's images.
#pragma once

#include "RasterBitmap.h"

#include <cstddef>
#include <memory>

namespace raster {

// Larger images are refused before anything of their size is allocated.
constexpr int kPngMaxSide = 16384;
constexpr long kPngMaxPixels = 1L << 26;

// The decoded image as straight (not premultiplied) RGBA in this layer's pixel layout; palette, grey and tRNS
// expanded, 16-bit samples cut to their high byte, alpha 255 where the file has none, no gamma applied.
// Null for a missing, damaged, truncated or oversized file. Any thread; reads the file, does not lock.
std::unique_ptr<MemoryBitmap> LoadPng(const char* path);
std::unique_ptr<MemoryBitmap> LoadPngFromMemory(const void* data, size_t size);

} // namespace raster
