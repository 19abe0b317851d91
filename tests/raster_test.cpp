// The raster layer checked pixel by pixel: blend arithmetic, blits (plain, scaled, rotated), drawing, colour
// shifts and PNG decoding; a failed comparison leaves a PNG of the picture behind.
#include <gtest/gtest.h>

#include "PngWriter.h"
#include "Raster.h"

#include <zlib.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace raster;

namespace {

constexpr double kPi = 3.14159265358979323846;
// MakePixel takes alpha, red, green and blue in that order, so this is opaque black.
constexpr Pixel kBlack = MakePixel(255, 0, 0, 0);
constexpr Pixel kWhite = MakePixel(255, 255, 255, 255);

// A source whose pixels say where they come from: R = x, G = y, opaque.
MemoryBitmap CoordinateImage(int w, int h, int padding = 5)
{
  MemoryBitmap bm(w, h, padding);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bm.Row(y)[x] = MakePixel(255, x, y, 77);
  return bm;
}

// A mask of 0 keeps none of the old bits, so the rectangle is set to p outright; the clear test
// shows that a mask keeps the bits it has set.
void Fill(Bitmap& bm, Pixel p) { ClearRect(&bm, 0, 0, bm.Width(), bm.Height(), 0, p); }

// Compares every pixel with want(x, y); on a mismatch leaves <name>.png in the test's working folder.
::testing::AssertionResult PixelsAre(const Bitmap& bm, const std::function<Pixel(int, int)>& want,
                                     const std::string& name)
{
  // Stops at the first mismatch in row order, so one picture is written and one pixel named per
  // failing comparison.
  for (int y = 0; y < bm.Height(); ++y)
    for (int x = 0; x < bm.Width(); ++x)
      if (bm.Row(y)[x] != want(x, y))
      {
        pngtest::WriteBitmapPng(bm, "raster_" + name + ".png");
        char text[120];
        std::snprintf(text, sizeof text, "%s: pixel (%d, %d) is %08x, expected %08x (picture written)",
                      name.c_str(), x, y, (unsigned)bm.Row(y)[x], (unsigned)want(x, y));
        return ::testing::AssertionFailure() << text;
      }
  return ::testing::AssertionSuccess();
}

std::vector<Pixel> RandomPixels(size_t n, unsigned seed)
{
  // Fixed seeds keep runs repeatable; each 32-bit draw is a whole pixel, alpha included.
  std::mt19937 rng(seed);
  std::vector<Pixel> v(n);
  for (Pixel& p : v)
    p = rng();
  return v;
}

} // namespace

TEST(RasterPixel, PackingPutsAlphaInTheLowestByte)
{
  const Pixel p = MakePixel(255, 1, 2, 3);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&p);
  // Alpha FF sits in the lowest byte, then R 01, G 02 and B 03 upward.
  EXPECT_EQ(p, 0x030201FFu);
  // Byte 0 is alpha only on little-endian machines; this check ties the test to that memory order.
  EXPECT_EQ(bytes[0], 255); // little-endian memory: A, R, G, B
  // Each channel keeps its low 8 bits: 260 gives 4, -1 gives 255 and 513 gives 1.
  EXPECT_EQ(MakePixel(256 + 4, -1, 513, 0), MakePixel(4, 255, 1, 0));
  // 255 + 1 + 2 + 3: each accessor reads back only its own channel.
  EXPECT_EQ(PixelA(p) + PixelR(p) + PixelG(p) + PixelB(p), 261);
}

// Expected pixels worked out by hand from c' = d + (s - d) f (copy), min(255, d + s f) (add),
// d + (t - d) f with t = min(255, 255 d / (255 - s)) (dodge); alpha a_d + (255 - a_d) f under the flag.
TEST(RasterBlend, ModesFollowTheArithmetic)
{
  // Under this flag the weight is scaled by source alpha / 255, so a source alpha of 51 at weight
  // 1 gives f = 0.2.
  const int kFlag = kModeUseSourceAlpha;
  struct Case
  {
    const char* what;
    int mode;
    float weight;
    // Copy half: green 0 + 255 x 0.5 and blue 255 - 255 x 0.5 are both 127.5 and both expect 128,
    // so halves round up from either side. Copy at source alpha 0.2: red 100 + 100 x 0.2 = 120,
    // alpha 100 + 155 x 0.2 = 131. Weights above 1 act as 1; negative and NaN weights leave the
    // pixel. Without the flag, add also works on alpha: 10 + 20 = 30.
    Pixel dst, src, want;
  } cases[] = {
      {"copy half", kModeCopy, 0.5f, MakePixel(100, 100, 0, 255), MakePixel(200, 200, 255, 0),
       MakePixel(150, 150, 128, 128)},
      {"copy, source alpha 0.2", kModeCopy | kFlag, 1.0f, MakePixel(100, 100, 0, 255), MakePixel(51, 200, 255, 0),
       MakePixel(131, 120, 51, 204)},
      {"copy, transparent source", kModeCopy | kFlag, 1.0f, MakePixel(9, 8, 7, 6), MakePixel(0, 200, 255, 0),
       MakePixel(9, 8, 7, 6)},
      {"copy, weight above 1", kModeCopy, 2.0f, MakePixel(9, 8, 7, 6), MakePixel(1, 2, 3, 4), MakePixel(1, 2, 3, 4)},
      {"copy, negative weight", kModeCopy, -0.5f, MakePixel(9, 8, 7, 6), MakePixel(1, 2, 3, 4),
       MakePixel(9, 8, 7, 6)},
      {"copy, NaN weight", kModeCopy, std::nanf(""), MakePixel(9, 8, 7, 6), MakePixel(1, 2, 3, 4),
       MakePixel(9, 8, 7, 6)},
      {"add", kModeAdd, 1.0f, MakePixel(10, 200, 10, 0), MakePixel(20, 100, 20, 255), MakePixel(30, 255, 30, 255)},
      {"add half, source alpha", kModeAdd | kFlag, 0.5f, MakePixel(100, 100, 250, 7), MakePixel(255, 100, 40, 0),
       MakePixel(178, 150, 255, 7)},
      {"dodge", kModeColorDodge, 1.0f, MakePixel(0, 100, 50, 200), MakePixel(255, 155, 55, 255),
       MakePixel(255, 255, 64, 255)},
      {"dodge, source alpha 0.2", kModeColorDodge | kFlag, 1.0f, MakePixel(100, 100, 50, 0),
       MakePixel(51, 0, 55, 255), MakePixel(131, 100, 53, 51)},
  };
  // Dodge: green 255 x 50 / 200 = 63.75 rounds to 64, and a source channel of 255 gives 255 even
  // over 0. At f = 0.2, green goes 50 + (63.75 - 50) x 0.2 = 52.75, so 53. Add at half weight
  // sends alpha to 100 + 155 x 0.5 = 177.5, so 178.
  for (const Case& c : cases)
  {
    MemoryBitmap bm(1, 1);
    // Reset before each call because both paths write the same pixel.
    bm.Row(0)[0] = c.dst;
    PutPixel(&bm, 0, 0, c.src, c.weight, c.mode);
    EXPECT_EQ(GetPixel(&bm, 0, 0), c.want) << c.what;
    bm.Row(0)[0] = c.dst;
    // The fill rectangle overhangs the 1 x 1 bitmap on every side; clipped, it must blend the one
    // pixel exactly as PutPixel does.
    FillRect(&bm, -3, -3, 10, 10, c.src, c.weight, c.mode);
    EXPECT_EQ(GetPixel(&bm, 0, 0), c.want) << c.what << " (fill)";
  }
}

TEST(RasterBlend, FullWeightCopiesAreBitExact)
{
  const std::vector<Pixel> src = RandomPixels(4096, 1), dst = RandomPixels(4096, 2);
  for (size_t i = 0; i < src.size(); ++i)
  {
    // A full-weight copy must return the source bit for bit, alpha included.
    EXPECT_EQ(Blender(1.0f, kModeCopy).Apply(dst[i], src[i]), src[i]);
    // Alpha is the lowest byte, so this forces it to 255 and the source-alpha weight stays 1.
    const Pixel opaque = src[i] | 0xFFu;
    EXPECT_EQ(Blender(1.0f, kModeCopy | kModeUseSourceAlpha).Apply(dst[i], opaque), opaque);
  }
}

TEST(RasterBlit, ClipsToBothBitmapsAndCopiesExactly)
{
  const MemoryBitmap src = CoordinateImage(30, 20, 3);
  const Pixel background = MakePixel(1, 2, 3, 4);
  struct Case
  {
    int dx, dy, sx, sy, w, h;
  } cases[] = {{5, 4, 10, 6, 8, 7}, {-3, 2, 0, 0, 40, 40}, {2, -5, -4, 3, 12, 30}, {35, 0, 0, 0, 9, 9},
               {0, 0, 25, 15, 99, 99}, {0, 0, 0, 0, -4, 5}};
  // Cases: wholly inside; destination off the left; source off the top; destination past the right
  // edge (nothing); source running past its end; negative width (nothing).
  for (const Case& c : cases)
  {
    MemoryBitmap dst(32, 24, 1);
    Fill(dst, background);
    Blit(&dst, &src, c.dx, c.dy, c.sx, c.sy, c.w, c.h, 1.0f, kModeCopy);
    auto want = [&](int x, int y) {
      const int i = x - c.dx, j = y - c.dy;
      // The model: a pixel is copied only where it lies in the requested rectangle and its source
      // lies in the source bitmap; everything else keeps the background.
      const bool inside = i >= 0 && j >= 0 && i < c.w && j < c.h && src.Contains(c.sx + i, c.sy + j);
      return inside ? src.Row(c.sy + j)[c.sx + i] : background;
    };
    EXPECT_TRUE(PixelsAre(dst, want, "blit_clip"));
  }
}

TEST(RasterBlit, OverlappingBlitWithinOneBitmapReadsBeforeWriting)
{
  // Diagonal, along one row (right-to-left walk) and along one column.
  const int shifts[][2] = {{-3, -3}, {3, 3}, {3, 0}, {-3, 0}, {0, 3}, {0, -3}};
  for (const auto& shift : shifts)
  {
    const int sx = shift[0], sy = shift[1];
    MemoryBitmap bm = CoordinateImage(12, 10);
    const MemoryBitmap original = CoordinateImage(12, 10);
    // Source and destination are the same bitmap, so a walk in the wrong direction would read
    // pixels it had already overwritten.
    Blit(&bm, &bm, sx, sy, 0, 0, 12, 10, 1.0f, kModeCopy);
    auto want = [&](int x, int y) {
      // Pixels the shifted rectangle does not reach, such as columns 9..11 for a shift of -3, keep
      // their own values.
      return original.Contains(x - sx, y - sy) ? original.Row(y - sy)[x - sx] : original.Row(y)[x];
    };
    EXPECT_TRUE(PixelsAre(bm, want, "blit_overlap")) << sx << "," << sy;
  }
  // A window onto the same pixels counts as the same bitmap, for every kind of blit.
  for (int kind = 0; kind < 3; ++kind)
  {
    MemoryBitmap bm = CoordinateImage(12, 10);
    const MemoryBitmap original = CoordinateImage(12, 10);
    // The window starts at (2, 1) inside bm, so blitting bm into it at (0, 0) shifts by (2, 1)
    // over shared pixels; the window's 10 x 9 size clips the rest.
    SubBitmap window(bm, 2, 1, 10, 9);
    // Weight 0.999 is not a full-weight copy, yet it still rounds every channel back to the
    // source, since a gap of at most 255 leaves under 0.26.
    if (kind == 0)
      Blit(&window, &bm, 0, 0, 0, 0, 12, 10, 0.999f, kModeCopy);
    else if (kind == 1)
      ScaledBlit(&window, &bm, 0, 0, 12, 10, 0, 0, 12, 10, 1.0f, kModeCopy);
    else
      RotatedBlit(&window, &bm, 0, 0, 12, 10, 0, 0, 12, 10, 0.0f, false, 1.0f, kModeCopy, 0, 0);
    auto want = [&](int x, int y) { return x >= 2 && y >= 1 ? original.Row(y - 1)[x - 2] : original.Row(y)[x]; };
    EXPECT_TRUE(PixelsAre(bm, want, "window_overlap")) << "kind " << kind;
  }
}

TEST(RasterBlit, SameSizeScaledAndUnrotatedBlitsAreExactCopies)
{
  const MemoryBitmap src = CoordinateImage(17, 11, 2);
  MemoryBitmap copy;
  // CopyBitmap sizes the empty destination to the source.
  CopyBitmap(&copy, &src);
  ASSERT_EQ(copy.Width(), 17);
  auto same = [&](int x, int y) { return src.Row(y)[x]; };
  EXPECT_TRUE(PixelsAre(copy, same, "copy"));
  // Identity scaling and a zero angle must not blur or shift pixels in any of these modes, nor
  // with either centre offset.
  for (int mode : {kModeCopy, kModeBilinear, kModeBilinear | kModeUseSourceAlpha})
  {
    SystemBitmap dst(17, 11);
    ScaledBlit(&dst, &src, 0, 0, 17, 11, 0, 0, 17, 11, 1.0f, mode);
    EXPECT_TRUE(PixelsAre(dst, same, "scaled_identity"));
    for (float offset : {0.0f, -0.5f})
    {
      SystemBitmap turned(17, 11);
      RotatedBlit(&turned, &src, 0, 0, 17, 11, 0, 0, 17, 11, 0.0f, true, 1.0f, mode, offset, 0.0f);
      EXPECT_TRUE(PixelsAre(turned, same, "rotated_identity"));
    }
  }
}

TEST(RasterBlit, ScaledBlitSamplesAtPixelCentres)
{
  // Nearest: destination pixel i samples sx + (i + 0.5) sw / dw - 0.5, rounded.
  const MemoryBitmap strip = CoordinateImage(4, 1);
  struct Case
  {
    int dw;
    float sx, sw;
    std::vector<int> columns;
  } cases[] = {{8, 0, 4, {0, 0, 1, 1, 2, 2, 3, 3}}, {2, 0, 4, {1, 3}}, {2, 1, 2, {1, 2}}, {3, 0, 1, {0, 0, 0}}};
  // dw 2 over sw 4 samples 0.5 x 2 - 0.5 = 0.5 and 1.5 x 2 - 0.5 = 2.5, giving columns 1 and 3, so
  // halves round up; dw 3 over sw 1 samples -0.33, 0 and 0.33, all column 0.
  for (const Case& c : cases)
  {
    MemoryBitmap dst(c.dw, 1);
    ScaledBlit(&dst, &strip, 0, 0, c.dw, 1, c.sx, 0, c.sw, 1, 1.0f, kModeCopy);
    for (int i = 0; i < c.dw; ++i)
      EXPECT_EQ(PixelR(dst.Row(0)[i]), c.columns[i]) << "dw " << c.dw << " column " << i;
  }

  // Bilinear 2x2 -> 4x4: samples at -0.25, 0.25, 0.75, 1.25 with the edges clamped, so the weights of the
  // second source column are 0, 1/4, 3/4, 1 (rows alike). All four channels are interpolated.
  MemoryBitmap quad(2, 2);
  quad.Row(0)[0] = MakePixel(255, 0, 0, 0);
  // Fully transparent but with red 100: the expected values interpolate each channel on its own,
  // so this colour still blends in as if opaque.
  quad.Row(0)[1] = MakePixel(0, 100, 0, 0);
  quad.Row(1)[0] = MakePixel(255, 200, 0, 40);
  quad.Row(1)[1] = MakePixel(255, 40, 0, 240);
  SystemBitmap big(4, 4);
  ScaledBlit(&big, &quad, 0, 0, 4, 4, 0, 0, 2, 2, 1.0f, kModeBilinear);
  const double weight[4] = {0, 0.25, 0.75, 1};
  auto lerp2 = [&](int shift, int x, int y) {
    auto ch = [&](int i, int j) { return (double)((quad.Row(j)[i] >> shift) & 255u); };
    const double fx = weight[x], fy = weight[y];
    const double v = (1 - fy) * ((1 - fx) * ch(0, 0) + fx * ch(1, 0)) + fy * ((1 - fx) * ch(0, 1) + fx * ch(1, 1));
    // floor(v + 0.5) rounds halves up, matching the blend rounding.
    return (Pixel)std::floor(v + 0.5) << shift;
  };
  EXPECT_TRUE(PixelsAre(
      big, [&](int x, int y) { return lerp2(0, x, y) | lerp2(8, x, y) | lerp2(16, x, y) | lerp2(24, x, y); },
      "bilinear_2x2"));
}

TEST(RasterBlit, PositiveAnglesTurnClockwise)
{
  // A 9 x 9 image turned a quarter about its middle pixel: (x, y) takes the source pixel (y, 8 - x).
  const MemoryBitmap src = CoordinateImage(9, 9);
  for (int mode : {kModeCopy, kModeBilinear | kModeUseSourceAlpha})
  {
    MemoryBitmap dst(9, 9);
    // Destination (8, 4), the right middle, takes source column 4, row 0, the top middle, so the
    // top turns to the right.
    RotatedBlit(&dst, &src, 0, 0, 9, 9, 0, 0, 9, 9, (float)(kPi / 2), true, 1.0f, mode, -0.5f, -0.5f);
    EXPECT_TRUE(PixelsAre(dst, [&](int x, int y) { return src.Row(8 - x)[y]; }, "rotate_quarter"));
  }

  // A 41 x 40 knob with a marker at the top, turned 90 degrees with the odd-width offset: the marker lands at
  // the right edge, the row of the centre.
  MemoryBitmap knob(41, 40);
  knob.Row(0)[20] = kWhite;
  MemoryBitmap work(41, 40);
  // work starts at zero, so the count below sees only what the blit wrote.
  RotatedBlit(&work, &knob, 0, 0, 41, 40, 0, 0, 41, 40, (float)(90 * kPi / 180), true, 1.0f,
              kModeBilinear | kModeUseSourceAlpha, -0.5f, 0.0f);
  // Column 20 of 41 is the exact middle, so the marker at (20, 0) lands on (40, 20) with no
  // spread.
  EXPECT_EQ(work.Row(20)[40], kWhite);
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 41; ++x)
      lit += work.Row(y)[x] != 0;
  // A single lit pixel: the transparent rest of the knob changes nothing under the source-alpha
  // flag, and bilinear sampling does not smear the marker.
  EXPECT_EQ(lit, 1);
}

TEST(RasterBlit, RotatedSamplesOutsideTheSourceLeaveTheDestination)
{
  // Turned 45 degrees, the corners of the destination map outside the source and stay as they were.
  const MemoryBitmap src = CoordinateImage(20, 20);
  const Pixel background = MakePixel(3, 3, 3, 3);
  MemoryBitmap dst(20, 20);
  Fill(dst, background);
  RotatedBlit(&dst, &src, 0, 0, 20, 20, 0, 0, 20, 20, (float)(kPi / 4), false, 1.0f, kModeBilinear, 0, 0);
  EXPECT_EQ(dst.Row(0)[0], background);
  EXPECT_EQ(dst.Row(19)[19], background);
  // The middle pixel maps inside the source and is drawn.
  EXPECT_NE(dst.Row(10)[10], background);
  // Turned half a circle within the source rectangle (5, 5, 10, 10): clipped to it, the first row and column
  // sample outside it and stay; unclipped they take the pixels beyond it.
  for (bool clip : {true, false})
  {
    MemoryBitmap half(10, 10);
    Fill(half, background);
    // Turned half a circle, destination (0, 3) takes source (15, 12); column 15 lies outside the
    // rectangle's columns 5..14, so clipping leaves that pixel.
    RotatedBlit(&half, &src, 0, 0, 10, 10, 5, 5, 10, 10, (float)kPi, clip, 1.0f, kModeCopy, 0, 0);
    EXPECT_TRUE(PixelsAre(
        half,
        [&](int x, int y) { return clip && (x == 0 || y == 0) ? background : src.Row(15 - y)[15 - x]; },
        clip ? "rotate_clip_rect" : "rotate_no_clip_rect"));
  }
}

TEST(RasterDraw, LinesCoverTheirPixelsOnce)
{
  // Without antialiasing: exactly the pixels of the line, both ends included, clipped.
  MemoryBitmap bm(12, 8, 3);
  Fill(bm, kBlack);
  // From (2, 3) to (7, 3), both ends included: six pixels.
  DrawLine(&bm, 2, 3, 7, 3, kWhite, 1.0f, kModeCopy, false);
  DrawLine(&bm, 9, 0, 11, 2, kWhite, 1.0f, kModeCopy, false);
  // Ends at the extremes of int must still clip to the whole of row 7 without overflowing.
  DrawLine(&bm, INT_MIN, 7, INT_MAX, 7, kWhite, 1.0f, kModeCopy, false);
  EXPECT_TRUE(PixelsAre(
      bm,
      [](int x, int y) {
        // x - 9 == y covers (9, 0), (10, 1) and (11, 2).
        const bool on = (y == 3 && x >= 2 && x <= 7) || (x >= 9 && x - 9 == y) || y == 7;
        return on ? kWhite : kBlack;
      },
      "line_plain"));

  // Antialiased, every column of a shallow line shares one pixel's worth of coverage; the ends are full.
  MemoryBitmap aa(21, 12, 1);
  // Slope 7 / 20 is under 1, so the line crosses each column once.
  DrawLine(&aa, 0, 1, 20, 8, MakePixel(255, 255, 0, 0), 1.0f, kModeCopy, true);
  for (int x = 0; x <= 20; ++x)
  {
    int sum = 0;
    for (int y = 0; y < 12; ++y)
      sum += PixelR(aa.Row(y)[x]);
    // The allowance of 1 covers per-pixel rounding.
    EXPECT_NEAR(sum, 255, 1) << "column " << x;
  }
  EXPECT_EQ(PixelR(aa.Row(1)[0]), 255);
  EXPECT_EQ(PixelR(aa.Row(8)[20]), 255);
}

TEST(RasterDraw, CirclesAndArcsFollowTheRing)
{
  const float cx = 16, cy = 16, r = 10;
  MemoryBitmap bm(33, 33, 2);
  DrawCircle(&bm, cx, cy, r, MakePixel(255, 255, 0, 0), 1.0f, kModeCopy, true);
  double total = 0;
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 33; ++x)
    {
      // Coverage model: 1 on the ring's radius, falling linearly to 0 one pixel away on either
      // side.
      const double coverage = std::fmax(0.0, 1.0 - std::fabs(std::hypot(x - cx, y - cy) - r));
      // 0.5001 allows rounding to the nearest level plus float slack.
      ASSERT_NEAR(PixelR(bm.Row(y)[x]), coverage * 255, 0.5001) << x << ", " << y;
      total += PixelR(bm.Row(y)[x]) / 255.0;
    }
  EXPECT_NEAR(total, 2 * kPi * r, 2.0); // the ring's coverage adds up to its length

  // A quarter arc from the top (angle 0) clockwise to the right (pi/2), plain pixels.
  MemoryBitmap arc(33, 33);
  DrawArc(&arc, cx, cy, r, 0.0f, (float)(kPi / 2), kWhite, 1.0f, kModeCopy, false);
  // cy - r = 6: the arc's start at angle 0.
  EXPECT_EQ(arc.Row(6)[16], kWhite);  // top
  EXPECT_EQ(arc.Row(16)[26], kWhite); // right
  // (23, 23) is about 9.9 from the centre, on the ring, but at angle 3 pi / 4, past the span's
  // end.
  EXPECT_EQ(arc.Row(23)[23], 0u);     // lower right: outside the span
  EXPECT_EQ(arc.Row(16)[6], 0u);      // left
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 33; ++x)
    {
      if (arc.Row(y)[x])
      {
        EXPECT_LT(std::fabs(std::hypot(x - cx, y - cy) - r), 0.5) << x << ", " << y;
      }
    }

  // Clipped: a huge circle through the bitmap draws only the pixels near it.
  MemoryBitmap clip(10, 10);
  // Centre (5, 1000005) with radius 1e6 puts the top of the circle at (5, 5); 1000005 is below
  // 2^24, so the float holds it exactly.
  DrawCircle(&clip, 5.0f, 1e6f + 5.0f, 1e6f, kWhite, 1.0f, kModeCopy, false);
  EXPECT_EQ(clip.Row(5)[5], kWhite);
  EXPECT_EQ(clip.Row(0)[5], 0u);
  // Far away or absurd: nothing drawn, and no overflow on the way (UBSan).
  DrawCircle(&clip, 1e30f, -1e30f, 5.0f, kWhite, 1.0f, kModeCopy, true);
  DrawArc(&clip, 5.0f, 5.0f, 1e30f, -1e30f, 1e30f, kWhite, 1.0f, kModeCopy, true);
  DrawCircle(&clip, 5.0f, 5.0f, std::nanf(""), kWhite, 1.0f, kModeCopy, true);
  EXPECT_EQ(clip.Row(0)[5], 0u);
}

TEST(RasterDraw, BezierChainsReachTheirEndsAndBlendEachPixelOnce)
{
  // Half-weight white over black: a pixel drawn twice would read 191, not 128.
  struct Curve
  {
    bool cubic;
    float p[8];
    int apexX, apexY;
  } curves[] = {{false, {0, 10, 10, -10, 20, 10}, 10, 0}, {true, {0, 2, 0, 18, 20, 18, 20, 2}, 10, 14}};
  for (const Curve& c : curves)
    for (bool antialias : {false, true})
    {
      MemoryBitmap bm(21, 21);
      Fill(bm, kBlack);
      const float* p = c.p;
      if (c.cubic)
        DrawCubicBezier(&bm, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], kWhite, 0.5f, kModeCopy, antialias, 0);
      else
        DrawQuadBezier(&bm, p[0], p[1], p[2], p[3], p[4], p[5], kWhite, 0.5f, kModeCopy, antialias, 0);
      const float endX = c.cubic ? p[6] : p[4], endY = c.cubic ? p[7] : p[5];
      // The start point, drawn once, reads 127.5 rounded up.
      EXPECT_EQ(PixelR(bm.Row((int)p[1])[(int)p[0]]), 128);
      EXPECT_EQ(PixelR(bm.Row((int)endY)[(int)endX]), 128);
      EXPECT_EQ(PixelR(bm.Row(c.apexY)[c.apexX]), 128);
      for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
          ASSERT_LE(PixelR(bm.Row(y)[x]), 128) << x << ", " << y << (antialias ? " antialiased" : "");
    }
}

TEST(RasterDraw, RectanglesClipAndClearKeepsTheMaskedBits)
{
  MemoryBitmap bm(6, 5, 2);
  Fill(bm, MakePixel(200, 10, 20, 30));
  // The mask keeps the upper three bytes (red, green, blue) and takes alpha, the lowest, from 0;
  // from x -2 with width 4 this clips to columns 0..1, and rows 1..9 clip to rows 1..4.
  ClearRect(&bm, -2, 1, 4, 9, 0xFFFFFF00u, 0);
  // From y -1 with height 3 and x 4 with width 5, clipped to rows 0..1 and columns 4..5.
  FillRect(&bm, 4, -1, 5, 3, kWhite, 1.0f, kModeCopy);
  EXPECT_TRUE(PixelsAre(
      bm,
      [](int x, int y) {
        if (x >= 4 && y <= 1)
          return kWhite;
        return x < 2 && y >= 1 ? MakePixel(0, 10, 20, 30) : MakePixel(200, 10, 20, 30);
      },
      "rects"));
  // Reads outside the bitmap give 0.
  EXPECT_EQ(GetPixel(&bm, 6, 0), 0u);
  EXPECT_EQ(GetPixel(&bm, -1, 0), 0u);
  PutPixel(&bm, 6, 0, kBlack, 1.0f, kModeCopy); // outside: nothing, and no write past the row
  // Index 6 lies in row 0's padding (padding 2), so it can be read, and it shows that PutPixel
  // left it alone.
  EXPECT_EQ(bm.Row(0)[6], 0u);
}

TEST(RasterDraw, DrawingThroughAWindowIsDrawingClippedToIt)
{
  const MemoryBitmap knob = CoordinateImage(21, 21);
  const Pixel background = MakePixel(255, 9, 9, 9);
  // Draws every primitive with coordinates moved by (ox, oy), so drawing into a window at its
  // origin should match the same scene drawn on the whole bitmap.
  auto scene = [&](Bitmap& bm, int ox, int oy) {
    DrawLine(&bm, 2 - ox, 3 - oy, 37 - ox, 25 - oy, kWhite, 1.0f, kModeUseSourceAlpha, true);
    DrawCircle(&bm, 20.5f - ox, 14.0f - oy, 9.0f, MakePixel(255, 255, 0, 0), 0.7f, kModeAdd, true);
    DrawCubicBezier(&bm, 0.0f - ox, 29.0f - oy, 10.0f - ox, 0.0f - oy, 30.0f - ox, 0.0f - oy, 39.0f - ox,
                    29.0f - oy, kWhite, 1.0f, kModeCopy, false, 0);
    RotatedBlit(&bm, &knob, 10 - ox, 5 - oy, 21, 21, 0, 0, 21, 21, 0.7f, false, 0.8f,
                kModeBilinear | kModeUseSourceAlpha, -0.5f, -0.5f);
  };
  SystemBitmap whole(40, 30), windowed(40, 30);
  Fill(whole, background);
  Fill(windowed, background);
  scene(whole, 0, 0);
  const int windows[2][4] = {{7, 4, 19, 13}, {-5, 20, 15, 40}}; // the second sticks out left and below
  for (const auto& r : windows)
  {
    SubBitmap window(windowed, r[0], r[1], r[2], r[3]);
    // Shifts by the window's own origin, so its pixels line up with the whole picture.
    scene(window, window.OriginX(), window.OriginY());
  }
  EXPECT_TRUE(PixelsAre(
      windowed,
      [&](int x, int y) {
        // The first window covers columns 7..25 and rows 4..16; the second, clipped, covers
        // columns 0..9 and rows 20..29.
        const bool inside = (x >= 7 && x < 26 && y >= 4 && y < 17) || (x < 10 && y >= 20);
        return inside ? whole.Row(y)[x] : background;
      },
      "window_clip"));
  SubBitmap outside(windowed, 50, 0, 10, 10);
  // A window starting past the 40-pixel width has nothing left.
  EXPECT_EQ(outside.Width(), 0);
  DrawLine(&outside, 0, 0, 9, 9, kWhite, 1.0f, kModeCopy, false); // nothing to draw into, nothing drawn
}

TEST(RasterHsv, ShiftsHueSaturationAndValue)
{
  struct Case
  {
    float h, s, v;
    Pixel in, want;
  } cases[] = {
      {120, 0, 0, MakePixel(77, 255, 0, 0), MakePixel(77, 0, 255, 0)},
      {240, 0, 0, MakePixel(255, 255, 0, 0), MakePixel(255, 0, 0, 255)},
      {-120, 0, 0, MakePixel(255, 255, 0, 0), MakePixel(255, 0, 0, 255)},
      {720, 0, 0, MakePixel(255, 0, 255, 0), MakePixel(255, 0, 255, 0)},
      {30, 0, 0, MakePixel(255, 255, 0, 0), MakePixel(255, 255, 128, 0)},
      {90, 0, 0, MakePixel(9, 50, 50, 50), MakePixel(9, 50, 50, 50)},
      {0, -1, 0, MakePixel(255, 200, 100, 50), MakePixel(255, 200, 200, 200)},
      {0, 0, -0.2f, MakePixel(1, 255, 0, 0), MakePixel(1, 204, 0, 0)},
      {0, 0, 5, MakePixel(255, 0, 0, 0), MakePixel(255, 255, 255, 255)},
  };
  // Hue is in degrees: 120 takes red to green, -120 equals 240, 720 is whole turns, and 30 takes
  // red to (255, 128, 0). Grey has no hue to turn. Saturation -1 leaves grey at the largest
  // channel, 200; value -0.2 scales 255 to 204; value 5 lifts black to white, so value is not a
  // plain factor on the channels. Alpha passes through unchanged.
  for (const Case& c : cases)
  {
    MemoryBitmap bm(1, 1);
    bm.Row(0)[0] = c.in;
    AlterHsv(&bm, c.h, c.s, c.v);
    EXPECT_EQ(bm.Row(0)[0], c.want) << c.h << " " << c.s << " " << c.v;
  }

  const std::vector<Pixel> random = RandomPixels(256, 3);
  MemoryBitmap bm(16, 16, 3);
  for (int i = 0; i < 256; ++i)
    bm.Row(i / 16)[i % 16] = random[i];
  // Zero shifts must give back every random pixel exactly.
  AlterHsv(&bm, 0, 0, 0);
  EXPECT_TRUE(PixelsAre(bm, [&](int x, int y) { return random[y * 16 + x]; }, "hsv_noop"));
}

// --- PNG decoding ---

namespace {

using Bytes = std::vector<unsigned char>;

// row(y) supplies row y's sample bytes, packed as the colour type and depth require.
pngtest::PngLayout MakeLayout(int w, int h, int colorType, int depth, std::function<Bytes(int y)> row)
{
  pngtest::PngLayout layout;
  layout.width = w;
  layout.height = h;
  layout.colorType = colorType;
  layout.bitDepth = depth;
  for (int y = 0; y < h; ++y)
    layout.rows.push_back(row(y));
  return layout;
}

// Overwrites the IHDR size of an encoded PNG, with a valid checksum, so only the size is wrong.
Bytes WithSize(Bytes png, png_uint_32 w, png_uint_32 h)
{
  for (int i = 0; i < 4; ++i)
  {
    // Width sits at bytes 16..19 and height at 20..23, big-endian, after the 8 signature bytes and
    // the IHDR length and type.
    png[16 + i] = (unsigned char)(w >> (24 - 8 * i));
    png[20 + i] = (unsigned char)(h >> (24 - 8 * i));
  }
  // The chunk CRC covers its type and data, 4 + 13 bytes from offset 12, and is stored right after
  // them at 29..32.
  const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
  for (int i = 0; i < 4; ++i)
    png[29 + i] = (unsigned char)(crc >> (24 - 8 * i));
  return png;
}

std::unique_ptr<MemoryBitmap> Decode(const Bytes& png) { return LoadPngFromMemory(png.data(), png.size()); }

} // namespace

TEST(RasterPng, DecodesEveryLayoutToStraightRgba)
{
  struct Case
  {
    const char* what;
    pngtest::PngLayout layout;
    std::function<Pixel(int x, int y)> want;
  };
  auto rgba = [](int x, int y) { return MakePixel(40 * y + x, 10 * x, 20 * y, 255 - x - y); };
  // Two-bit indices with the first pixel in the top bits, so 0x1B splits into 0, 1, 2, 3, and 0x40
  // starts with 1, the rest of that byte being padding.
  pngtest::PngLayout palette = MakeLayout(5, 2, PNG_COLOR_TYPE_PALETTE, 2, [](int y) {
    return Bytes{(unsigned char)(y == 0 ? 0x1B : 0xE4), 0x40}; // indices 0 1 2 3 1 / 3 2 1 0 1
  });
  palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
  palette.paletteAlpha = {0, 128}; // entries 2 and 3 stay opaque
  const int index[2][5] = {{0, 1, 2, 3, 1}, {3, 2, 1, 0, 1}};
  pngtest::PngLayout greyKey = MakeLayout(3, 1, PNG_COLOR_TYPE_GRAY, 8, [](int) { return Bytes{5, 6, 7}; });
  greyKey.hasTransparentColor = true;
  // Grey 6, the middle pixel, decodes as transparent.
  greyKey.transparentColor.gray = 6;
  pngtest::PngLayout interlaced = MakeLayout(7, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, [&](int y) {
    Bytes row;
    for (int x = 0; x < 7; ++x)
    {
      const Pixel p = rgba(x, y);
      row.insert(row.end(), {(unsigned char)PixelR(p), (unsigned char)PixelG(p), (unsigned char)PixelB(p),
                             (unsigned char)PixelA(p)});
    }
    return row;
  });
  // Adam7 interlacing must yield the same pixels as a plain image.
  interlaced.interlaced = true;

  // grey4: 4-bit samples scale by 17, so 0x0F gives 0 and 255, and 0x3A gives 51 and 170.
  // grey+alpha: the alpha-0 pixel keeps its colour, so nothing is premultiplied. rgb16 and rgba16
  // keep each sample's high byte: 0x12FF gives 0x12, not a rounded 0x13.
  const Case cases[] = {
      {"rgba8", pngtest::LayoutOf(CoordinateImage(6, 4)), [](int x, int y) { return MakePixel(255, x, y, 77); }},
      {"rgb8", MakeLayout(2, 2, PNG_COLOR_TYPE_RGB, 8, [](int y) { return Bytes{1, 2, 3, 4, 5, (unsigned char)y}; }),
       [](int x, int y) { return x ? MakePixel(255, 4, 5, y) : MakePixel(255, 1, 2, 3); }},
      {"grey4", MakeLayout(4, 1, PNG_COLOR_TYPE_GRAY, 4, [](int) { return Bytes{0x0F, 0x3A}; }),
       [](int x, int) {
         const int v[4] = {0, 255, 3 * 17, 10 * 17};
         return MakePixel(255, v[x], v[x], v[x]);
       }},
      {"grey+alpha", MakeLayout(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, [](int) { return Bytes{9, 200, 250, 0}; }),
       [](int x, int) { return x ? MakePixel(0, 250, 250, 250) : MakePixel(200, 9, 9, 9); }},
      {"palette+tRNS", palette,
       [&](int x, int y) {
         const int i = index[y][x];
         const png_color& c = palette.palette[i];
         return MakePixel(i < 2 ? palette.paletteAlpha[i] : 255, c.red, c.green, c.blue);
       }},
      {"grey key", greyKey, [](int x, int) { return MakePixel(x == 1 ? 0 : 255, 5 + x, 5 + x, 5 + x); }},
      {"rgb16", MakeLayout(1, 1, PNG_COLOR_TYPE_RGB, 16, [](int) { return Bytes{0x12, 0xFF, 0x80, 0x01, 0xFF, 0xFF}; }),
       [](int, int) { return MakePixel(255, 0x12, 0x80, 0xFF); }},
      {"rgba16", MakeLayout(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, [](int) { return Bytes{1, 2, 3, 4, 5, 6, 7, 8}; }),
       [](int, int) { return MakePixel(7, 1, 3, 5); }},
      {"interlaced", interlaced, rgba},
  };
  for (const Case& c : cases)
  {
    // Encoded by the test helper, then decoded by the loader under test.
    const Bytes png = pngtest::EncodePng(c.layout);
    ASSERT_FALSE(png.empty()) << c.what;
    const std::unique_ptr<MemoryBitmap> bm = Decode(png);
    ASSERT_TRUE(bm) << c.what;
    ASSERT_EQ(bm->Width(), c.layout.width) << c.what;
    ASSERT_EQ(bm->Height(), c.layout.height) << c.what;
    EXPECT_TRUE(PixelsAre(*bm, c.want, std::string("png_") + c.what)) << c.what;
  }
}

TEST(RasterPng, WrittenBitmapsLoadBackFromFile)
{
  SystemBitmap picture(13, 7);
  DrawCircle(&picture, 6, 3, 3, MakePixel(200, 255, 128, 0), 1.0f, kModeCopy, true);
  const std::string path = "raster_roundtrip.png";
  // The picture has antialiased edges at alpha 200, so partial alphas must survive the file.
  ASSERT_TRUE(pngtest::WriteBitmapPng(picture, path));
  const std::unique_ptr<MemoryBitmap> back = LoadPng(path.c_str());
  // Removed before the checks so that a failure leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(back);
  EXPECT_TRUE(PixelsAre(*back, [&](int x, int y) { return picture.Row(y)[x]; }, "png_roundtrip"));
}

TEST(RasterPng, DamagedOrOversizedFilesGiveNull)
{
  const Bytes good = pngtest::EncodePng(pngtest::LayoutOf(CoordinateImage(16, 16)));
  ASSERT_TRUE(Decode(good));

  std::vector<std::pair<std::string, Bytes>> bad;
  // Cuts: nothing, inside the 8-byte signature, signature only, inside IHDR, just after IHDR (8 +
  // 25 = 33), halfway, and all but the last byte.
  for (size_t cut : {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), good.size() / 2, good.size() - 1})
    bad.emplace_back("truncated to " + std::to_string(cut), Bytes(good.begin(), good.begin() + (long)cut));
  Bytes signature = good;
  signature[1] = 'Q';
  bad.emplace_back("bad signature", signature);
  Bytes body = good;
  // Flips bits in the middle of the data.
  body[body.size() / 2] ^= 0x55;
  bad.emplace_back("corrupt data", body);
  // Sizes are rewritten with valid checksums, so only the size check can refuse them; the last one
  // claims 17 rows where 16 are stored.
  bad.emplace_back("100000 x 100000", WithSize(good, 100000, 100000));
  bad.emplace_back("16385 wide", WithSize(good, 16385, 1));
  bad.emplace_back("16384 x 16384", WithSize(good, 16384, 16384));
  bad.emplace_back("zero wide", WithSize(good, 0, 16));
  bad.emplace_back("larger than its data", WithSize(good, 16, 17));
  for (const auto& b : bad)
    EXPECT_FALSE(Decode(b.second)) << b.first;

  EXPECT_FALSE(LoadPng("/nonexistent/raster.png"));
  // A null path and a null buffer both give null.
  EXPECT_FALSE(LoadPng(nullptr));
  EXPECT_FALSE(LoadPngFromMemory(nullptr, 10));
}
