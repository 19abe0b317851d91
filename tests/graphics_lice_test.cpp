// The raster back end drawn off-screen and compared pixel by pixel: colour and blend translation, frame
// selection, clipping to the drawing rectangle, rotation, scaling, lines and arcs, and a small editor.
#include "editor/IBitmapControl.h"
#include "LiceTestGraphics.h"
#include "editor/ParamBinding.h"
#include "PlugTestFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using lice_test::Coded;
using lice_test::MakeImage;
using lice_test::PictureMatches;
using raster::MakePixel;
using raster::Pixel;

namespace {
constexpr Pixel kBackdrop = MakePixel(255, 9, 9, 9);
constexpr double kPi = 3.14159265358979323846;

// Image IDs are process-wide; each test uses its own range.
int NextImageId()
{
  static int id = 1000;
  return ++id;
}

TEST(GraphicsLice, ColourPackingRoundTrip)
{
  const Pixel p = IGraphicsLice::ToPixel(IColor(255, 1, 2, 3));
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&p);
  EXPECT_EQ(bytes[0], 255); // little-endian memory: A, R, G, B
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[3], 3);
  EXPECT_EQ(IGraphicsLice::ToColor(p), IColor(255, 1, 2, 3));
  EXPECT_EQ(IGraphicsLice::ToPixel(IColor(256 + 255, -255, 258, 3)), p) << "channels are taken modulo 256";

  OffscreenGraphics g(4, 4);
  g.Prepare(kBackdrop);
  const IColor c(255, 1, 2, 3);
  g.ForcePixel(&c, 2, 1);
  EXPECT_EQ(g.GetPoint(2, 1), c);
  EXPECT_EQ(g.GetPoint(-1, 0), IColor(0, 0, 0, 0)) << "outside the picture";
}

// One source pixel blended onto one picture pixel; expected values worked out by hand from the blend rules
// (f = weight x source alpha / 255 under the alpha flag; copy d + (s - d) f, add min(255, d + s f), dodge
// towards min(255, d 255 / (255 - s)), alpha a_d + (255 - a_d) f with the flag, rounded to nearest).
struct BlendCase
{
  const char* what;
  bool nullBlend;
  int method;
  float weight;
  IColor src, dst, want;
};

TEST(GraphicsLice, BlendTranslationPerMode)
{
  const BlendCase cases[] = {
    {"null blend: alpha-weighted copy", true, 0, 1.0f, {128, 200, 100, 0}, {255, 0, 0, 100}, {255, 100, 50, 50}},
    {"null blend onto transparent", true, 0, 1.0f, {128, 200, 100, 0}, {0, 0, 0, 100}, {128, 100, 50, 50}},
    {"none 0.5", false, 0, 0.5f, {255, 200, 100, 0}, {255, 0, 0, 100}, {255, 100, 50, 50}},
    {"clobber 0.5 ignores source alpha", false, 1, 0.5f, {128, 200, 100, 0}, {255, 0, 0, 100},
     {192, 100, 50, 50}},
    {"clobber 1 stores transparent", false, 1, 1.0f, {0, 1, 2, 3}, {255, 9, 9, 9}, {0, 1, 2, 3}},
    {"add 1", false, 2, 1.0f, {255, 100, 200, 50}, {255, 100, 100, 250}, {255, 200, 255, 255}},
    {"add 0.5", false, 2, 0.5f, {255, 100, 200, 50}, {255, 100, 100, 250}, {255, 150, 200, 255}},
    {"colour dodge 0.25", false, 3, 0.25f, {255, 128, 0, 255}, {255, 100, 100, 100}, {255, 125, 100, 139}},
    {"none with transparent source", false, 0, 1.0f, {0, 200, 200, 200}, {255, 9, 9, 9}, {255, 9, 9, 9}},
  };
  for (const BlendCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    OffscreenGraphics g(3, 3);
    g.Prepare(kBackdrop);
    g.ForcePixel(&c.dst, 1, 1);
    const IChannelBlend blend((IChannelBlend::EBlendMethod)c.method, c.weight);
    IRECT r(1, 1, 2, 2);
    g.FillIRect(&c.src, &r, c.nullBlend ? nullptr : &blend);
    EXPECT_EQ(g.GetPoint(1, 1), c.want);
    EXPECT_EQ(g.GetPoint(0, 1), IGraphicsLice::ToColor(kBackdrop)) << "outside the rectangle";
  }
}

TEST(GraphicsLice, FrameSelectionPicksEachFrameOfAStrip)
{
  const Pixel frameColours[] = {MakePixel(255, 250, 0, 0), MakePixel(255, 0, 250, 0), MakePixel(255, 0, 0, 250),
                                MakePixel(255, 250, 250, 0)};
  for (const IBitmap::EStackDirection stacking : {IBitmap::kStackVertical, IBitmap::kStackHorizontal})
  {
    SCOPED_TRACE(stacking == IBitmap::kStackVertical ? "vertical" : "horizontal");
    const bool vertical = stacking == IBitmap::kStackVertical;
    // Four 5 x 3 frames.
    const raster::MemoryBitmap strip = MakeImage(vertical ? 5 : 20, vertical ? 12 : 3, [&](int x, int y) {
      return frameColours[vertical ? y / 3 : x / 5];
    });
    const std::string path = lice_test::WriteFixture(vertical ? "strip_v.png" : "strip_h.png", strip);
    OffscreenGraphics g(9, 7);
    IBitmap bm = g.LoadIBitmap(NextImageId(), path.c_str(), 4, stacking);
    for (int state = 1; state <= 4; ++state)
    {
      g.Prepare(kBackdrop);
      IRECT dest(2, 3, &bm);
      g.DrawBitmap(&bm, &dest, state, nullptr);
      EXPECT_TRUE(PictureMatches(*g.GetDrawBitmap(), [&](int x, int y) {
        return dest.Contains(x, y) ? frameColours[state - 1] : kBackdrop;
      }, "frame_selection")) << "state " << state;
    }
  }
}

TEST(GraphicsLice, DrawBitmapCopiesThePartInsideTheDrawingRectangle)
{
  const raster::MemoryBitmap source = MakeImage(60, 60, [](int x, int y) { return Coded(x, y); });
  const std::string path = lice_test::WriteFixture("coded60.png", source);
  OffscreenGraphics g(100, 50);
  IBitmap bm = g.LoadIBitmap(NextImageId(), path.c_str());
  IRECT dest(10, 10, 60, 40);

  g.Prepare(kBackdrop);
  g.SetDrawRect(IRECT(20, 0, 100, 25));
  g.DrawBitmap(&bm, &dest, 0, 30, nullptr);
  // The 40 x 15 block from source (10, 30) lands at (20, 10).
  EXPECT_TRUE(PictureMatches(*g.GetDrawBitmap(), [](int x, int y) {
    return x >= 20 && x < 60 && y >= 10 && y < 25 ? Coded(x - 10, y + 20) : kBackdrop;
  }, "draw_bitmap_clip"));

  g.Prepare(kBackdrop);
  g.SetDrawRect(IRECT());
  g.DrawBitmap(&bm, &dest, 0, 30, nullptr);
  EXPECT_TRUE(PictureMatches(*g.GetDrawBitmap(), [](int, int) { return kBackdrop; }, "draw_bitmap_empty"));
}

// Every primitive, drawn far beyond the drawing rectangle, changes pixels only inside it.
TEST(GraphicsLice, EveryPrimitiveIsClippedToTheDrawingRectangle)
{
  const raster::MemoryBitmap solid = MakeImage(40, 40, [](int, int) { return MakePixel(255, 200, 0, 0); });
  const std::string path = lice_test::WriteFixture("solid40.png", solid);
  const IColor ink(255, 0, 200, 0);
  const IRECT clip(8, 6, 20, 16);
  OffscreenGraphics g(30, 24);
  IBitmap bm = g.LoadIBitmap(NextImageId(), path.c_str());

  struct Primitive
  {
    const char* what;
    std::function<void()> draw;
  };
  const std::vector<Primitive> primitives = {
    {"FillIRect", [&] { IRECT r(-5, -5, 40, 40); g.FillIRect(&ink, &r, nullptr); }},
    {"DrawBitmap", [&] { IRECT r(0, 0, 40, 40); g.DrawBitmap(&bm, &r, 0, 0, nullptr); }},
    {"DrawRotatedBitmap", [&] { g.DrawRotatedBitmap(&bm, 14, 10, 0.3, 0, nullptr); }},
    {"DrawRotatedMask", [&] { g.DrawRotatedMask(&bm, &bm, &bm, -4, -4, 30.0, nullptr); }},
    {"DrawLine", [&] { g.DrawLine(&ink, 0, 11, 29, 11, nullptr, false); }},
    {"DrawLineAntialiased", [&] { g.DrawLine(&ink, 0, 0, 29, 23, nullptr, true); }},
    {"DrawPoint", [&] { g.DrawPoint(&ink, 10, 8, nullptr, false); g.DrawPoint(&ink, 2, 2, nullptr, false); }},
    {"ForcePixel", [&] { g.ForcePixel(&ink, 10, 8); g.ForcePixel(&ink, 2, 2); g.ForcePixel(&ink, 99, 2); }},
    {"DrawVerticalLine", [&] { g.DrawVerticalLine(&ink, 12, -50, 500); g.DrawVerticalLine(&ink, -5, 0, 20); }},
    {"DrawHorizontalLine", [&] { g.DrawHorizontalLine(&ink, 9, -50, 500); g.DrawHorizontalLine(&ink, 30, 0, 9); }},
    {"DrawCircle", [&] { g.DrawCircle(&ink, 14, 11, 5.5f, nullptr, true); }},
    {"DrawArc", [&] { g.DrawArc(&ink, 14, 11, 5.5f, 0.0f, 6.0f, nullptr, false); }},
    {"DrawQuadraticBezier", [&] { g.DrawQuadraticBezier(&ink, -10, 11, 14, 14, 40, 11, nullptr, true); }},
    {"DrawCubicBezier", [&] { g.DrawCubicBezier(&ink, -10, 10, 10, -20, 20, 40, 40, 10, nullptr, false); }},
  };
  for (const Primitive& p : primitives)
  {
    SCOPED_TRACE(p.what);
    g.Prepare(kBackdrop);
    g.SetDrawRect(clip);
    p.draw();
    const raster::Bitmap& pic = *g.GetDrawBitmap();
    int inside = 0, outside = 0;
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x)
        if (pic.Row(y)[x] != kBackdrop)
          ++(clip.Contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    if (outside)
      pngtest::WriteBitmapPng(pic, std::string("clip_") + p.what + ".png");
  }
}

TEST(GraphicsLice, PixelRunsStoreFromLowToHighInsideThePicture)
{
  const IColor ink(255, 1, 2, 3);
  const Pixel px = IGraphicsLice::ToPixel(ink);
  OffscreenGraphics g(30, 20);
  struct Run
  {
    bool vertical;
    int fixed, lo, hi;
    IRECT want; // the pixels written
  };
  const Run runs[] = {
    {true, 4, -5, 500, IRECT(4, 0, 5, 20)},  {true, 4, 15, 3, IRECT()},  {true, -5, 10, 15, IRECT()},
    {true, 30, 0, 5, IRECT()},                {false, 19, 2, 2, IRECT(2, 19, 3, 20)},
    {false, 7, -3, 99, IRECT(0, 7, 30, 8)},   {false, 20, 0, 9, IRECT()},
  };
  for (const Run& r : runs)
  {
    SCOPED_TRACE(::testing::Message() << (r.vertical ? "vertical " : "horizontal ") << r.fixed << " " << r.lo
                                      << ".." << r.hi);
    g.Prepare(kBackdrop);
    if (r.vertical)
      g.DrawVerticalLine(&ink, r.fixed, r.lo, r.hi);
    else
      g.DrawHorizontalLine(&ink, r.fixed, r.lo, r.hi);
    EXPECT_TRUE(PictureMatches(*g.GetDrawBitmap(), [&](int x, int y) { return r.want.Contains(x, y) ? px : kBackdrop; },
                               "pixel_runs"));
  }
}

TEST(GraphicsLice, QuarterTurnTransposesTheImage)
{
  constexpr int n = 8; // even: the turn maps pixel centres onto pixel centres
  const raster::MemoryBitmap source = MakeImage(n, n, [](int x, int y) { return Coded(x * 20, y * 20); });
  const std::string path = lice_test::WriteFixture("coded8.png", source);
  OffscreenGraphics g(20, 20);
  IBitmap bm = g.LoadIBitmap(NextImageId(), path.c_str());
  g.Prepare(kBackdrop);
  const int cx = 10, cy = 9, dx = cx - n / 2, dy = cy - n / 2;
  const IChannelBlend clobber(IChannelBlend::kBlendClobber);
  g.DrawRotatedBitmap(&bm, cx, cy, kPi / 2, 0, &clobber);
  // Clockwise about the rectangle's centre (cx, cy): source (u, v) lands at (cx + n/2 - v, cy - n/2 + u), so
  // source row v becomes a column and source column u a row. Source row 0 falls just right of the
  // destination rectangle, and its first column (dx) samples nothing.
  const raster::Bitmap& pic = *g.GetDrawBitmap();
  EXPECT_TRUE(PictureMatches(pic, [&](int x, int y) {
    const int u = y - dy, v = dx + n - x;
    return x < dx + n && u >= 0 && u < n && v >= 0 && v < n ? Coded(u * 20, v * 20) : kBackdrop;
  }, "quarter_turn"));

  // Angle 0 is the plain copy, placed with its top-left corner at the centre minus the integer halves.
  g.Prepare(kBackdrop);
  g.DrawRotatedBitmap(&bm, cx, cy, 0.0, 0, &clobber);
  EXPECT_TRUE(PictureMatches(*g.GetDrawBitmap(), [&](int x, int y) {
    return x >= dx && x < dx + n && y >= dy && y < dy + n ? Coded((x - dx) * 20, (y - dy) * 20) : kBackdrop;
  }, "turn_zero"));
}

TEST(GraphicsLice, RotatedMaskTurnsAboutTheMiddlePixelAndShowsTheBaseUnderTheMask)
{
  // 41 x 40 (odd width): a quarter turn takes the mask's marker at (20, 0) to (40, 20).
  const raster::MemoryBitmap base = MakeImage(41, 40, [](int, int) { return MakePixel(255, 10, 20, 30); });
  const raster::MemoryBitmap mask = MakeImage(41, 40, [](int x, int y) {
    return x == 20 && y == 0 ? MakePixel(255, 100, 0, 0) : MakePixel(0, 0, 0, 0);
  });
  const raster::MemoryBitmap top = MakeImage(41, 40, [](int, int) { return MakePixel(0, 0, 0, 0); });
  OffscreenGraphics g(50, 45);
  IBitmap b = g.LoadIBitmap(NextImageId(), lice_test::WriteFixture("mask_base.png", base).c_str());
  IBitmap m = g.LoadIBitmap(NextImageId(), lice_test::WriteFixture("mask_mask.png", mask).c_str());
  IBitmap t = g.LoadIBitmap(NextImageId(), lice_test::WriteFixture("mask_top.png", top).c_str());
  g.Prepare(kBackdrop);
  g.DrawRotatedMask(&b, &m, &t, 2, 3, 90.0, nullptr);
  // The base (with the mask added) shows only where the turned mask put alpha.
  EXPECT_TRUE(PictureMatches(*g.GetDrawBitmap(), [](int x, int y) {
    return x == 42 && y == 23 ? MakePixel(255, 110, 20, 30) : kBackdrop;
  }, "rotated_mask"));
}

TEST(GraphicsLice, BilinearScalingOfATwoByTwoImage)
{
  // Red 0 200 / 100 40; samples at -0.25, 0.25, 0.75, 1.25 with the edges clamped.
  const int red[2][2] = {{0, 200}, {100, 40}};
  const raster::MemoryBitmap source = MakeImage(2, 2, [&](int x, int y) { return MakePixel(255, red[y][x], 0, 0); });
  OffscreenGraphics g(4, 4);
  IBitmap bm = g.LoadIBitmap(NextImageId(), lice_test::WriteFixture("two.png", source).c_str(), 2);
  IBitmap scaled = g.ScaleBitmap(&bm, 4, 4);
  ASSERT_NE(scaled.mData, nullptr);
  EXPECT_EQ(scaled.N, 2) << "the source's frame count is kept";
  const int want[4][4] = {{0, 50, 150, 200}, {25, 59, 126, 160}, {75, 76, 79, 80}, {100, 85, 55, 40}};
  EXPECT_TRUE(PictureMatches(*scaled.mData, [&](int x, int y) { return MakePixel(255, want[y][x], 0, 0); },
                             "scaled"));
  EXPECT_EQ(g.ScaleBitmap(&bm, 4, 4).mData, scaled.mData) << "made once per size";
  IBitmap same = g.ScaleBitmap(&bm, 2, 2);
  EXPECT_TRUE(PictureMatches(*same.mData, [&](int x, int y) { return source.Row(y)[x]; }, "scaled_same"));

  IRECT r(1, 0, 2, 2);
  IBitmap cropped = g.CropBitmap(&bm, &r);
  EXPECT_EQ(g.CropBitmap(&bm, &r).mData, cropped.mData);
  EXPECT_TRUE(PictureMatches(*cropped.mData, [&](int, int y) { return source.Row(y)[1]; }, "cropped"));
}

TEST(GraphicsLice, LineAndArcLandOnKnownPixels)
{
  const IColor ink(255, 0, 0, 255);
  const Pixel px = IGraphicsLice::ToPixel(ink);
  OffscreenGraphics g(20, 20);

  g.Prepare(kBackdrop);
  g.DrawLine(&ink, 2.9f, 3.0f, 9.0f, 3.0f, nullptr, false); // truncated to (2, 3)
  g.DrawLine(&ink, 1, 6, 6, 11, nullptr, false);
  EXPECT_TRUE(PictureMatches(*g.GetDrawBitmap(), [&](int x, int y) {
    const bool onFlat = y == 3 && x >= 2 && x <= 9;
    const bool onDiagonal = x >= 1 && x <= 6 && y - x == 5;
    return onFlat || onDiagonal ? px : kBackdrop;
  }, "lines"));

  // A quarter arc from 0 (up) to pi/2 (right), radius 6 about (10, 10).
  g.Prepare(kBackdrop);
  g.DrawArc(&ink, 10, 10, 6, 0.0f, (float)(kPi / 2), nullptr, false);
  const raster::Bitmap& pic = *g.GetDrawBitmap();
  EXPECT_EQ(pic.Row(4)[10], px) << "top";
  EXPECT_EQ(pic.Row(10)[16], px) << "right";
  EXPECT_EQ(pic.Row(6)[14], px) << "45 degrees: (10 + 4.24, 10 - 4.24)";
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x)
      if (pic.Row(y)[x] != kBackdrop)
      {
        EXPECT_LE(std::fabs(std::hypot(x - 10.0, y - 10.0) - 6.0), 1.0) << x << "," << y;
        EXPECT_TRUE(x >= 10 && y <= 10) << "outside the quarter: " << x << "," << y;
      }
}

TEST(GraphicsLice, DrawingBeforePrepDrawDoesNothingAndPrepDrawReplacesThePicture)
{
  OffscreenGraphics g(6, 5);
  const IColor ink(255, 1, 2, 3);
  IRECT r(0, 0, 6, 5);
  EXPECT_TRUE(g.FillIRect(&ink, &r, nullptr));
  EXPECT_TRUE(g.DrawLine(&ink, 0, 0, 5, 4, nullptr, true));
  EXPECT_TRUE(g.DrawRotatedMask(nullptr, nullptr, nullptr, 0, 0, 10.0, nullptr));
  EXPECT_EQ(g.GetData(), nullptr);
  g.PrepDraw();
  g.PrepDraw();
  ASSERT_NE(g.GetData(), nullptr);
  EXPECT_EQ(g.GetDrawBitmap()->Width(), 6);
  EXPECT_EQ(g.GetPoint(5, 4), IColor(0, 0, 0, 0)) << "a new picture is all zero";
}

// A small editor: a background and two bare bitmap controls, one showing frame 3 of a strip chosen by its
// parameter, one blended over the background with half alpha; drawn whole, then in part after a change.
TEST(GraphicsLice, SmallEditorRendersItsControls)
{
  constexpr Pixel bgTop = MakePixel(255, 40, 40, 40), bgBottom = MakePixel(255, 80, 80, 80);
  const raster::MemoryBitmap background = MakeImage(24, 16, [&](int, int y) { return y < 8 ? bgTop : bgBottom; });
  const Pixel frames[] = {MakePixel(255, 255, 0, 0), MakePixel(255, 0, 255, 0), MakePixel(255, 0, 0, 255)};
  const raster::MemoryBitmap strip = MakeImage(6, 12, [&](int, int y) { return frames[y / 4]; });
  const raster::MemoryBitmap glass = MakeImage(4, 4, [](int, int) { return MakePixel(128, 255, 255, 255); });

  FakePlug plug("1-1", 1);
  plug.GetParam(0)->InitDouble("p", 1.0, 0.0, 1.0, 0.01, true, false, "", "");
  OffscreenGraphics g(24, 16, &plug);
  g.AttachBackground(NextImageId(), lice_test::WriteFixture("editor_bg.png", background).c_str());
  IBitmap stripBm = g.LoadIBitmap(NextImageId(), lice_test::WriteFixture("editor_strip.png", strip).c_str(), 3);
  IBitmap glassBm = g.LoadIBitmap(NextImageId(), lice_test::WriteFixture("editor_glass.png", glass).c_str());
  g.AttachControl(new IBitmapControl(&plug, 2, 3, ParamBinding(&plug, 0, 0.0, 1.0, -1, 1, false, {}, false),
                                     &stripBm));
  g.AttachControl(new IBitmapControl(&plug, 18, 6, &glassBm));
  g.PrepDraw();
  g.SetParameterFromPlug(0, 1.0, true);
  IRECT all(0, 0, 24, 16);
  g.Draw(&all);

  // White at alpha 128 over grey g: g + (255 - g) * 128 / 255.
  const auto glassOver = [](int grey) {
    const int c = (int)std::floor(grey + (255 - grey) * 128.0 / 255.0 + 0.5);
    return MakePixel(255, c, c, c);
  };
  EXPECT_TRUE(PictureMatches(*g.GetDrawBitmap(), [&](int x, int y) {
    if (x >= 2 && x < 8 && y >= 3 && y < 7)
      return frames[2];
    if (x >= 18 && x < 22 && y >= 6 && y < 10)
      return glassOver(y < 8 ? 40 : 80);
    return y < 8 ? bgTop : bgBottom;
  }, "small_editor"));

  // A partial redraw after the strip's parameter changed: inside the rectangle the controls are composed
  // again (the glass only where the rectangle cuts it), outside it the picture is left as it was.
  g.SetParameterFromPlug(0, 0.0, true);
  IRECT dirty;
  ASSERT_TRUE(g.IsDirty(&dirty));
  EXPECT_EQ(dirty, IRECT(2, 3, 8, 7));
  constexpr Pixel marker = MakePixel(255, 1, 2, 3);
  raster::Bitmap& pic = *g.GetDrawBitmap();
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) pic.Row(y)[x] = marker;
  IRECT part(0, 0, 20, 8);
  g.Draw(&part);
  EXPECT_TRUE(PictureMatches(pic, [&](int x, int y) {
    if (!part.Contains(x, y))
      return marker;
    if (x >= 2 && x < 8 && y >= 3 && y < 7)
      return frames[0];
    if (x >= 18 && y >= 6)
      return glassOver(40);
    return bgTop;
  }, "small_editor_partial"));
}

} // namespace
