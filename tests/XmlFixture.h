// Test helper: writes an XML description into the test's temporary folder, for cases too small to keep as files.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

inline std::string WriteTempXml(const std::string& name, const std::string& text)
{
  // ctest runs test processes side by side in one temporary folder: keep each process's files apart.
  const std::string path = testing::TempDir() + "/orvanne-" + std::to_string(getpid()) + "-" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

inline std::string TestDataPath(const char* name)
{
  return std::string(ORVANNE_TEST_DATA) + "/" + name;
}
