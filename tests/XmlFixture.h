// Test helper: writes an XML description into the test's temporary folder, for cases too small to keep as files.
#pragma once

#include "TempFolder.h"

#include <fstream>
#include <string>

inline std::string WriteTempXml(const std::string& name, const std::string& text)
{
  const std::string path = TempFolder() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

inline std::string TestDataPath(const char* name)
{
  return std::string(ORVANNE_TEST_DATA) + "/" + name;
}
