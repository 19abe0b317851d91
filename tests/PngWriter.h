// Test helper: encodes images as PNG (libpng write side), to build decoder fixtures and to leave a picture
// of any bitmap behind when a drawing test fails. Test code only.
#pragma once

#include "RasterBitmap.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pngtest {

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

namespace detail {

struct Encode
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<unsigned char>* out = nullptr;
  std::vector<png_bytep> rows;
  ~Encode() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

inline void Append(png_structp png, png_bytep data, png_size_t n)
{
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  try
  {
    out->insert(out->end(), data, data + n);
  }
  catch (...)
  {
    png_error(png, "out of memory");
  }
}
inline void Flush(png_structp) {}
[[noreturn]] inline void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void OnWarning(png_structp, png_const_charp) {}

// Plain locals only: libpng may longjmp back here.
inline bool Run(Encode& e, const PngLayout& layout)
{
  if (setjmp(png_jmpbuf(e.png)))
    return false;
  png_set_write_fn(e.png, e.out, Append, Flush);
  png_set_IHDR(e.png, e.info, (png_uint_32)layout.width, (png_uint_32)layout.height, layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty())
    png_set_PLTE(e.png, e.info, layout.palette.data(), (int)layout.palette.size());
  if (!layout.paletteAlpha.empty())
    png_set_tRNS(e.png, e.info, layout.paletteAlpha.data(), (int)layout.paletteAlpha.size(), nullptr);
  if (layout.hasTransparentColor)
    png_set_tRNS(e.png, e.info, nullptr, 0, &layout.transparentColor);
  png_write_info(e.png, e.info);
  png_write_image(e.png, e.rows.data());
  png_write_end(e.png, nullptr);
  return true;
}

} // namespace detail

// The PNG file's bytes, or an empty vector when libpng refuses the layout.
inline std::vector<unsigned char> EncodePng(const PngLayout& layout)
{
  std::vector<unsigned char> out;
  detail::Encode e;
  e.out = &out;
  for (const auto& row : layout.rows)
    e.rows.push_back(const_cast<png_bytep>(row.data()));
  if ((int)e.rows.size() != layout.height)
    return {};
  e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::OnError, detail::OnWarning);
  if (!e.png || !(e.info = png_create_info_struct(e.png)) || !detail::Run(e, layout))
    return {};
  return out;
}

// Any bitmap as an 8-bit RGBA image.
inline PngLayout LayoutOf(const raster::Bitmap& bm)
{
  PngLayout layout;
  layout.width = bm.Width();
  layout.height = bm.Height();
  for (int y = 0; y < bm.Height(); ++y)
  {
    std::vector<unsigned char> row;
    for (int x = 0; x < bm.Width(); ++x)
    {
      const raster::Pixel p = bm.Row(y)[x];
      row.insert(row.end(), {(unsigned char)raster::PixelR(p), (unsigned char)raster::PixelG(p),
                             (unsigned char)raster::PixelB(p), (unsigned char)raster::PixelA(p)});
    }
    layout.rows.push_back(std::move(row));
  }
  return layout;
}

inline bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Writes the bitmap to path (relative paths land in the test's working folder, the build tree).
inline bool WriteBitmapPng(const raster::Bitmap& bm, const std::string& path)
{
  const std::vector<unsigned char> bytes = EncodePng(LayoutOf(bm));
  return !bytes.empty() && WriteFile(path, bytes);
}

} // namespace pngtest
