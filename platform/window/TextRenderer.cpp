#include "TextRenderer.h"

#include <dlfcn.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <map>
#include <vector>

namespace window {

namespace {

std::vector<unsigned long> DecodeUtf8(const char* text)
{
  std::vector<unsigned long> out;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  while (*s)
  {
    const unsigned char c = *s;
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    unsigned long cp = extra < 0 ? 0xFFFD : (unsigned long)(c & (0x7F >> extra));
    ++s;
    for (int i = 0; i < extra; ++i, ++s)
    {
      if ((*s & 0xC0) != 0x80)
      {
        cp = 0xFFFD; // cut short: the bytes read so far stand for one unknown character
        break;
      }
      cp = (cp << 6) | (*s & 0x3F);
    }
    out.push_back(cp);
  }
  return out;
}

} // namespace

struct TextRenderer::Impl
{
  FcConfig* config = nullptr;
  FT_Library library = nullptr;
  bool started = false;
  std::map<std::string, FT_Face> faces; // by requested name; null when nothing matched
  std::map<std::string, std::string> files;

  ~Impl()
  {
    for (auto& f : faces)
      if (f.second) FT_Done_Face(f.second);
    if (library) FT_Done_FreeType(library);
    // A configuration of our own, never the process-wide one: the host and other plug-ins may be using that.
    if (config) FcConfigDestroy(config);
  }

  // A host may unload the plug-in module, and with it the font libraries it brought in, when it closes the
  // plug-in; their process-wide caches would then be lost at every unload. Keep each library loaded for the
  // rest of the process, wherever the symbol comes from.
  static void KeepLoaded(void* symbol)
  {
    Dl_info info{};
    if (dladdr(symbol, &info) && info.dli_fname)
      if (void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  }

  void Start()
  {
    if (started) return;
    started = true;
    KeepLoaded(reinterpret_cast<void*>(&FcInitLoadConfigAndFonts));
    KeepLoaded(reinterpret_cast<void*>(&FT_Init_FreeType));
    config = FcInitLoadConfigAndFonts();
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }

  // The file fontconfig picks for a family name, or "" when it picks none.
  std::string Match(const char* family)
  {
    if (!config) return std::string();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
  }

  FT_Face Face(const char* fontName, int pixelSize)
  {
    Start();
    if (!library) return nullptr;
    const std::string name = fontName && *fontName ? fontName : "sans-serif";
    auto it = faces.find(name);
    if (it == faces.end())
    {
      std::string file = Match(name.c_str());
      if (file.empty()) file = Match("sans-serif");
      FT_Face face = nullptr;
      if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) face = nullptr;
      files[name] = face ? file : std::string();
      it = faces.emplace(name, face).first;
    }
    FT_Face face = it->second;
    if (face && FT_Set_Pixel_Sizes(face, 0, (FT_UInt)std::max(1, pixelSize)) != 0) return nullptr;
    return face;
  }

  // The glyph of one character rendered monochrome; null when the face cannot load it.
  FT_GlyphSlot Glyph(FT_Face face, unsigned long cp)
  {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return nullptr;
    ++rendered;
    return face->glyph;
  }

  // Where a character's ink can lie, in pixels from its pen position on the baseline (y downwards), and how far
  // it moves the pen (26.6), taken from the hinted glyph without rendering it: at large sizes rendering costs
  // far more than loading, and most glyphs of a long text are never seen.
  static constexpr int kAnywhere = 1 << 28;
  struct Extent
  {
    long advance = 0;
    int left = -kAnywhere, top = -kAnywhere, right = kAnywhere, bottom = kAnywhere; // unknown: anywhere
  };

  Extent Measure(FT_Face face, unsigned long cp)
  {
    Extent e;
    if (FT_Load_Char(face, cp, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return e;
    FT_GlyphSlot g = face->glyph;
    e.advance = g->advance.x;
    if (g->format == FT_GLYPH_FORMAT_OUTLINE)
    {
      FT_BBox box;
      FT_Outline_Get_CBox(&g->outline, &box);
      // The renderer rounds the box outwards to whole pixels; one more pixel each way leaves it no room to
      // draw where this says it cannot.
      e.left = (int)((box.xMin >> 6) - 1);
      e.right = (int)(((box.xMax + 63) >> 6) + 1);
      e.top = (int)(-((box.yMax + 63) >> 6) - 1);
      e.bottom = (int)(-(box.yMin >> 6) + 1);
    }
    else if (g->format == FT_GLYPH_FORMAT_BITMAP)
    {
      e.left = g->bitmap_left;
      e.right = g->bitmap_left + (int)g->bitmap.width;
      e.top = -g->bitmap_top;
      e.bottom = -g->bitmap_top + (int)g->bitmap.rows;
    }
    return e;
  }

  // Every character's extent, each distinct character loaded once.
  std::vector<Extent> Measure(FT_Face face, const std::vector<unsigned long>& cps)
  {
    std::map<unsigned long, Extent> known;
    std::vector<Extent> out;
    out.reserve(cps.size());
    for (unsigned long cp : cps)
    {
      auto it = known.find(cp);
      if (it == known.end()) it = known.emplace(cp, Measure(face, cp)).first;
      out.push_back(it->second);
    }
    return out;
  }

  long rendered = 0;
};

TextRenderer::TextRenderer() : mImpl(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

std::string TextRenderer::FontFile(const char* fontName)
{
  if (!mImpl->Face(fontName, 12)) return std::string();
  return mImpl->files[fontName && *fontName ? fontName : "sans-serif"];
}

int TextRenderer::Width(const char* text, const char* fontName, int pixelSize, bool* pNoFont)
{
  FT_Face face = mImpl->Face(fontName, pixelSize);
  if (pNoFont) *pNoFont = face == nullptr;
  if (!face || !text) return 0;
  long sum = 0;
  for (const Impl::Extent& e : mImpl->Measure(face, DecodeUtf8(text))) sum += e.advance;
  return (int)(sum / 64);
}

long TextRenderer::RenderedGlyphs() const
{
  return mImpl->rendered;
}

bool TextRenderer::Draw(raster::Bitmap& target, const char* text, const char* fontName, int pixelSize,
                        raster::Pixel color, Align align, const Rect& rect, const Rect& clip)
{
  FT_Face face = mImpl->Face(fontName, pixelSize);
  if (!face) return false;
  if (!text) return true;
  const Rect visible = rect.Intersect(clip).Intersect(Rect{0, 0, target.Width(), target.Height()});
  if (visible.Empty()) return true;

  // Lines: broken at newlines, and wrapped at the last space that keeps a line inside the width; a word wider
  // than the rectangle is broken between characters (every line holds one character at least).
  const std::vector<unsigned long> cps = DecodeUtf8(text);
  const std::vector<Impl::Extent> extents = mImpl->Measure(face, cps);
  std::vector<long> adv(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) adv[i] = cps[i] == '\n' ? 0 : extents[i].advance;
  const long maxWidth = (long)(rect.R - rect.L) * 64;
  struct Line
  {
    size_t begin, end;
    long width;
  };
  std::vector<Line> lines;
  size_t start = 0;
  while (start <= cps.size())
  {
    long width = 0;
    size_t i = start, lastSpace = (size_t)-1;
    long widthAtSpace = 0;
    bool wrapped = false;
    for (; i < cps.size() && cps[i] != '\n'; ++i)
    {
      if (cps[i] == ' ')
      {
        lastSpace = i;
        widthAtSpace = width;
      }
      if (width + adv[i] > maxWidth && i > start && cps[i] != ' ')
      {
        wrapped = true;
        break;
      }
      width += adv[i];
    }
    if (wrapped && lastSpace != (size_t)-1 && lastSpace > start)
    {
      lines.push_back(Line{start, lastSpace, widthAtSpace});
      start = lastSpace + 1;
    }
    else if (wrapped)
    {
      lines.push_back(Line{start, i, width});
      start = i;
    }
    else
    {
      lines.push_back(Line{start, i, width});
      if (i >= cps.size()) break;
      start = i + 1; // past the newline
    }
  }

  const int ascender = (int)((face->size->metrics.ascender + 63) / 64);
  const int lineHeight = std::max(1, (int)((face->size->metrics.height + 63) / 64));
  const raster::Blender blend(1.0f, raster::kModeCopy | raster::kModeUseSourceAlpha);
  for (size_t k = 0; k < lines.size(); ++k)
  {
    const int top = rect.T + (int)k * lineHeight;
    if (top >= rect.B) break;
    const int baseline = top + ascender;
    const int lineWidth = (int)(lines[k].width / 64);
    long penX = (long)(align == kLeft    ? rect.L
                       : align == kRight ? rect.R - lineWidth
                                         : rect.L + (rect.R - rect.L - lineWidth) / 2) * 64;
    for (size_t i = lines[k].begin; i < lines[k].end; ++i)
    {
      const Impl::Extent& e = extents[i];
      const int penPixel = (int)(penX / 64);
      if (penPixel + e.right <= visible.L || penPixel + e.left >= visible.R || baseline + e.bottom <= visible.T ||
          baseline + e.top >= visible.B)
      {
        penX += e.advance;
        continue;
      }
      FT_GlyphSlot g = mImpl->Glyph(face, cps[i]);
      if (!g)
      {
        // Measured but not rendered (too large for the rasteriser, say): its advance is in the line's width.
        penX += e.advance;
        continue;
      }
      const FT_Bitmap& bm = g->bitmap;
      const int x0 = (int)(penX / 64) + g->bitmap_left, y0 = baseline - g->bitmap_top;
      for (unsigned row = 0; row < bm.rows; ++row)
      {
        const int y = y0 + (int)row;
        if (y < visible.T || y >= visible.B) continue;
        const unsigned char* src = bm.buffer + (long)row * bm.pitch;
        raster::Pixel* dst = target.Row(y);
        for (unsigned col = 0; col < bm.width; ++col)
        {
          const int x = x0 + (int)col;
          if (x < visible.L || x >= visible.R) continue;
          const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[col >> 3] & (0x80 >> (col & 7))) != 0
                                                              : src[col] >= 128;
          if (on) dst[x] = blend.Apply(dst[x], color);
        }
      }
      penX += g->advance.x;
    }
  }
  return true;
}

} // namespace window
