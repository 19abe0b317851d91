// Fixture files go with the test process that made them, whether its test passed or failed.
#include <gtest/gtest.h>

#include "RunCommand.h"
#include "TempFolder.h"
#include "XmlFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(TempFolder, GoesWithTheProcessEvenWhenItsTestFails)
{
  constexpr char kChild[] = "ORVANNE_TEMP_FOLDER_CHILD";
  if (std::getenv(kChild))
  {
    // The child run: fixtures made the ways the tests make them, then a failure.
    WriteTempXml("left-behind.xml", "<e/>");
    fs::create_directories(fs::path(TempFolder()) / "a folder" / "inside");
    FAIL() << "failing on purpose";
  }
  // Both the process's temporary folder and GoogleTest's point at a folder of our own, so that whatever the child
  // leaves shows there. It lies in this process's folder, which goes when this process ends.
  const fs::path base = fs::path(TempFolder()) / "child";
  fs::create_directories(base);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string output;
  const int status = RunCommand(std::string(kChild) + "=1 TMPDIR='" + base.string() + "' TEST_TMPDIR='" +
                                  base.string() + "' '" + self +
                                  "' --gtest_filter=TempFolder.GoesWithTheProcessEvenWhenItsTestFails 2>&1",
                                &output);
  ASSERT_NE(status, -1);
  EXPECT_NE(status, 0) << output;
  EXPECT_NE(output.find("failing on purpose"), std::string::npos) << output;
  for (const auto& entry : fs::recursive_directory_iterator(base)) ADD_FAILURE() << "left: " << entry.path();
}
