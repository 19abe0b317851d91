// Test helper: the raster layer's PNG writer under the names the tests use, to build decoder fixtures and to
// leave a picture of any bitmap behind when a drawing test fails.
#pragma once

#include "PngEncoder.h"

#include <string>

namespace pngtest {

using raster::EncodePng;
using raster::PngLayout;
using raster::WriteFile;

inline PngLayout LayoutOf(const raster::Bitmap& bm) { return raster::LayoutOf(bm); }

// Writes the bitmap to path (relative paths land in the test's working folder, the build tree).
inline bool WriteBitmapPng(const raster::Bitmap& bm, const std::string& path) { return raster::WritePng(bm, path); }

} // namespace pngtest
