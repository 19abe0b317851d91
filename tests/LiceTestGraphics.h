// Test helpers for the raster back end: an off-screen editor without a window (decoding PNG files, counting
// decodes), image fixtures written as PNG files into a temporary folder, and a picture comparison that leaves
// the picture as a PNG file when it fails. Header-only.
#pragma once

#include "editor/IGraphicsLice.h"
#include "NoWindowLayer.h"
#include "PngLoader.h"
#include "PngWriter.h"
#include "RasterBitmap.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

class OffscreenGraphics : public NoWindowLayer<IGraphicsLice>
{
public:
  explicit OffscreenGraphics(int width, int height, IPlugBase* pPlug = nullptr) : NoWindowLayer<IGraphicsLice>(pPlug, width, height)
  {
  }

  std::atomic<int> mDecodes{0};

  // The drawing rectangle of a pass, without running one.
  void SetDrawRect(const IRECT& r) { mDrawRECT = r; }
  // A picture ready for direct drawing: every pixel `fill`, the whole picture the drawing rectangle.
  void Prepare(raster::Pixel fill)
  {
    PrepDraw();
    raster::Bitmap* pic = GetDrawBitmap();
    for (int y = 0; y < pic->Height(); ++y)
      for (int x = 0; x < pic->Width(); ++x) pic->Row(y)[x] = fill;
    SetDrawRect(IRECT(0, 0, Width(), Height()));
  }

  std::unique_ptr<raster::Bitmap> OSLoadBitmap(int, const char* name) override
  {
    ++mDecodes;
    return raster::LoadPng(name);
  }
  std::unique_ptr<raster::Bitmap> OSLoadIcon(int, int, const char*) override { return nullptr; }
  std::unique_ptr<raster::Bitmap> OSExtractIconFromApplication(int, int, const char*) override { return nullptr; }

  bool DrawScreen(IRECT*) override { return true; }
  bool DrawScreen(void*, IRECT*) override { return true; }
};

namespace lice_test {

using Painter = std::function<raster::Pixel(int x, int y)>;

inline raster::MemoryBitmap MakeImage(int w, int h, const Painter& paint)
{
  raster::MemoryBitmap bm(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bm.Row(y)[x] = paint(x, y);
  return bm;
}

// A pixel that names its own coordinates: red x, green y, blue `tag`, opaque.
inline raster::Pixel Coded(int x, int y, int tag = 7)
{
  return raster::MakePixel(255, x, y, tag);
}

// Writes the bitmap as a PNG fixture; answers its path.
inline std::string WriteFixture(const std::string& name, const raster::Bitmap& bm)
{
  const std::string path = TempFolder() + "/" + name;
  EXPECT_TRUE(pngtest::WriteBitmapPng(bm, path)) << path;
  return path;
}

// Any bytes, none included, as a fixture file.
inline std::string WriteFixtureBytes(const std::string& name, const std::vector<unsigned char>& bytes)
{
  const std::string path = TempFolder() + "/" + name;
  if (bytes.empty())
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(f && std::fclose(f) == 0) << path;
  }
  else
    EXPECT_TRUE(pngtest::WriteFile(path, bytes)) << path;
  return path;
}

// Every pixel of the picture against `expected`; on a mismatch the picture is left as <name>.png in the
// working folder and the first few differences are reported.
inline ::testing::AssertionResult PictureMatches(const raster::Bitmap& pic, const Painter& expected,
                                                 const std::string& name)
{
  int bad = 0;
  std::string report;
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x)
    {
      const raster::Pixel got = pic.Row(y)[x], want = expected(x, y);
      if (got == want)
        continue;
      if (++bad <= 5)
      {
        char line[96];
        snprintf(line, sizeof line, "\n  (%d, %d): got %08x, want %08x", x, y, (unsigned)got, (unsigned)want);
        report += line;
      }
    }
  if (bad == 0)
    return ::testing::AssertionSuccess();
  pngtest::WriteBitmapPng(pic, name + ".png");
  return ::testing::AssertionFailure() << bad << " pixels differ (picture written to " << name << ".png)"
                                       << report;
}

} // namespace lice_test
