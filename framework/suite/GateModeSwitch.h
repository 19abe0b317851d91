// The gate's mode selector: a film strip (frame = mode + 1) with five fixed buttons along its lower edge.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "controls/ISwitchControl.h"

#include <vector>

class GateModeSwitch : public ISwitchControl
{
public:
  // The buttons lie at (L + 12 + 33i, T + 77) - (L + 42 + 33i, T + 93), i = 0..4.
  GateModeSwitch(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);

  // Button i sets entry 0 to i / 4; the value is pushed whether a button was hit or not. Editor thread.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseWheel(int, int, IMouseMod*, int) override {}

  const std::vector<IRECT>& GetModeRects() const { return mModeRects; }

private:
  std::vector<IRECT> mModeRects;
};
