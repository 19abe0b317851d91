/*
 * Opens the module with dlopen and looks up VSTPluginMain, then main, keeping the first symbol
 * that dladdr places in this module itself. The handle stays open until destruction. A failed step
 * leaves a reason in mError and mEntry null, so IsLoaded answers false.
 */
#include "PluginModule.h"

#include <dlfcn.h>
#include <link.h>

PluginModule::PluginModule(const std::string& path) : mPath(path)
{
  mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mHandle)
  {
    const char* why = dlerror();
    mError = why ? why : "dlopen failed";
    return;
  }
  for (const char* name : {"VSTPluginMain", "main"})
  {
    dlerror();
    void* symbol = dlsym(mHandle, name);
    // A module without its own `main` must not hand us one of its dependencies' symbols.
    if (symbol && BelongsToModule(symbol))
    {
      mEntry = reinterpret_cast<VstPluginMainProc>(symbol);
      mEntryName = name;
      return;
    }
  }
  mError = "no VSTPluginMain or main in " + path;
}

PluginModule::~PluginModule()
{
  if (mHandle) dlclose(mHandle);
}

bool PluginModule::BelongsToModule(void* symbol) const
{
  link_map* map = nullptr;
  Dl_info info{};
  if (dlinfo(mHandle, RTLD_DI_LINKMAP, &map) != 0 || !map) return false;
  if (!dladdr(symbol, &info)) return false;
  // A symbol belongs when the object dladdr finds for it has this module's load base or the same
  // file name.
  return reinterpret_cast<ElfW(Addr)>(info.dli_fbase) == map->l_addr ||
         (info.dli_fname && map->l_name && std::string(info.dli_fname) == map->l_name);
}
