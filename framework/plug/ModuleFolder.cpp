#include "ModuleFolder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#ifndef ORVANNE_RESOURCE_FOLDER
#define ORVANNE_RESOURCE_FOLDER ""
#endif

namespace
{
// Any address inside this module serves dladdr; a function of this file cannot be interposed from outside.
void Anchor() {}

std::string WorkingDirectory()
{
  std::vector<char> buf(PATH_MAX);
  while (!getcwd(buf.data(), buf.size()))
  {
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

std::string ExecutablePath()
{
  std::vector<char> buf(PATH_MAX);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || (size_t)n >= buf.size()) return std::string();
  return std::string(buf.data(), (size_t)n);
}
} // namespace

namespace
{
std::string FindModuleFile()
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&Anchor), &info) || !info.dli_fname) return std::string();
  std::string path = info.dli_fname;
  // The loader names the main program by its argv[0], which may be a bare name found through PATH.
  if (path.find('/') == std::string::npos) path = ExecutablePath();
  return ModuleFolder::Absolute(path);
}
} // namespace

const char* ModuleFolder::ModuleFile()
{
  static const std::string file = FindModuleFile();
  return file.c_str();
}

std::string ModuleFolder::Get()
{
  std::string path = FindModuleFile();
  if (path.empty()) return path;
  std::string::size_type slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ModuleFolder::Absolute(const std::string& path)
{
  if (path.empty() || path[0] == '/') return path;
  std::string cwd = WorkingDirectory();
  if (cwd.empty()) return cwd;
  if (cwd.back() != '/') cwd += '/';
  return cwd + path;
}

const char* ModuleFolder::BuildSetting()
{
  return ORVANNE_RESOURCE_FOLDER;
}

const char* ModuleFolder::ResourceFolder()
{
  ModuleFile(); // while the module loads, before any working directory change
  static const std::string folder = *BuildSetting() ? std::string(BuildSetting()) : Get();
  return folder.c_str();
}
