// A VST 2 plug-in module loaded the way Linux hosts load one: dlopen with RTLD_NOW | RTLD_LOCAL, then the
// entry point VSTPluginMain, or main for older modules that export only that name.
#pragma once

#include "AEffect.h"

#include <string>

class PluginModule
{
public:
  explicit PluginModule(const std::string& path);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  bool IsLoaded() const { return mEntry != nullptr; }
  // Why loading failed; empty once loaded.
  const std::string& Error() const { return mError; }
  const std::string& Path() const { return mPath; }
  VstPluginMainProc EntryPoint() const { return mEntry; }
  // The name the entry point was found under ("VSTPluginMain" or "main").
  const std::string& EntryName() const { return mEntryName; }

private:
  bool BelongsToModule(void* symbol) const;

  std::string mPath;
  std::string mError;
  std::string mEntryName;
  void* mHandle = nullptr;
  VstPluginMainProc mEntry = nullptr;
};
