// Areas that draw nothing: a toggle for entry 0, and a tooltip holder. Neither ever prompts.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/IControl.h"

class IInvisibleSwitchControl : public IControl
{
public:
  IInvisibleSwitchControl(IPlugBase* pPlug, IRECT rect, int paramIdx);

  bool Draw(IGraphics* pGraphics) override;
  // Entry 0 becomes 1 below 0.5, else 0. Editor thread.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
};

class ITooltipControl : public IControl
{
public:
  ITooltipControl(IPlugBase* pPlug, IRECT rect, int paramIdx);

  bool Draw(IGraphics* pGraphics) override;
};
