// Test helper: one fresh folder under TMPDIR (or /tmp) for the fixture files a test process makes, removed with
// everything in it when the process ends, whether its tests passed or failed. CTest runs each test in a process
// of its own, so every test takes its fixtures with it and no run that ends normally leaves anything behind.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace temp_folder {

// The folders' names: the prefix, the pid of the process that made the folder, and mkdtemp's six characters.
constexpr char kPrefix[] = "orvanne-test-";

// The maker's pid in a folder name of ours, or 0 when the name is not one.
inline pid_t MakerOf(const std::string& name)
{
  const size_t prefix = sizeof kPrefix - 1;
  if (name.compare(0, prefix, kPrefix) != 0) return 0;
  size_t end = prefix;
  long pid = 0;
  while (end < name.size() && end < prefix + 9 && name[end] >= '0' && name[end] <= '9')
    pid = pid * 10 + (name[end++] - '0');
  if (end == prefix || name[prefix] == '0' || end + 7 != name.size() || name[end] != '-') return 0;
  return (pid_t)pid;
}

// How long a folder must have been left alone before it may be another process's leftover: a temporary folder
// shared across pid namespaces shows a live process elsewhere as gone, but no test runs this long untouched.
constexpr time_t kLeftAloneSeconds = 10 * 60;

// A process killed by a signal (CTest's timeout kills) never removes its folder: the next test process to make
// one removes, under the same base, the folders of this user whose maker no longer exists and which nobody has
// changed for kLeftAloneSeconds. A folder whose pid a new process has taken stays until that process too is
// gone; one of a live process is never touched.
inline void RemoveFoldersOfEndedProcesses(const std::string& base)
{
  std::vector<std::filesystem::path> ended;
  std::error_code error;
  const time_t now = time(nullptr);
  for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error))
  {
    const pid_t pid = MakerOf(it->path().filename().string());
    struct stat st;
    if (pid > 0 && pid != getpid() && lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == geteuid() && now - st.st_mtime >= kLeftAloneSeconds && kill(pid, 0) == -1 && errno == ESRCH)
      ended.push_back(it->path());
  }
  for (const auto& path : ended) std::filesystem::remove_all(path, error);
}

} // namespace temp_folder

inline const std::string& TempFolder()
{
  struct Folder
  {
    std::string path = "."; // the working folder when no temporary folder can be made
    bool made = false;
    Folder()
    {
      const char* env = std::getenv("TMPDIR");
      const std::string base = env && *env ? env : "/tmp";
      temp_folder::RemoveFoldersOfEndedProcesses(base);
      std::string pattern = base + "/" + temp_folder::kPrefix + std::to_string(getpid()) + "-XXXXXX";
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
