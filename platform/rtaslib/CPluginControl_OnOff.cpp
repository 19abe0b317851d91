/*
 * Stores the default as kOn or kOff and keeps whether each text was given, since an empty given
 * text differs from none.
 */
#include "CPluginControl_OnOff.h"

CPluginControl_OnOff::CPluginControl_OnOff(uint32_t id, const char* names, bool defaultOn, bool automatable,
                                           const char* onText, const char* offText)
  : CPluginControl(id, names, defaultOn ? kOn : kOff, automatable), mHasOnText(onText != nullptr),
    mHasOffText(offText != nullptr), mOnText(onText ? onText : ""), mOffText(offText ? offText : "")
{
}
