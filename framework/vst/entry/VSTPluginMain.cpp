// The one symbol a VST 2 plug-in module exports. Compiled into each plug-in with its effect's unique ID
// (ORVANNE_VST_UNIQUE_ID, four characters), so the modules differ only in this constant.
#include "vst/IPlugVST.h"

#ifndef ORVANNE_VST_UNIQUE_ID
#error "ORVANNE_VST_UNIQUE_ID names the effect this module creates"
#endif

static_assert(sizeof(ORVANNE_VST_UNIQUE_ID) == 5, "a unique ID has four characters");

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback hostCallback)
{
  constexpr const char* id = ORVANNE_VST_UNIQUE_ID;
  return VSTPluginMainForEffect(hostCallback, (uint32_t)FourCC(id[0], id[1], id[2], id[3]));
}
