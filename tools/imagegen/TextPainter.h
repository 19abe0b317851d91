// Labels for the generated images: the window layer's text renderer draws them four times too large, and the
// coverage of each 4 x 4 block becomes one pixel's, so that the labels come out anti-aliased.
#pragma once

#include "Canvas.h"
#include "TextRenderer.h"

namespace imagegen
{
class TextPainter
{
public:
  enum Align
  {
    kLeft = window::TextRenderer::kLeft,
    kCenter = window::TextRenderer::kCenter,
    kRight = window::TextRenderer::kRight
  };

  // One line of text in DejaVu Sans, `pixelSize` tall, into the box x, y, w, h of the canvas (vertically
  // centred). Throws std::runtime_error when the renderer finds no font at all: the images would lack their
  // labels.
  void Draw(Canvas& canvas, const char* text, int pixelSize, const Color& color, Align align, int x, int y, int w,
            int h, bool bold = false);
  // The width of the line in pixels.
  int Width(const char* text, int pixelSize, bool bold = false);

private:
  static constexpr int kScale = 4;
  window::TextRenderer mRenderer;
};
} // namespace imagegen
