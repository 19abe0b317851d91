#include "TextPainter.h"

#include "RasterBitmap.h"
#include "RasterPixel.h"

#include <stdexcept>
#include <string>

namespace imagegen
{
namespace
{
constexpr char kFont[] = "DejaVu Sans";
} // namespace

void TextPainter::Draw(Canvas& canvas, const char* text, int pixelSize, const Color& color, Align align, int x, int y,
                       int w, int h, bool bold)
{
  const int big = pixelSize * kScale;
  // A line is about 1.2 times the pixel size from the top of its ascenders to the bottom of its descenders.
  const int lineH = big * 6 / 5, top = (h * kScale - lineH) / 2;
  raster::MemoryBitmap picture(w * kScale, h * kScale);
  const window::Rect clip{0, 0, w * kScale, h * kScale};
  // Bold is the same face drawn again a quarter and a half pixel to the right.
  for (int shift = 0; shift <= (bold ? 2 : 0); ++shift)
  {
    const window::Rect rect{shift, top, w * kScale + shift, top + lineH + big};
    if (!mRenderer.Draw(picture, text, kFont, big, raster::MakePixel(255, 255, 255, 255),
                        (window::TextRenderer::Align)align, rect, clip))
      throw std::runtime_error(std::string("no font to draw the label \"") + text + "\"");
  }
  std::vector<float> coverage((size_t)w * (size_t)h, 0.0f);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
    {
      int sum = 0;
      for (int v = 0; v < kScale; ++v)
      {
        const raster::Pixel* row = picture.Row(j * kScale + v);
        for (int u = 0; u < kScale; ++u) sum += raster::PixelA(row[i * kScale + u]);
      }
      coverage[(size_t)j * (size_t)w + (size_t)i] = (float)sum / (255.0f * kScale * kScale);
    }
  canvas.Mask(x, y, w, h, coverage, color);
}

int TextPainter::Width(const char* text, int pixelSize, bool bold)
{
  bool noFont = false;
  const int width = mRenderer.Width(text, kFont, pixelSize * kScale, &noFont) + (bold ? 2 : 0);
  if (noFont) throw std::runtime_error(std::string("no font to measure the label \"") + text + "\"");
  return (width + kScale - 1) / kScale;
}
} // namespace imagegen
