// The editor's value types: rectangle operations, frame rectangles, bounded font names, colour constants.
#include <gtest/gtest.h>

#include "editor/IBitmap.h"
#include "editor/IColor.h"
#include "editor/IRECT.h"
#include "editor/IText.h"

#include <cstring>
#include <string>

// Checks the editor's value types against expected results. It covers a table of rectangle pairs
// for intersection, clipping and union, and point containment and emptiness on a single rectangle.
// It also covers the frame rectangle cut from a frame-stacked image, the bounded font name of a
// text style, and the channel values of each colour constant. Each table row carries its own
// label, which is streamed into the failure messages so that a failed row names itself.
TEST(IRECTTest, OperationsTable)
{
  // A default rectangle is the empty one, and every pair without an intersection expects it as the
  // clip.
  const IRECT empty;
  struct Case
  {
    const char* what;
    IRECT a, b;
    bool intersects;
    IRECT clip, uni;
  } cases[] = {
      {"empty with a rectangle", empty, {10, 10, 20, 20}, false, empty, {10, 10, 20, 20}},
      {"two apart", {10, 10, 20, 20}, {30, 5, 40, 15}, false, empty, {10, 5, 40, 20}},
      {"touching on the right counts", {0, 0, 100, 50}, {100, 0, 150, 50}, true, {100, 0, 100, 50}, {0, 0, 150, 50}},
      {"touching on the left does not", {0, 0, 100, 50}, {-50, 0, 0, 50}, false, empty, {-50, 0, 100, 50}},
      {"disjoint", {0, 0, 100, 50}, {200, 0, 300, 50}, false, empty, {0, 0, 300, 50}},
      {"overlapping", {0, 0, 100, 50}, {50, 25, 150, 75}, true, {50, 25, 100, 50}, {0, 0, 150, 75}},
      {"no area, not empty", {5, 5, 5, 5}, {10, 10, 20, 20}, false, empty, {5, 5, 20, 20}},
  };
  // Touching edges are asymmetric: a rectangle starting at a's right edge intersects with a
  // zero-width clip such as {100, 0, 100, 50}, while one ending at a's left edge does not. Union
  // ignores the empty rectangle but not a zero-area one, so {5, 5, 5, 5} with {10, 10, 20, 20}
  // gives {5, 5, 20, 20}.
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects) << c.what;
    EXPECT_EQ(c.a.Clip(c.b), c.clip) << c.what;
    EXPECT_EQ(c.a.Union(c.b), c.uni) << c.what;
  }

  // Width is right minus left (30 - 10 = 20) and height is bottom minus top (50 - 20 = 30).
  // Containment includes the left and top edges and excludes the right and bottom ones, so (29,
  // 49) is inside and (30, 20) is not.
  const IRECT r(10, 20, 30, 50);
  EXPECT_EQ(r.W(), 20);
  EXPECT_EQ(r.H(), 30);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(29, 49));
  EXPECT_FALSE(r.Contains(30, 20));
  EXPECT_FALSE(r.Contains(10, 50));
  EXPECT_TRUE(empty.Empty());
  // A zero-area rectangle is not empty, yet it contains no point, not even its own corner.
  EXPECT_FALSE(IRECT(5, 5, 5, 5).Empty());
  EXPECT_FALSE(IRECT(5, 5, 5, 5).Contains(5, 5));
  EXPECT_FALSE(empty.Contains(0, 0));
}

TEST(IRECTTest, FrameRectangleOfAnImage)
{
  struct Case
  {
    int n;
    IBitmap::EStackDirection stacking;
    IRECT want;
  } cases[] = {
      {3, IBitmap::kStackVertical, {10, 20, 50, 120}},
      {4, IBitmap::kStackHorizontal, {10, 20, 20, 320}},
      {1, IBitmap::kStackVertical, {10, 20, 50, 320}},
      {0, IBitmap::kStackVertical, {10, 20, 50, 320}},   // below one frame: the whole image
      {-2, IBitmap::kStackHorizontal, {10, 20, 50, 320}},
  };
  for (const Case& c : cases)
  {
    // The image is 40 by 300. Three vertical frames are 300 / 3 = 100 high, giving {10, 20, 50,
    // 120}, and four horizontal frames are 40 / 4 = 10 wide, giving {10, 20, 20, 320}. Any count
    // of one or less yields the whole image.
    const IBitmap image(nullptr, 40, 300, c.n, c.stacking);
    EXPECT_EQ(IRECT(10, 20, &image), c.want) << c.n << " frames";
    // The copy has N assigned after construction, so the frame rectangle is checked from the
    // field's raw value and not only from what the constructor was given.
    IBitmap zeroed = image;
    zeroed.N = c.n; // a field set directly must not divide by zero either
    EXPECT_EQ(IRECT(10, 20, &zeroed), c.want) << c.n << " frames, set directly";
  }
}

TEST(ITextTest, FontNameIsBoundedAndDefaultsToArial)
{
  EXPECT_STREQ(IText().mFont, "Arial");
  EXPECT_STREQ(IText(12, nullptr, "Helvetica").mFont, "Helvetica");
  const std::string longName(40, 'x');
  // A 40-character name is cut to its first 31 characters and the given colour is taken as the
  // style's colour, while the previous line shows that a null colour pointer is accepted.
  const IText cut(12, &COLOR_RED, longName.c_str());
  EXPECT_EQ(std::strlen(cut.mFont), 31u);
  EXPECT_EQ(std::string(cut.mFont), longName.substr(0, 31));
  EXPECT_EQ(cut.mColor, COLOR_RED);
}

TEST(IColorTest, ConstantsTable)
{
  struct Case
  {
    IColor c;
    int a, r, g, b;
  } cases[] = {
      {COLOR_TRANSPARENT, 0, 0, 0, 0},   {COLOR_BLACK, 255, 0, 0, 0},     {COLOR_GRAY, 255, 127, 127, 127},
      {COLOR_WHITE, 255, 255, 255, 255}, {COLOR_RED, 255, 255, 0, 0},     {COLOR_GREEN, 255, 0, 255, 0},
      {COLOR_BLUE, 255, 0, 0, 255},      {COLOR_YELLOW, 255, 255, 255, 0}, {COLOR_ORANGE, 255, 255, 127, 0},
  };
  // Each constant is compared with a colour built in alpha, red, green, blue order; gray and
  // orange use 127 for their half channels.
  for (const Case& c : cases)
    EXPECT_EQ(c.c, IColor(c.a, c.r, c.g, c.b));
}
