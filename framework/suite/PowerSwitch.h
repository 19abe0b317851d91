// Every effect's power switch: a film strip with chosen on and off frames, stepping through the frames between
// them while pressed, and toggling its parameter on every release.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "controls/ISwitchControl.h"

class PowerSwitch : public ISwitchControl
{
public:
  // Frames are 1-based; the binding's entry 0 names the parameter.
  PowerSwitch(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pBitmap, int stackOn,
              int stackOff, IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);

  // Editor thread; none blocks except the pushes to the plug.
  void OnMouseDblClick(int, int, IMouseMod*) override {}
  bool Draw(IGraphics* pGraphics) override;
  void SetValueFromPlug(double value, int entry) override;
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  // Entry 0 becomes 1 when it was 0.5 or below, else 0: every click switches, whatever a wheel left there.
  void OnMouseUp(int x, int y) override;

  int GetFrame() const { return mFrame; }

private:
  void NextFrame();

  IBitmap mSwitchBitmap;
  int mFrame;
  int mStackOn, mStackOff;
};
