/*
 * Lists the effect's factory presets and applies the one the user picks. The constructor fills
 * three parallel vectors (names, value pointers into the preset table, value counts) from the
 * table rows whose ID matches the plug's unique ID. Entry 0 is always "Default". A click only sets
 * a flag. The next Draw opens the popup and hands the choice to LoadPreset. LoadPreset writes
 * parameters 1 onwards under the plug mutex and then tells the host.
 */
#include "PresetMenu.h"

#include "PresetList.h"
#include "editor/IGraphics.h"
#include "editor/PopupMenu.h"
#include "plug/IPlugBase.h"

#include <algorithm>
#include <cstring>
#include <memory>

PresetMenu::PresetMenu(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding) : IControl(pPlug, rect, binding)
{
  // Entry 0 is held for "Default" so it stays first whatever the table's order; its values are
  // filled in when the table's "Default" row turns up.
  mNames.push_back(WDL_String("Default"));
  mValues.push_back(nullptr);
  mValueCount.push_back(0);
  const uint32_t id = pPlug ? (uint32_t)pPlug->GetUniqueID() : 0;
  for (const FactoryPreset* row = s_PresetList; row->mUniqueID != 0; ++row)
  {
    if (row->mUniqueID != id) continue;
    // The clamp keeps a malformed count from reading past the row's kMaxValues values.
    const int count = std::clamp((int)row->mCount, 0, FactoryPreset::kMaxValues);
    if (strcmp(row->mName, "Default") == 0)
    {
      mValues[0] = row->mValues;
      mValueCount[0] = count;
      continue;
    }
    mNames.push_back(WDL_String(row->mName));
    mValues.push_back(row->mValues);
    mValueCount.push_back(count);
  }
  // An ID with no rows at all gives an empty menu rather than a "Default" that has nothing to
  // load.
  if (mNames.size() == 1 && !mValues[0])
  {
    mNames.clear();
    mValues.clear();
    mValueCount.clear();
  }
}

void PresetMenu::OnMouseDown(int, int, IMouseMod*)
{
  mShowMenu = true;
  SetDirty(true);
}

bool PresetMenu::Draw(IGraphics* pGraphics)
{
  if (!mShowMenu) return true;
  // Cleared first: anything that draws while the menu is open must not open a second one.
  mShowMenu = false;
  std::unique_ptr<PopupMenu> menu(pGraphics->CreatePopupMenu());
  if (!menu) return true;
  for (int k = 0; k < NEntries(); ++k)
  {
    WDL_String item(mNames[(size_t)k]);
    menu->AddMenuItem(item, k == mSelected);
  }
  const int choice = menu->Show(pGraphics->GetWindow());
  menu.reset();
  // Menu items count from 1, so item 1 loads entry 0; any answer outside 1 to NEntries loads
  // nothing.
  if (choice >= 1 && choice <= NEntries()) LoadPreset(choice - 1);
  return true;
}

void PresetMenu::LoadPreset(int k)
{
  if (k < 0 || k >= NEntries() || !mValues[(size_t)k] || !mPlug) return;
  mSelected = k;
  const double* values = mValues[(size_t)k];
  // Value i goes to parameter i + 1, so at most NParams() - 1 values fit; 16 values with 10
  // parameters apply 9.
  const int n = std::min(mValueCount[(size_t)k], mPlug->NParams() - 1);
  IGraphics* pGraphics = mPlug->GetGUI();
  {
    IPlugBase::IMutexLock lock(mPlug);
    for (int i = 0; i < n; ++i)
    {
      if (pGraphics) pGraphics->SetParameterFromPlug(i + 1, values[i], true);
      mPlug->ApplyParameterFromGUI(i + 1, values[i], "");
    }
  }
  // The host hears of each value after the mutex is left, as it does of a control's.
  for (int i = 0; i < n; ++i) mPlug->InformHostOfParamChange(i + 1, values[i]);
}
