// Test helper: one fresh folder under TMPDIR (or /tmp) for the fixture files a test process makes, removed with
// everything in it when the process ends, whether its tests passed or failed. CTest runs each test in a process
// of its own, so every test takes its fixtures with it and no run that ends normally leaves anything behind.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::string& TempFolder()
{
  struct Folder
  {
    std::string path = "."; // the working folder when no temporary folder can be made
    bool made = false;
    Folder()
    {
      const char* base = std::getenv("TMPDIR");
      std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvanne-test-XXXXXX";
      if (mkdtemp(&pattern[0]))
      {
        path = pattern;
        made = true;
      }
    }
    ~Folder()
    {
      std::error_code ignored;
      if (made) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}
