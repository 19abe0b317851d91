// Fixture files go with the test process that made them, whether its test passed or failed; those of a process
// killed by a signal go with the next test process.
#include <gtest/gtest.h>

#include "RunCommand.h"
#include "TempFolder.h"
#include "XmlFixture.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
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

TEST(TempFolder, AFolderLeftByAKilledProcessGoesWithTheNextProcessOnly)
{
  constexpr char kChild[] = "ORVANNE_TEMP_FOLDER_KILLED";
  if (const char* role = std::getenv(kChild))
  {
    WriteTempXml("left-behind.xml", "<e/>");
    if (std::string(role) == "killed") raise(SIGKILL); // as CTest ends a test that runs past its timeout
    return;
  }
  const fs::path base = fs::path(TempFolder()) / "killed";
  fs::create_directories(base);
  const auto child = [&](const char* role) {
    std::string output;
    RunCommand(std::string(kChild) + "=" + role + " TMPDIR='" + base.string() + "' '" +
                 fs::read_symlink("/proc/self/exe").string() +
                 "' --gtest_filter=TempFolder.AFolderLeftByAKilledProcessGoesWithTheNextProcessOnly 2>&1",
               &output);
    return output;
  };
  const auto folders = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(base)) names.insert(entry.path().filename().string());
    return names;
  };

  child("killed");
  const std::set<std::string> left = folders();
  ASSERT_EQ(left.size(), 1u) << "the killed process made no folder";
  // Beside it: the folder of a process that still runs (this one), a name not of the pattern that carries the
  // ended process's pid, a folder of that pid changed a moment ago (in a temporary folder shared across pid
  // namespaces it may be a live process's), and, where this test may give a folder away, one of another user.
  // None is the next process's to remove. All but the recent one were left alone for an hour.
  const std::string killed = *left.begin();
  const std::string pidPart = killed.substr(0, killed.size() - 6);
  const std::string live = "orvanne-test-" + std::to_string(getpid()) + "-AbC123";
  const std::string other = killed + "-kept";
  const std::string recent = pidPart + "Recent";
  const std::string others = pidPart + "Others";
  std::set<std::string> kept{live, other, recent};
  for (const std::string& name : {live, other, recent}) fs::create_directories(base / name);
  if (geteuid() == 0)
  {
    fs::create_directories(base / others);
    if (chown((base / others).c_str(), 65534, 65534) == 0) kept.insert(others);
  }
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const std::string& name : folders())
    if (name != recent) fs::last_write_time(base / name, anHourAgo);

  const std::string output = child("next");
  EXPECT_EQ(folders(), kept) << output;
}
