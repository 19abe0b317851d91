/*
 * Turns a PngLayout into PNG bytes in memory through libpng's write side, and writes bitmaps to
 * PNG files. LayoutOf packs a bitmap into 8-bit RGB or RGBA rows. EncodePng gathers row pointers,
 * checks the row count and creates the libpng structures, which Encode owns. Run then streams the
 * output through Append into a vector. Errors inside libpng longjmp back to Run's setjmp, so
 * Encode's destructor still frees everything.
 */
#include "PngEncoder.h"

#include <csetjmp>
#include <cstdio>

namespace raster {

namespace {

struct Encode
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<unsigned char>* out = nullptr;
  std::vector<png_bytep> rows;
  // The info structure is handed over only once it has been created.
  ~Encode() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// This is libpng's write callback, and the io pointer is the output vector. An allocation failure
// becomes png_error, so it leaves through the longjmp path and no C++ exception crosses libpng's
// frames.
void Append(png_structp png, png_bytep data, png_size_t n)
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
// The output is in memory, so there is nothing to flush.
void Flush(png_structp) {}
// Jumps to Run's setjmp, which then answers false.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Plain locals only: libpng may longjmp back here.
bool Run(Encode& e, const PngLayout& layout)
{
  // A nonzero return means OnError jumped here, and EncodePng then gives an empty vector.
  if (setjmp(png_jmpbuf(e.png)))
    return false;
  png_set_write_fn(e.png, e.out, Append, Flush);
  png_set_IHDR(e.png, e.info, (png_uint_32)layout.width, (png_uint_32)layout.height, layout.bitDepth,
               layout.colorType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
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

} // namespace

std::vector<unsigned char> EncodePng(const PngLayout& layout)
{
  std::vector<unsigned char> out;
  Encode e;
  e.out = &out;
  for (const auto& row : layout.rows)
    e.rows.push_back(const_cast<png_bytep>(row.data()));
  // png_write_image reads one pointer per image row, so a height of 4 with only 3 rows answers {}
  // before libpng is touched.
  if ((int)e.rows.size() != layout.height)
    return {};
  e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  // The order matters: info is created only once png exists, and Run starts only when both exist.
  if (!e.png || !(e.info = png_create_info_struct(e.png)) || !Run(e, layout))
    return {};
  return out;
}

PngLayout LayoutOf(const Bitmap& bm, bool opaque)
{
  PngLayout layout;
  layout.width = bm.Width();
  layout.height = bm.Height();
  layout.colorType = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < bm.Height(); ++y)
  {
    std::vector<unsigned char> row;
    // A width of 2 gives 6 bytes per row when opaque and 8 otherwise.
    row.reserve((size_t)bm.Width() * (opaque ? 3 : 4));
    for (int x = 0; x < bm.Width(); ++x)
    {
      const Pixel p = bm.Row(y)[x];
      row.insert(row.end(), {(unsigned char)PixelR(p), (unsigned char)PixelG(p), (unsigned char)PixelB(p)});
      if (!opaque)
        row.push_back((unsigned char)PixelA(p));
    }
    layout.rows.push_back(std::move(row));
  }
  return layout;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  // Empty bytes count as written, and a failing fclose also fails the write.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WritePng(const Bitmap& bm, const std::string& path, bool opaque)
{
  const std::vector<unsigned char> bytes = EncodePng(LayoutOf(bm, opaque));
  return !bytes.empty() && WriteFile(path, bytes);
}

} // namespace raster
