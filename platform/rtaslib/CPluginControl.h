// One host control of a process: a four-character ID under which the control-state chunk keeps its value,
// the names the host shows, and a signed 32-bit value with its default. The process owns its controls.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class CPluginControl
{
public:
  CPluginControl(uint32_t id, const char* names, int32_t defaultValue, bool automatable);
  CPluginControl(const CPluginControl&) = delete;
  CPluginControl& operator=(const CPluginControl&) = delete;
  virtual ~CPluginControl();

  // Whether the value is a continuous control's int32 (the whole int32 range standing for min..max). Any thread.
  virtual bool IsContinuous() const { return false; }

  uint32_t GetID() const { return mID; }
  const char* GetNames() const { return mNames.c_str(); }
  bool IsAutomatable() const { return mAutomatable; }
  int32_t GetDefaultValue() const { return mDefault; }
  // Any thread; values arrive from automation while the audio thread reads them.
  int32_t GetValue() const { return mValue.load(std::memory_order_relaxed); }
  void SetValue(int32_t value) { mValue.store(value, std::memory_order_relaxed); }

private:
  uint32_t mID;
  std::string mNames;
  int32_t mDefault;
  bool mAutomatable;
  std::atomic<int32_t> mValue;
};
