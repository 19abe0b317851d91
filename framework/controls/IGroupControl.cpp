/*
 * Implements group switching. Each group is a list of controls that are hidden or shown together.
 * IGroupControl picks the visible group from entry 0 whenever the plug sets the value.
 * IGroupControlSwitch picks it from which button rectangle was clicked and writes the matching
 * value back.
 */
#include "IGroupControl.h"

#include <algorithm>
#include <cmath>

IGroupControl::IGroupControl(IPlugBase* pPlug, IRECT rect, const ParamBinding& binding)
  : IControl(pPlug, rect, binding)
{
}

void IGroupControl::AddGroup(const std::vector<IControl*>& group)
{
  mGroups.push_back(group);
  // Group 0 is shown again after every append, so it is the visible group until a value or click
  // selects another.
  HideGroup(NGroups() - 1);
  ShowGroup(0);
}

bool IGroupControl::Draw(IGraphics*)
{
  return true;
}

void IGroupControl::HideAllGroups()
{
  for (int i = 0; i < NGroups(); ++i) HideGroup(i);
}

void IGroupControl::SetValueFromPlug(double value, int entry)
{
  IControl::SetValueFromPlug(value, entry);
  // While this control is hidden, the value is stored but its groups stay hidden.
  if (mHidden) return;
  HideAllGroups();
  ShowGroup(GetSelection());
}

void IGroupControl::Hide(bool hide)
{
  if (hide)
    HideAllGroups();
  else
    ShowGroup(GetSelection());
  IControl::Hide(hide);
}

void IGroupControl::ShowGroup(int i)
{
  if (i < 0 || i >= NGroups()) return;
  for (IControl* c : mGroups[(size_t)i]) c->Hide(false);
}

void IGroupControl::HideGroup(int i)
{
  if (i < 0 || i >= NGroups()) return;
  for (IControl* c : mGroups[(size_t)i]) c->Hide(true);
}

int IGroupControl::GetSelection()
{
  const int n = NGroups();
  const double v = mBinding.GetValue(0);
  if (n <= 1 || !std::isfinite(v)) return 0;
  // With 3 groups, v = 0.74 gives 1.98 and selects group 1, while v = 0.75 gives 2.0 and selects
  // group 2.
  const double s = (n - 1) * std::clamp(v, 0.0, 1.0) + 0.5;
  return std::min((int)s, n - 1);
}

IGroupControlSwitch::IGroupControlSwitch(IPlugBase* pPlug, IRECT rect, const std::vector<IRECT>& buttons,
                                         const ParamBinding& binding)
  : IGroupControl(pPlug, rect, binding), mButtonRects(buttons)
{
}

void IGroupControlSwitch::OnMouseDown(int x, int y, IMouseMod*)
{
  const int nButtons = (int)mButtonRects.size();
  // Only indices covered by both a button and a group are handled; the rest keep their visibility.
  const int n = std::min(NGroups(), nButtons);
  for (int i = 0; i < n; ++i)
  {
    if (mButtonRects[(size_t)i].Contains(x, y))
    {
      mSelection = i;
      // Button i of n writes i / (n - 1). For example, button 1 of 3 writes 0.5, which
      // GetSelection maps back to group 1 when there are 3 groups.
      mBinding.SetValue(0, nButtons == 1 ? 0.0 : (double)i / (nButtons - 1));
    }
    else
      HideGroup(i);
  }
  ShowGroup(mSelection);
  SetDirty(true);
}
