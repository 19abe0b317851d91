// The process-wide image store: one decode per image however many threads load it, hue variants beside the
// plain images, failed loads that store nothing, names that tell colliding IDs apart, caller's frame geometry.
#include "editor/ImageStore.h"
#include "LiceTestGraphics.h"
#include "RasterDraw.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using lice_test::MakeImage;
using lice_test::WriteFixture;
using raster::MakePixel;
using raster::Pixel;

namespace {
const char* const kLoadError = "There was an error loading a resource, please re-install this software";
constexpr Pixel kRed = MakePixel(255, 255, 0, 0);

// Image IDs are process-wide; each test uses its own range.
int NextImageId()
{
  static int id = 5000;
  return id += 100;
}

std::string Solid(const std::string& name, Pixel colour, int w = 3, int h = 2)
{
  return WriteFixture(name, MakeImage(w, h, [&](int, int) { return colour; }));
}

Pixel TopLeft(const IBitmap& bm)
{
  return raster::GetPixel(bm.mData, 0, 0);
}

TEST(ImageStore, ConcurrentLoadsDecodeEachImageOnce)
{
  constexpr int kImages = 20, kThreads = 8, kLoads = 200;
  const int base = NextImageId();
  std::vector<std::string> paths;
  for (int i = 0; i < kImages; ++i)
    paths.push_back(Solid("stress" + std::to_string(i) + ".png", MakePixel(255, i * 10, 0, 0)));

  // One editor per thread, as when a host builds several instances at once.
  std::vector<std::unique_ptr<OffscreenGraphics>> editors;
  std::vector<std::vector<IBitmap>> seen(kThreads, std::vector<IBitmap>(kImages));
  for (int t = 0; t < kThreads; ++t) editors.push_back(std::make_unique<OffscreenGraphics>(8, 8));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      OffscreenGraphics& g = *editors[(size_t)t];
      for (int k = 0; k < kLoads; ++k)
      {
        // Each thread its own order through every image (strides prime to 20), all meeting on the same ones.
        static const int kStride[kThreads] = {1, 3, 7, 9, 11, 13, 17, 19};
        const int i = (k * kStride[t] + t) % kImages;
        IBitmap bm = g.LoadIBitmap(base + i, paths[(size_t)i].c_str(), 1 + k % 3);
        seen[(size_t)t][(size_t)i] = IBitmap(bm.mData, bm.W, bm.H);
        if (k % 10 == 0)
          g.HueRotateBitmap(&bm, 90.0f, 0.0f, 0.0f);
        IRECT r(0, 0, 1, 1);
        g.CropBitmap(&bm, &r);
      }
    });
  for (std::thread& th : threads) th.join();

  int decodes = 0;
  for (const auto& g : editors) decodes += g->mDecodes;
  EXPECT_EQ(decodes, kImages);
  for (int i = 0; i < kImages; ++i)
  {
    ASSERT_NE(seen[0][(size_t)i].mData, nullptr);
    EXPECT_EQ(TopLeft(seen[0][(size_t)i]), MakePixel(255, i * 10, 0, 0)) << "plain images never shifted";
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[(size_t)t][(size_t)i], seen[0][(size_t)i]);
  }
}

TEST(ImageStore, HueVariantsNeverReplaceThePlainImage)
{
  const int id = NextImageId();
  const std::string path = Solid("hue.png", kRed);
  OffscreenGraphics g(4, 4);

  // The description's way: an uncached load shifted right after, before any plain load of the same file.
  IBitmap green = g.LoadIBitmap(id, path.c_str(), 2, IBitmap::kStackVertical, false);
  g.HueRotateBitmap(&green, 120.0f, 0.0f, 0.0f);
  EXPECT_EQ(TopLeft(green), MakePixel(255, 0, 255, 0));
  EXPECT_EQ(green.N, 2) << "geometry stays";

  IBitmap plain = g.LoadIBitmap(id, path.c_str());
  EXPECT_EQ(TopLeft(plain), kRed);
  EXPECT_NE(plain.mData, green.mData);

  // The same shift of the same image is made once; shifting a variant again shifts the plain image once.
  IBitmap again = g.LoadIBitmap(id, path.c_str());
  g.HueRotateBitmap(&again, 120.0f, 0.0f, 0.0f);
  EXPECT_EQ(again.mData, green.mData);
  IBitmap twice = g.LoadIBitmap(id, path.c_str());
  g.HueRotateBitmap(&twice, 60.0f, 0.0f, 0.0f);
  EXPECT_EQ(TopLeft(twice), MakePixel(255, 255, 255, 0));
  g.HueRotateBitmap(&twice, 60.0f, 0.0f, 0.0f);
  EXPECT_EQ(twice.mData, green.mData);
  IBitmap none = g.LoadIBitmap(id, path.c_str());
  g.HueRotateBitmap(&none, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(none.mData, plain.mData);
  EXPECT_EQ(TopLeft(g.LoadIBitmap(id, path.c_str())), kRed);

  // A bitmap the store does not hold is the caller's own: shifted in place.
  raster::MemoryBitmap own = MakeImage(1, 1, [](int, int) { return kRed; });
  IBitmap ownBm(&own, 1, 1);
  g.HueRotateBitmap(&ownBm, 240.0f, 0.0f, 0.0f);
  EXPECT_EQ(ownBm.mData, &own);
  EXPECT_EQ(own.Row(0)[0], MakePixel(255, 0, 0, 255));
}

TEST(ImageStore, FailedLoadsThrowStoreNothingAndAreTriedAgain)
{
  const int id = NextImageId();
  const raster::MemoryBitmap image = MakeImage(4, 4, [](int x, int y) { return MakePixel(255, x, y, 1); });
  const std::vector<unsigned char> good = pngtest::EncodePng(pngtest::LayoutOf(image));
  ASSERT_FALSE(good.empty());
  std::vector<unsigned char> corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0x5A; // damages the compressed data or its checksum
  const struct
  {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
    {"truncated", std::vector<unsigned char>(good.begin(), good.begin() + (long)good.size() / 2)},
    {"corrupt", corrupt},
    {"not a PNG", std::vector<unsigned char>{'G', 'I', 'F', '8', '9', 'a', 0, 0}},
    {"empty", {}},
  };
  OffscreenGraphics g(4, 4);
  int k = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string path = lice_test::WriteFixtureBytes("bad" + std::to_string(k++) + ".png", c.bytes);
    EXPECT_EQ(raster::LoadPng(path.c_str()), nullptr);
    try
    {
      g.LoadIBitmap(id, path.c_str());
      ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
      EXPECT_STREQ(e.what(), kLoadError);
    }
    // Repaired on disk: the next load decodes again and succeeds, and is then cached.
    lice_test::WriteFixtureBytes("bad" + std::to_string(k - 1) + ".png", good);
    const int before = g.mDecodes;
    IBitmap bm = g.LoadIBitmap(id, path.c_str());
    EXPECT_EQ(g.mDecodes, before + 1);
    EXPECT_EQ(raster::GetPixel(bm.mData, 3, 2), MakePixel(255, 3, 2, 1));
    EXPECT_EQ(g.LoadIBitmap(id, path.c_str()).mData, bm.mData);
    EXPECT_EQ(g.mDecodes, before + 1);
  }
  EXPECT_THROW(g.LoadIBitmap(id, (TempFolder() + "/missing.png").c_str()), std::runtime_error);
  EXPECT_EQ(ImageStore::Instance().Load(id, "x", 1, IBitmap::kStackVertical, true, nullptr).mData, nullptr);
}

TEST(ImageStore, FileNamesTellCollidingIdsApart)
{
  const int id = NextImageId();
  const std::string a = Solid("collide_a.png", kRed), b = Solid("collide_b.png", MakePixel(255, 0, 0, 255));
  OffscreenGraphics g(4, 4);
  IBitmap first = g.LoadIBitmap(id, a.c_str());
  IBitmap second = g.LoadIBitmap(id, b.c_str());
  EXPECT_NE(first.mData, second.mData);
  EXPECT_EQ(TopLeft(first), kRed);
  EXPECT_EQ(TopLeft(second), MakePixel(255, 0, 0, 255));
  EXPECT_EQ(g.LoadIBitmap(id, a.c_str()).mData, first.mData);
  EXPECT_EQ(g.LoadIBitmap(id, b.c_str()).mData, second.mData);
  EXPECT_EQ(g.mDecodes, 2);
}

TEST(ImageStore, CachedCopiesCarryTheCallersFrameGeometry)
{
  const int id = NextImageId();
  const std::string path = Solid("geometry.png", kRed, 12, 6);
  OffscreenGraphics g(4, 4);
  const IBitmap four = g.LoadIBitmap(id, path.c_str(), 4, IBitmap::kStackHorizontal);
  const IBitmap two = g.LoadIBitmap(id, path.c_str(), 2, IBitmap::kStackVertical);
  const IBitmap zero = g.LoadIBitmap(id, path.c_str(), 0);
  EXPECT_EQ(four.mData, two.mData);
  EXPECT_EQ(g.mDecodes, 1);
  EXPECT_EQ(IRECT(0, 0, &four), IRECT(0, 0, 3, 6));
  EXPECT_EQ(IRECT(0, 0, &two), IRECT(0, 0, 12, 3));
  EXPECT_EQ(zero.N, 1) << "a frame count below 1 counts as 1";
  EXPECT_EQ(IRECT(0, 0, &zero), IRECT(0, 0, 12, 6));

  // Crops keep the source's geometry too, whichever caller made them first.
  IRECT r(0, 0, 6, 6);
  IBitmap fourCrop = four, twoCrop = two;
  EXPECT_EQ(g.CropBitmap(&fourCrop, &r).N, 4);
  EXPECT_EQ(g.CropBitmap(&twoCrop, &r).N, 2);
  EXPECT_EQ(g.CropBitmap(&twoCrop, &r).mStackDirection, IBitmap::kStackVertical);
}

TEST(ImageStore, ReleasedImagesAreForgottenAndLoadedAgain)
{
  const int id = NextImageId();
  const std::string path = Solid("release.png", kRed);
  OffscreenGraphics g(4, 4);
  IBitmap bm = g.LoadIBitmap(id, path.c_str());
  IRECT r(0, 0, 1, 1);
  IBitmap crop = g.CropBitmap(&bm, &r);
  g.RetainBitmap(&bm); // a second hold: one release keeps it
  g.ReleaseBitmap(&bm);
  EXPECT_TRUE(ImageStore::Instance().ExistsInStorage(bm.mData));
  EXPECT_EQ(g.LoadIBitmap(id, path.c_str()).mData, bm.mData);
  g.ReleaseBitmap(&bm);
  EXPECT_FALSE(ImageStore::Instance().ExistsInStorage(bm.mData));
  EXPECT_TRUE(ImageStore::Instance().ExistsInStorage(crop.mData)) << "a crop is a copy of its own";
  IBitmap reloaded = g.LoadIBitmap(id, path.c_str());
  EXPECT_EQ(g.mDecodes, 2);
  EXPECT_EQ(TopLeft(reloaded), kRed);
  g.ReleaseBitmap(&bm); // no longer held: nothing
  IBitmap none;
  g.ReleaseBitmap(&none);
}

} // namespace
