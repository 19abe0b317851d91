// A two-state host control (the master bypass among others): off is 0, on is 1, so "on" is any value above 0.
#pragma once

#include "CPluginControl.h"

#include <string>

class CPluginControl_OnOff : public CPluginControl
{
public:
  static constexpr int32_t kOff = 0;
  static constexpr int32_t kOn = 1;

  // Null on and off texts leave the host's own.
  CPluginControl_OnOff(uint32_t id, const char* names, bool defaultOn, bool automatable, const char* onText,
                       const char* offText);

  bool HasOnText() const { return mHasOnText; }
  bool HasOffText() const { return mHasOffText; }
  const char* GetOnText() const { return mOnText.c_str(); }
  const char* GetOffText() const { return mOffText.c_str(); }

private:
  bool mHasOnText, mHasOffText;
  std::string mOnText, mOffText;
};
