#include "PngLoader.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace raster {

namespace {

// Where the encoded bytes come from; a short read is an error, never a partial image.
struct Source
{
  std::FILE* file = nullptr;
  const unsigned char* data = nullptr;
  size_t size = 0;
  size_t pos = 0;

  bool Read(unsigned char* out, size_t n)
  {
    if (file)
      return std::fread(out, 1, n, file) == n;
    if (n > size - pos)
      return false;
    std::memcpy(out, data + pos, n);
    pos += n;
    return true;
  }
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n)
{
  if (!static_cast<Source*>(png_get_io_ptr(png))->Read(out, n))
    png_error(png, "truncated");
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Everything the decode owns lives here, outside the function that calls setjmp, so a longjmp out of
// libpng skips no destructor and leaks nothing: the caller's ~Decode frees it all.
struct Decode
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::unique_ptr<MemoryBitmap> bitmap;
  std::vector<png_bytep> rows;

  ~Decode() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Asks libpng for rows whose bytes, read as one native 32-bit word, are this layer's pixel.
void RequestPixelLayout(png_structp png)
{
  const int one = 1;
  const bool littleEndian = *reinterpret_cast<const unsigned char*>(&one) == 1;
  if (littleEndian)
  {
    png_set_swap_alpha(png);                      // bytes A, R, G, B
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE); // opaque alpha where the file has none
  }
  else
  {
    png_set_bgr(png); // bytes B, G, R, A
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
}

// No local here has a destructor: setjmp's frame must stay plain.
bool Run(Decode& d, Source& src)
{
  if (setjmp(png_jmpbuf(d.png)))
    return false;
  png_set_read_fn(d.png, &src, ReadBytes);
  png_set_user_limits(d.png, kPngMaxSide, kPngMaxSide);
  png_set_chunk_malloc_max(d.png, 8u << 20);
  png_read_info(d.png, d.info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(d.png, d.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  if (width == 0 || height == 0 || width > (png_uint_32)kPngMaxSide || height > (png_uint_32)kPngMaxSide ||
      (long)width * (long)height > kPngMaxPixels)
    return false;

  if (colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
    png_set_expand_gray_1_2_4_to_8(d.png);
  if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(d.png);
  if (depth == 16)
    png_set_strip_16(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(d.png);
  RequestPixelLayout(d.png);
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  if (png_get_rowbytes(d.png, d.info) != (size_t)width * 4)
    return false;

  d.bitmap.reset(new MemoryBitmap((int)width, (int)height));
  if (d.bitmap->Width() != (int)width)
    return false;
  d.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    d.rows[y] = reinterpret_cast<png_bytep>(d.bitmap->Row((int)y));
  png_read_image(d.png, d.rows.data());
  png_read_end(d.png, nullptr);
  return true;
}

std::unique_ptr<MemoryBitmap> DecodeFrom(Source& src)
{
  unsigned char signature[8];
  if (!src.Read(signature, sizeof signature) || png_sig_cmp(signature, 0, sizeof signature) != 0)
    return nullptr;
  try
  {
    Decode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!d.png)
      return nullptr;
    d.info = png_create_info_struct(d.png);
    if (!d.info)
      return nullptr;
    png_set_sig_bytes(d.png, sizeof signature);
    if (!Run(d, src))
      return nullptr;
    return std::move(d.bitmap);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

} // namespace

std::unique_ptr<MemoryBitmap> LoadPng(const char* path)
{
  if (!path)
    return nullptr;
  Source src;
  src.file = std::fopen(path, "rb");
  if (!src.file)
    return nullptr;
  std::unique_ptr<MemoryBitmap> result = DecodeFrom(src);
  std::fclose(src.file);
  return result;
}

std::unique_ptr<MemoryBitmap> LoadPngFromMemory(const void* data, size_t size)
{
  if (!data)
    return nullptr;
  Source src;
  src.data = static_cast<const unsigned char*>(data);
  src.size = size;
  return DecodeFrom(src);
}

} // namespace raster
