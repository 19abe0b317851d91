// The suite's factory presets: one compiled-in table of every effect's presets, keyed by the effect's unique ID.
#pragma once

#include <cstdint>

struct FactoryPreset
{
  static constexpr int kMaxValues = 16;

  uint32_t mUniqueID;  // the effect's four-character ID; 0 ends the table
  const char* mName;
  int32_t mCount;      // values used: value i belongs to parameter i + 1
  double mValues[kMaxValues]; // normalised; 0 from mCount on
};

// Rows of the compressor, the equaliser, the gate and the reverb in that order, each effect with exactly one
// "Default", then the terminating row {0, null, 0}.
extern const FactoryPreset s_PresetList[];
