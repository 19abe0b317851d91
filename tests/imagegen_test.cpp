// The image generator the build runs: the same descriptions give the same files byte for byte, and with no font
// for the labels it fails (so the build does) instead of writing images without them.
#include <gtest/gtest.h>

#include "RunCommand.h"
#include "TempFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{
const char* const kDescriptions[] = {ORVANNE_EFFECT_XMLS};

// Runs the generator into `folder` with the given environment prefix; answers its exit status and output.
int Generate(const fs::path& folder, const std::string& environment, std::string& output)
{
  fs::create_directories(folder);
  std::string command = environment + " '" + ORVANNE_IMAGEGEN + "' '" + folder.string() + "'";
  for (const char* xml : kDescriptions) command += std::string(" '") + xml + "'";
  return RunCommand(command + " 2>&1", &output);
}

std::string Contents(const fs::path& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

fs::path Scratch(const char* name)
{
  return fs::path(TempFolder()) / name;
}
} // namespace

TEST(ImageGenerator, DrawsTheSameFilesEveryTime)
{
  const fs::path a = Scratch("a"), b = Scratch("b");
  std::string output;
  ASSERT_EQ(Generate(a, "", output), 0) << output;
  ASSERT_EQ(Generate(b, "", output), 0) << output;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(a))
  {
    ++files;
    EXPECT_EQ(Contents(entry.path()), Contents(b / entry.path().filename())) << entry.path().filename();
  }
  // Nine shared strips and one background per description.
  EXPECT_EQ(files, 9 + (int)std::size(kDescriptions));
  fs::remove_all(a);
  fs::remove_all(b);
}

TEST(ImageGenerator, FailsWithoutAFontForItsLabels)
{
  const fs::path folder = Scratch("nofont");
  const fs::path config = folder / "fonts.conf";
  fs::create_directories(folder);
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  std::string output;
  EXPECT_NE(Generate(folder / "out", "FONTCONFIG_FILE='" + config.string() + "'", output), 0);
  EXPECT_NE(output.find("no font"), std::string::npos) << output;
  fs::remove_all(folder);
}
