// The dynamic symbols a shared library defines, as `nm -D --defined-only` lists them. Header-only.
#pragma once

#include <cstdio>
#include <set>
#include <string>

// The names, or an empty set with *pAvailable false when nm could not be run.
inline std::set<std::string> DefinedDynamicSymbols(const std::string& path, bool* pAvailable)
{
  const std::string command = "nm -D --defined-only --format=posix '" + path + "' 2>/dev/null";
  std::set<std::string> symbols;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
  {
    *pAvailable = false;
    return symbols;
  }
  char line[1024];
  while (fgets(line, sizeof(line), pipe))
  {
    char name[1024];
    if (sscanf(line, "%1023s", name) == 1) symbols.insert(name);
  }
  const int status = pclose(pipe);
  *pAvailable = status == 0 || !symbols.empty();
  return symbols;
}
