// The text renderer against the rules a reader can check without a golden image: two colours only, alignment
// against the measured width, clipping, wrapping, the size mapping and the missing-font answer. Fonts are pinned
// by naming "DejaVu Sans".
#include <gtest/gtest.h>

#include "EditorTestFakes.h"
#include "HeadlessSystem.h"
#include "TempFolder.h"
#include "TextRenderer.h"
#include "editor/IGraphicsMac.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using window::Rect;
using window::TextRenderer;

namespace {

const raster::Pixel kWhite = raster::MakePixel(255, 255, 255, 255);
const raster::Pixel kInk = raster::MakePixel(255, 10, 20, 30);
const char* kFont = "DejaVu Sans";

raster::MemoryBitmap Paper(int w, int h)
{
  raster::MemoryBitmap bm(w, h, 5); // padded rows: nothing may assume span == width
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < bm.RowSpan(); ++x) bm.Row(y)[x] = kWhite;
  return bm;
}

// The inked columns' range, or (-1, -1) for none.
std::pair<int, int> InkColumns(const raster::Bitmap& bm)
{
  int lo = -1, hi = -1;
  for (int y = 0; y < bm.Height(); ++y)
    for (int x = 0; x < bm.Width(); ++x)
      if (bm.Row(y)[x] != kWhite)
      {
        lo = lo < 0 || x < lo ? x : lo;
        hi = x > hi ? x : hi;
      }
  return {lo, hi};
}

int InkedRows(const raster::Bitmap& bm, int fromX = 0)
{
  int rows = 0;
  for (int y = 0; y < bm.Height(); ++y)
    for (int x = fromX; x < bm.Width(); ++x)
      if (bm.Row(y)[x] != kWhite)
      {
        ++rows;
        break;
      }
  return rows;
}

TEST(TextRenderer, DrawsTwoColoursOnlyAlignedAgainstItsMeasuredWidth)
{
  TextRenderer text;
  const int width = text.Width("Hello", kFont, 16);
  ASSERT_GT(width, 20);
  const Rect rect{10, 5, 190, 40};
  const Rect all{0, 0, 200, 50};
  std::pair<int, int> ink[3];
  const TextRenderer::Align aligns[] = {TextRenderer::kLeft, TextRenderer::kCenter, TextRenderer::kRight};
  for (int i = 0; i < 3; ++i)
  {
    raster::MemoryBitmap bm = Paper(200, 50);
    ASSERT_TRUE(text.Draw(bm, "Hello", kFont, 16, kInk, aligns[i], rect, all));
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 200; ++x) ASSERT_TRUE(bm.Row(y)[x] == kWhite || bm.Row(y)[x] == kInk) << x << "," << y;
    for (int y = 0; y < 50; ++y) // the row padding is never written
      for (int x = 200; x < bm.RowSpan(); ++x) ASSERT_EQ(bm.Row(y)[x], kWhite);
    ink[i] = InkColumns(bm);
    ASSERT_GE(ink[i].first, rect.L);
    ASSERT_LT(ink[i].second, rect.R);
    // Ink spans the advance width, less the side bearings of the first and last glyphs.
    EXPECT_LE(ink[i].second - ink[i].first + 1, width);
    EXPECT_GE(ink[i].second - ink[i].first + 1, width - 4);
  }
  EXPECT_LE(ink[0].first, rect.L + 2);
  EXPECT_GE(ink[2].second, rect.R - 4);
  EXPECT_LT(ink[0].first, ink[1].first);
  EXPECT_LT(ink[1].first, ink[2].first);
  EXPECT_NEAR(ink[1].first - rect.L, rect.R - 1 - ink[1].second, 3);
}

TEST(TextRenderer, ClipsToTheRectangleAndTheClip)
{
  TextRenderer text;
  raster::MemoryBitmap whole = Paper(200, 40);
  ASSERT_TRUE(text.Draw(whole, "Clipped text here", kFont, 14, kInk, TextRenderer::kLeft, Rect{0, 0, 200, 40},
                        Rect{0, 0, 200, 40}));
  const int mid = (InkColumns(whole).first + InkColumns(whole).second) / 2;
  raster::MemoryBitmap half = Paper(200, 40);
  ASSERT_TRUE(text.Draw(half, "Clipped text here", kFont, 14, kInk, TextRenderer::kLeft, Rect{0, 0, 200, 40},
                        Rect{0, 0, mid, 40}));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(half.Row(y)[x], x < mid ? whole.Row(y)[x] : kWhite) << x << "," << y;
  // Rows below the rectangle stay white too, however many lines the text would take.
  raster::MemoryBitmap low = Paper(60, 60);
  text.Draw(low, "one two three four five", kFont, 14, kInk, TextRenderer::kLeft, Rect{0, 0, 60, 20},
            Rect{0, 0, 60, 60});
  for (int y = 20; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(low.Row(y)[x], kWhite) << x << "," << y;
}

// Glyphs that cannot reach the visible area are not rendered, and those that can are all drawn: a window
// anywhere in a page of text holds exactly the whole drawing's ink.
TEST(TextRenderer, RendersOnlyTheGlyphsThatCanReachTheClip)
{
  TextRenderer text;
  // The counts of glyphs rendered were measured with DejaVu Sans's own file; another font answering for the name
  // sets its glyphs elsewhere, so with it only the pixels are checked.
  const std::string font = text.FontFile(kFont);
  const bool measuredFont = font.size() >= 15 && font.compare(font.size() - 15, 15, "/DejaVuSans.ttf") == 0;
  std::string page;
  for (int line = 0; line < 12; ++line) page += "The quick brown fox jumps over the lazy dog, gjpqy|\n";
  const Rect rect{0, 0, 400, 200};
  raster::MemoryBitmap whole = Paper(400, 200);
  ASSERT_TRUE(text.Draw(whole, page.c_str(), kFont, 14, kInk, TextRenderer::kLeft, rect, rect));
  const struct
  {
    Rect clip;
    long most; // glyphs that may be rendered: those crossing the window, and a pixel beyond
  } cases[] = {{{100, 60, 130, 80}, 16}, {{0, 0, 1, 200}, 13}, {{399, 0, 400, 17}, 2}, {{0, 199, 400, 200}, 55}};
  for (const auto& c : cases)
  {
    raster::MemoryBitmap part = Paper(400, 200);
    const long before = text.RenderedGlyphs();
    ASSERT_TRUE(text.Draw(part, page.c_str(), kFont, 14, kInk, TextRenderer::kLeft, rect, c.clip));
    if (measuredFont)
    {
      EXPECT_LE(text.RenderedGlyphs() - before, c.most) << c.clip.L << "," << c.clip.T;
    }
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 400; ++x)
      {
        const bool inside = x >= c.clip.L && x < c.clip.R && y >= c.clip.T && y < c.clip.B;
        ASSERT_EQ(part.Row(y)[x], inside ? whole.Row(y)[x] : kWhite) << x << "," << y;
      }
  }
  // Every column and every row on its own: no glyph with ink there is left out.
  for (int x = 0; x < 400; ++x)
  {
    raster::MemoryBitmap column = Paper(400, 200);
    text.Draw(column, page.c_str(), kFont, 14, kInk, TextRenderer::kLeft, rect, Rect{x, 0, x + 1, 200});
    for (int y = 0; y < 200; ++y) ASSERT_EQ(column.Row(y)[x], whole.Row(y)[x]) << x << "," << y;
  }
  for (int y = 0; y < 200; ++y)
  {
    raster::MemoryBitmap row = Paper(400, 200);
    text.Draw(row, page.c_str(), kFont, 14, kInk, TextRenderer::kLeft, rect, Rect{0, y, 400, y + 1});
    for (int x = 0; x < 400; ++x) ASSERT_EQ(row.Row(y)[x], whole.Row(y)[x]) << x << "," << y;
  }
  // A long text at a huge size: one glyph fits the rectangle, and only it is rendered.
  raster::MemoryBitmap big = Paper(1600, 1600);
  const long before = text.RenderedGlyphs();
  ASSERT_TRUE(text.Draw(big, std::string(20000, 'W').c_str(), kFont, 1500, kInk, TextRenderer::kLeft,
                        Rect{0, 0, 1600, 1600}, Rect{0, 0, 1600, 1600}));
  EXPECT_GE(InkedRows(big), 1);
  if (!measuredFont) GTEST_SKIP() << "pixels checked, glyph counts not: they were measured with DejaVuSans.ttf, and "
                                  << kFont << " is " << font;
  EXPECT_LE(text.RenderedGlyphs() - before, 1);
}

// At the largest size FreeType takes, a "W" is wider than its rasteriser's limit: it measures but cannot be
// rendered. The glyph after it still stands where the measured advance puts it, as the line's width and
// alignment reckoned. Seen through a one-row strip across the dot's middle, wide enough for both glyphs.
TEST(TextRenderer, AGlyphThatCannotBeRenderedStillMovesThePen)
{
  TextRenderer text;
  const int size = 65535;
  const int wide = text.Width("W", kFont, size), dot = text.Width(".", kFont, size);
  ASSERT_GT(wide, dot);
  // The dot's rows, from one column through its middle.
  raster::MemoryBitmap column = Paper(1, 2 * size);
  ASSERT_TRUE(text.Draw(column, ".", kFont, size, kInk, TextRenderer::kLeft, Rect{-dot / 2, 0, dot, 2 * size},
                        Rect{0, 0, 1, 2 * size}));
  int lo = -1, hi = -1;
  for (int y = 0; y < 2 * size; ++y)
    if (column.Row(y)[0] != kWhite)
    {
      lo = lo < 0 ? y : lo;
      hi = y;
    }
  ASSERT_GE(lo, 0);

  // The "W" begins half its advance left of the strip, so that its ink crosses the strip and is not culled.
  const int stripWidth = wide / 2 + dot + 16, top = -(lo + hi) / 2;
  auto strip = [&](const char* s, int left) {
    raster::MemoryBitmap bm = Paper(stripWidth, 1);
    EXPECT_TRUE(text.Draw(bm, s, kFont, size, kInk, TextRenderer::kLeft, Rect{left, top, 4 * size, 4 * size},
                          Rect{0, 0, stripWidth, 1}));
    return bm;
  };
  if (InkColumns(strip("W", -wide / 2)).first >= 0) GTEST_SKIP() << "this FreeType renders a glyph that large";
  const raster::MemoryBitmap alone = strip(".", -wide / 2 + wide);
  ASSERT_GE(InkColumns(alone).first, 0);
  const raster::MemoryBitmap after = strip("W.", -wide / 2);
  for (int x = 0; x < stripWidth; ++x) ASSERT_EQ(after.Row(0)[x], alone.Row(0)[x]) << x;
}

TEST(TextRenderer, WrapsAtSpacesAndBreaksWordsTooLongForTheWidth)
{
  TextRenderer text;
  raster::MemoryBitmap oneLine = Paper(300, 100);
  text.Draw(oneLine, "alpha beta", kFont, 14, kInk, TextRenderer::kLeft, Rect{0, 0, 300, 100}, Rect{0, 0, 300, 100});
  const int lineRows = InkedRows(oneLine);
  raster::MemoryBitmap wrapped = Paper(300, 100);
  const int alphaWidth = text.Width("alpha", kFont, 14);
  text.Draw(wrapped, "alpha beta", kFont, 14, kInk, TextRenderer::kLeft, Rect{0, 0, alphaWidth + 5, 100},
            Rect{0, 0, 300, 100});
  EXPECT_GT(InkedRows(wrapped), lineRows + 3);
  raster::MemoryBitmap broken = Paper(300, 100);
  text.Draw(broken, "abcdefghijklmnop", kFont, 14, kInk, TextRenderer::kLeft, Rect{0, 0, 30, 100},
            Rect{0, 0, 300, 100});
  EXPECT_GT(InkedRows(broken), lineRows + 3);
  EXPECT_LT(InkColumns(broken).second, 30);
}

TEST(TextRenderer, WidthGrowsWithTheTextAndSizesBelowOneAreOne)
{
  TextRenderer text;
  EXPECT_EQ(text.Width("", kFont, 12), 0);
  int last = 0;
  for (const char* s : {"a", "ab", "abc", "abc\xC3\xA9"})
  {
    const int w = text.Width(s, kFont, 12);
    EXPECT_GT(w, last) << s;
    last = w;
  }
  EXPECT_EQ(text.Width("abc", kFont, 0), text.Width("abc", kFont, 1));
  EXPECT_EQ(text.Width("abc", kFont, -5), text.Width("abc", kFont, 1));
  EXPECT_NE(text.FontFile(kFont).find("DejaVuSans"), std::string::npos);
}

TEST(TextRenderer, WithNoFontAtAllItDrawsNothingAndSaysSo)
{
  const std::string dir = TempFolder();
  const std::string conf = dir + "/fonts.conf";
  std::FILE* f = std::fopen(conf.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>", f);
  std::fputs(dir.c_str(), f);
  std::fputs("</cachedir></fontconfig>\n", f);
  std::fclose(f);
  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  {
    TextRenderer text; // starts (and reads the configuration) at its first use
    raster::MemoryBitmap bm = Paper(50, 20);
    bool noFont = false;
    EXPECT_EQ(text.Width("abc", kFont, 12, &noFont), 0);
    EXPECT_TRUE(noFont);
    EXPECT_FALSE(text.Draw(bm, "abc", kFont, 12, kInk, TextRenderer::kLeft, Rect{0, 0, 50, 20}, Rect{0, 0, 50, 20}));
    EXPECT_EQ(InkColumns(bm).first, -1);
  }
  if (old)
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
}

// ---- Through the editor ----

class EditorText : public ::testing::Test
{
protected:
  void SetUp() override { window::UseHeadless(); }
  GestureRecordingPlug mPlug;
};

TEST_F(EditorText, SizeMapsToThreeQuartersAndStyleIsIgnored)
{
  IGraphicsMac gui(&mPlug, 10, 10);
  TextRenderer text;
  struct Case
  {
    int size, pixels;
  } cases[] = {{14, 10}, {15, 11}, {40, 30}};
  for (const Case& c : cases)
  {
    IText style(c.size, nullptr, kFont);
    EXPECT_EQ(gui.GetITextStringWidth(&style, "Mixed Text"), text.Width("Mixed Text", kFont, c.pixels)) << c.size;
  }
  IText empty(14, nullptr, kFont);
  EXPECT_EQ(gui.GetITextStringWidth(&empty, ""), 0);
}

TEST_F(EditorText, DrawsIntoThePictureWithinTheDrawingRectangleOnly)
{
  auto* gui = new IGraphicsMac(&mPlug, 120, 40);
  IText normal(20, &COLOR_BLACK, kFont, IText::kStyleNormal, IText::kAlignNear);
  IText bold(20, &COLOR_BLACK, kFont, IText::kStyleBold, IText::kAlignNear);
  IRECT r(0, 0, 120, 40);
  EXPECT_TRUE(gui->DrawIText(&normal, "Text", &r)); // before the picture exists: nothing, no crash
  mPlug.AttachGraphics(gui);

  auto draw = [&](IText* style, IRECT clip) {
    IRECT white(0, 0, 120, 40);
    IRECT all(0, 0, 120, 40);
    gui->Draw(&all); // sets the drawing rectangle to all of it
    gui->FillIRect(&COLOR_WHITE, &white, nullptr);
    gui->Draw(&clip);
    gui->DrawIText(style, "Text", &r);
    std::vector<raster::Pixel> pixels;
    for (int y = 0; y < 40; ++y) pixels.insert(pixels.end(), gui->GetDrawBitmap()->Row(y), gui->GetDrawBitmap()->Row(y) + 120);
    return pixels;
  };
  const std::vector<raster::Pixel> plain = draw(&normal, IRECT(0, 0, 120, 40));
  EXPECT_EQ(draw(&bold, IRECT(0, 0, 120, 40)), plain);
  int inked = 0;
  for (raster::Pixel p : plain) inked += p != IGraphicsLice::ToPixel(COLOR_WHITE);
  EXPECT_GT(inked, 20);
  const std::vector<raster::Pixel> left = draw(&normal, IRECT(0, 0, 20, 40));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(left[(size_t)(y * 120 + x)], x < 20 ? plain[(size_t)(y * 120 + x)] : IGraphicsLice::ToPixel(COLOR_WHITE))
        << x << "," << y;
}

} // namespace
