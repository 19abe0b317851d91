#include "IPlugResources.h"

#include "BundleRegistry.h"
#include "IPlugXML.h"
#include "ModuleFolder.h"

#include <cstring>

IPlugResources::IPlugResources(const char* folder, const char* bundle, const char* xml)
  : mFolder(folder ? folder : "")
  , mBundle(bundle ? bundle : "")
{
  if (!xml) return;
  // A location that is not found leaves the zeroed buffer, so the path falls back to "/<xml>", which loads
  // nothing on an installed system; the effect then reports the missing resources.
  char location[kPathSize] = {};
  GetResourcesLocation(location);
  std::string path = std::string(location) + "/" + xml;
  mXML = new IPlugXML(path.c_str());
}

IPlugResources::~IPlugResources()
{
  delete mXML;
}

bool IPlugResources::ComposeLocation(const std::string& folder, const std::string& bundle, std::string& location)
{
  if (folder.empty() || bundle.empty()) return BundleRegistry::ResourcesDir(folder.c_str(), location);

  // One separator between the parts even when the folder ends in "/" ("/" alone included).
  std::string joined = folder;
  if (joined.back() == '/') joined.pop_back();
  joined += "/";
  joined += bundle;
  if (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  joined = ModuleFolder::Absolute(joined);
  if (joined.empty()) return false;
  location = joined + "/Contents/Resources";
  return true;
}

void IPlugResources::RegisterBundleIdentifier(const char* identifier, const char* folder, const char* bundle)
{
  std::string location;
  if (folder && *folder && bundle && *bundle && ComposeLocation(folder, bundle, location))
    BundleRegistry::Register(identifier, location.c_str());
}

void IPlugResources::GetResourcesLocation(char* out) const
{
  std::string location;
  if (!out || !ComposeLocation(mFolder, mBundle, location) || location.size() >= (size_t)kPathSize) return;
  memcpy(out, location.c_str(), location.size() + 1);
}

IPlugXML* IPlugResources::GetXML() const
{
  return mXML;
}
