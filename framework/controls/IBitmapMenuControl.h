// A film-strip image whose click opens the editor's menu (or text field) for its parameter.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/IBitmapControl.h"

class IBitmapMenuControl : public IBitmapControl
{
public:
  IBitmapMenuControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                     IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);

  // A left or right press prompts; the prompt blocks until the user answers. Editor thread.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
};

// A single-frame image uncovered from the bottom up as entry 0 goes from 0 to 1 (a bar meter).
class IMaskedVerticalBitmapControl : public IBitmapControl
{
public:
  IMaskedVerticalBitmapControl(IPlugBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);

  // Only the first frame is used, whatever the strip holds. Editor thread.
  bool Draw(IGraphics* pGraphics) override;
};
