// Controls that show one of several groups of other controls: by entry 0's value, or by buttons of their own.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/IControl.h"

#include <vector>

// The groups list controls the editor owns. Draws nothing and ignores the mouse. Editor thread only: host
// changes reach SetValueFromPlug through the editor's hand-over.
class IGroupControl : public IControl
{
public:
  IGroupControl(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding);

  // Appends the group hidden, then shows group 0.
  void AddGroup(const std::vector<IControl*>& group);
  int NGroups() const { return (int)mGroups.size(); }
  const std::vector<IControl*>& GetGroup(int i) const { return mGroups[(size_t)i]; }

  bool Draw(IGraphics* pGraphics) override;
  void OnMouseDblClick(int, int, IMouseMod*) override {}
  void OnMouseWheel(int, int, IMouseMod*, int) override {}
  void SetValueFromPlug(double value, int entry) override;
  void Hide(bool hide) override;

  // Out-of-range groups are ignored.
  virtual void ShowGroup(int i);
  virtual void HideGroup(int i);
  // The group entry 0's value selects: int((groups - 1) * v + 0.5), within 0 .. groups - 1 (0 without groups).
  virtual int GetSelection();

protected:
  void HideAllGroups();

  std::vector<std::vector<IControl*>> mGroups;
};

// One button rectangle per group; a click on button i shows group i only and sets entry 0 to i / (n - 1).
class IGroupControlSwitch : public IGroupControl
{
public:
  IGroupControlSwitch(IPlugBase* pPlug, IRECT rect, const std::vector<IRECT>& buttons, const ParamBinding& binding);

  void OnMouseDown(int x, int y, IMouseMod* pMod) override;

  const std::vector<IRECT>& GetButtons() const { return mButtonRects; }

private:
  int mSelection = 0;
  std::vector<IRECT> mButtonRects;
};
