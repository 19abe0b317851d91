// A control that shows one frame of a film-strip image chosen by its value; the editor's background is one.
#pragma once

#include "IBitmap.h"
#include "IControl.h"

// The 1-based frame of a film strip for a normalised value: int((N - 1) * v + 0.5) + 1, limited to 1..N; a value
// that is not finite gives frame 1. Every film-strip control draws through it, so no frame handed to the
// editor ever lies outside the strip.
int FilmStripFrame(const IBitmap& bitmap, double value);

class IBitmapControl : public IControl
{
public:
  // One frame of the image at (x, y). The image handle is shared, not owned.
  IBitmapControl(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);
  // Bound to no parameter.
  IBitmapControl(IPlugBase* pPlug, int x, int y, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);

  // Editor thread.
  bool Draw(IGraphics* pGraphics) override;
  // Entry 0 becomes 1 for a right press or a left press with control, else 0.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  // Entry 0 becomes 2/3 for a step up and 1/3 for a step down.
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d) override;

  // 1-based frame for entry 0's value: 1 .. N.
  int FrameForValue() const;

  IBitmap mBitmap;
};
