// One program slot of a plug: its name and, once used, the parameter state it restores.
#pragma once

#include "ByteChunk.h"
#include "WDL_PtrList.h"

#include <cstdio>
#include <cstring>

struct IPreset
{
  static const int kNameSize = 256;

  bool mInitialized = false;
  char mName[kNameSize];
  ByteChunk mChunk;

  explicit IPreset(int idx) { snprintf(mName, sizeof(mName), "- %d -", idx); }

  // Copies at most kNameSize - 1 bytes; a null text counts as empty.
  void SetName(const char* name)
  {
    snprintf(mName, sizeof(mName), "%s", name ? name : "");
  }
};

// "user preset N", N one more than the slots whose name already holds "user preset". name holds
// IPreset::kNameSize bytes.
inline void MakeDefaultUserPresetName(const WDL_PtrList<IPreset>* pPresets, char* name)
{
  static const char* const kUserPresetName = "user preset";
  int n = 0;
  for (int i = 0; i < pPresets->GetSize(); ++i)
    if (strstr(pPresets->Get(i)->mName, kUserPresetName)) ++n;
  snprintf(name, IPreset::kNameSize, "%s %d", kUserPresetName, n + 1);
}
