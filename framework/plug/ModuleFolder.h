// Where this plug-in module lives on disk, and which folder the effects' factories hand to IPlugResources as the
// home of the suite's resource bundle.
#pragma once

#include <string>

class ModuleFolder
{
public:
  // Absolute folder of the shared object (or executable) that contains this code, found through the dynamic
  // loader; "" when the loader cannot tell. A relative load path is made absolute against the working directory
  // of the moment, so call it while the module loads (the factories do, from static initialisers).
  static std::string Get();

  // Absolute path of the module's own file, worked out once (with ResourceFolder()); "" when the loader cannot
  // tell. The text lives until the module is unloaded.
  static const char* ModuleFile();

  // The folder chosen when the suite was built (the ORVANNE_RESOURCE_FOLDER setting); "" when the build left it
  // to the module's own folder.
  static const char* BuildSetting();

  // The folder holding the resource bundle: the build setting when set, otherwise Get(). Worked out once per
  // module; the text lives until the module is unloaded.
  static const char* ResourceFolder();

  // `path` made absolute against the current working directory, as the loader and the file system read a relative
  // path; an absolute path comes back unchanged. "" when the working directory cannot be read.
  static std::string Absolute(const std::string& path);
};
