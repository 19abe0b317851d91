// Process-wide table from a bundle identifier to that bundle's resources directory: how a resources object whose
// folder string is a bundle identifier finds its files. Each module registers its own identifier when it loads.
#pragma once

#include <string>

class BundleRegistry
{
public:
  // Stores (or replaces) the resources directory of `identifier`. Null or empty arguments are ignored.
  // Any thread; takes a short lock.
  static void Register(const char* identifier, const char* resourcesDir);

  // Writes the resources directory of `identifier` into `dir` and answers true; answers false and leaves `dir`
  // alone for an identifier nobody registered. Any thread; takes a short lock.
  static bool ResourcesDir(const char* identifier, std::string& dir);
};
