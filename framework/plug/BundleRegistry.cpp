/*
 * Register and ResourcesDir share one identifier-to-directory map and one mutex, both reached only
 * through their accessor functions. Each call holds the mutex for its whole map access, so
 * registrations from loading modules and lookups from other threads never touch the map at once.
 */
#include "BundleRegistry.h"

#include <map>
#include <mutex>

namespace
{
// Function-local statics: modules register from their static initialisers, in no particular order.
std::map<std::string, std::string>& Table()
{
  static std::map<std::string, std::string> table;
  return table;
}

std::mutex& TableMutex()
{
  static std::mutex mutex;
  return mutex;
}
} // namespace

void BundleRegistry::Register(const char* identifier, const char* resourcesDir)
{
  if (!identifier || !*identifier || !resourcesDir || !*resourcesDir) return;
  std::lock_guard<std::mutex> lock(TableMutex());
  // operator[] inserts or overwrites, so a repeated identifier keeps the last directory
  // registered.
  Table()[identifier] = resourcesDir;
}

bool BundleRegistry::ResourcesDir(const char* identifier, std::string& dir)
{
  if (!identifier) return false;
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(identifier);
  if (it == Table().end()) return false;
  dir = it->second;
  return true;
}
