// The command-line host's picture of an editor: it opens the test plug-in's editor with no display, idles once
// and writes what the first paint presented, with the time that took.
#include <gtest/gtest.h>

#include "PngLoader.h"
#include "RunCommand.h"
#include "TempFolder.h"
#include "testplug/TestPassThrough.h"

#include <cstdio>
#include <string>

namespace
{
TEST(Screenshot, WritesTheEditorsFirstPictureAndTheTimeItTook)
{
  const std::string out = TempFolder() + "/screenshot.png";
  std::string output;
  const int status = RunCommand(std::string("'") + ORVANNE_TESTHOST_CLI + "' screenshot '" + ORVANNE_TEST_PLUGIN + "' '" +
                           out + "'",
                         &output);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output.rfind("open to first present: ", 0), 0u) << output;
  EXPECT_NE(output.find(" ms"), std::string::npos) << output;

  std::unique_ptr<raster::MemoryBitmap> picture = raster::LoadPng(out.c_str());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 120);
  EXPECT_EQ(picture->Height(), 60);
  using Orvanne::TestPassThrough;
  EXPECT_EQ(picture->Row(5)[5], raster::MakePixel(255, 40, 90, 160)); // the background
  EXPECT_EQ(picture->Row(0)[5], raster::MakePixel(255, 220, 220, 200)); // its frame: no offset
  // The power switch, on by default: the second frame's colour below its dark top row.
  EXPECT_EQ(picture->Row(TestPassThrough::kSwitchY + 5)[TestPassThrough::kSwitchX + 5],
            raster::MakePixel(255, 30, 200, 60));
  EXPECT_EQ(picture->Row(TestPassThrough::kSwitchY)[TestPassThrough::kSwitchX], raster::MakePixel(255, 10, 10, 10));
  std::remove(out.c_str());
}

TEST(Screenshot, FailsWithAMessageForAModuleWithoutAnEditor)
{
  std::string output;
  const int status =
    RunCommand(std::string("'") + ORVANNE_TESTHOST_CLI + "' screenshot /nonexistent/module.so /tmp/x.png 2>&1", &output);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(output.empty());
}
} // namespace
