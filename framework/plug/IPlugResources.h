// Where a plug's XML description and images live, and the parsed description itself. The factory makes one per
// plug instance; the plug owns it.
#pragma once

#include <string>

class IPlugXML;

class IPlugResources
{
public:
  // Size of the caller's buffer that GetResourcesLocation fills, terminating zero included.
  static constexpr int kPathSize = 1024;

  // A null folder or bundle reads as empty. With an XML file name the description at <location>/<xml> is loaded
  // here; an unreadable file still gives a document object (IPlugXML tells what it then answers).
  // Host thread (instance creation); may block on file reading.
  IPlugResources(const char* folder, const char* bundle, const char* xml);
  IPlugResources(const IPlugResources&) = delete;
  IPlugResources& operator=(const IPlugResources&) = delete;

  // Deletes the XML description. Host thread.
  virtual ~IPlugResources();

  // Writes the resources folder's absolute path into `out` (kPathSize bytes at least). With a folder and a bundle
  // it is <folder>/<bundle>/Contents/Resources; when either is empty the folder string is a bundle identifier,
  // looked up in BundleRegistry. An unknown identifier, or a path that would not fit, leaves `out` unchanged.
  // Any thread; an identifier look-up takes the registry's short lock.
  virtual void GetResourcesLocation(char* out) const;

  // The parsed description, or null when no XML file name was given. Any thread.
  virtual IPlugXML* GetXML() const;

  // The composition behind GetResourcesLocation, unbounded: false when there is no location (unknown identifier,
  // unreadable working directory for a relative folder).
  static bool ComposeLocation(const std::string& folder, const std::string& bundle, std::string& location);

  // Makes a module's bundle identifier name the resources folder of `folder` and `bundle`, so that a resources
  // object given only the identifier finds the same files. Call it while the module loads (a factory's
  // constructor); nothing happens without a folder and a bundle.
  static void RegisterBundleIdentifier(const char* identifier, const char* folder, const char* bundle);

protected:
  std::string mFolder;
  std::string mBundle;
  IPlugXML* mXML = nullptr;
};
