// Draws and measures text with the system's fonts (fontconfig finds them, FreeType renders them) into any
// raster bitmap: an editor's picture, or an image of the caller's. Monochrome, as the editor's text is never
// antialiased. It loads its fonts at its first use, with a configuration of its own.
#pragma once

#include "RasterBitmap.h"
#include "ViewEvent.h"

#include <memory>
#include <string>

namespace window {

class TextRenderer
{
public:
  enum Align
  {
    kLeft,
    kCenter,
    kRight
  };

  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws UTF-8 text into `rect` of the bitmap, each line aligned, lines wrapped at spaces to the width (a
  // word too long is broken between characters), the first line's top at rect.T; source-over with the
  // colour's alpha. Nothing lands outside rect or clip. `pixelSize` below 1 is taken as 1; a font that cannot
  // be found falls back to the default sans font. False ("no font") when no font at all could be loaded:
  // nothing is drawn. One thread at a time; does not block.
  bool Draw(raster::Bitmap& target, const char* text, const char* fontName, int pixelSize, raster::Pixel color,
            Align align, const Rect& rect, const Rect& clip);

  // The width of one line of text in pixels: the sum of its hinted advances. 0 (and *pNoFont set) when no font
  // could be loaded.
  int Width(const char* text, const char* fontName, int pixelSize, bool* pNoFont = nullptr);

  // How many glyphs this renderer has rendered so far: a paint's cost grows with it.
  long RenderedGlyphs() const;

  // The font file a name resolves to ("" when none), so that callers can tell which face they got.
  std::string FontFile(const char* fontName);

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace window
