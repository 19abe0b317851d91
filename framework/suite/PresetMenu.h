// The factory-preset menu of an effect's editor: a click opens a menu of the effect's presets ("Default"
// first) at the next drawing pass, and a choice sets parameters 1 onwards from the preset table.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex and then tell the host, and the
// editor's prompts, menus and panels, which wait for the user.
#pragma once

#include "editor/IControl.h"

#include <vector>

class PresetMenu : public IControl
{
public:
  // Lists the table's rows for the plug's unique ID; none for an ID the table does not hold.
  PresetMenu(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding);

  // Asks for the menu at the next drawing pass. Editor thread.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  // Shows the menu when asked and applies the choice; draws nothing. Editor thread; blocks while the menu is
  // open, takes the plug mutex while a chosen preset is applied, and then waits for the host's answers.
  bool Draw(IGraphics* pGraphics) override;
  // Applies entry k: every value reaches the controls and the plug with the plug mutex held throughout, so the
  // audio thread sees all of the preset or none of it; then, the mutex left, the host is told of each value in
  // order. No gesture, no program change, parameter 0 untouched. An entry without values (or out of range) does
  // nothing. Editor thread; may block on the plug mutex, and in the host.
  void LoadPreset(int k);

  int NEntries() const { return (int)mNames.size(); }
  const char* GetEntryName(int k) const { return mNames[(size_t)k].Get(); }
  int GetSelected() const { return mSelected; }

private:
  bool mShowMenu = false;
  int mSelected = -1;
  std::vector<int> mValueCount;          // per entry, at most FactoryPreset::kMaxValues
  std::vector<WDL_String> mNames;
  std::vector<const double*> mValues;    // per entry; null for a "Default" the table lacks
};
