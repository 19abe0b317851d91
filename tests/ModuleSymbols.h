// The dynamic symbols a shared library defines, as `nm -D --defined-only` lists them. Header-only.
#pragma once

#include "RunCommand.h"

#include <set>
#include <sstream>
#include <string>

// The names, or an empty set with *pAvailable false when nm could not be run.
inline std::set<std::string> DefinedDynamicSymbols(const std::string& path, bool* pAvailable)
{
  const std::string command = "nm -D --defined-only --format=posix '" + path + "' 2>/dev/null";
  std::string output;
  const int status = RunCommand(command, &output);
  std::set<std::string> symbols;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
  {
    std::istringstream words(line);
    std::string name;
    if (words >> name) symbols.insert(name);
  }
  *pAvailable = status == 0 || !symbols.empty();
  return symbols;
}
