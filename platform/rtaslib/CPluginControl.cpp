/*
 * The value starts at the default, and a null names text is kept as empty.
 */
#include "CPluginControl.h"

CPluginControl::CPluginControl(uint32_t id, const char* names, int32_t defaultValue, bool automatable)
  : mID(id), mNames(names ? names : ""), mDefault(defaultValue), mAutomatable(automatable), mValue(defaultValue)
{
}

CPluginControl::~CPluginControl() {}
