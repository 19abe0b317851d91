/*
 * Implements the film-strip control. Each constructor keeps its own copy of the caller's IBitmap,
 * so the image description passed in may go away afterwards. FrameForValue maps entry 0's value
 * through FilmStripFrame, and Draw hands that frame to the editor. The mouse handlers set entry 0
 * directly and mark the control dirty with a push to the plug.
 */
#include "IBitmapControl.h"

#include "IGraphics.h"

#include <cmath>

namespace {
// A null image gives a default IBitmap: no pixel handle, zero size, one frame.
IBitmap CopyOf(const IBitmap* pBitmap)
{
  return pBitmap ? *pBitmap : IBitmap();
}
} // namespace

IBitmapControl::IBitmapControl(IPlugBase* pPlug, int x, int y, const ParamBinding& binding, IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
  : IControl(pPlug, IRECT(x, y, pBitmap), binding, IChannelBlend(blendMethod, 1.0f)), mBitmap(CopyOf(pBitmap))
{
}

IBitmapControl::IBitmapControl(IPlugBase* pPlug, int x, int y, IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
  : IControl(pPlug, IRECT(x, y, pBitmap), -1, IChannelBlend(blendMethod, 1.0f)), mBitmap(CopyOf(pBitmap))
{
}

int FilmStripFrame(const IBitmap& bitmap, double value)
{
  const int n = bitmap.FrameCount();
  if (n <= 1 || !std::isfinite(value)) return 1;
  // Wheels and computed positions leave values outside 0..1; clamping first keeps the conversion defined.
  const double v = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
  // Rounds to the nearest frame. With N = 5 and v = 0.6: int(4 * 0.6 + 0.5) = int(2.9) = 2, plus 1
  // gives frame 3.
  const int f = (int)((n - 1) * v + 0.5) + 1;
  return f < 1 ? 1 : (f > n ? n : f);
}

int IBitmapControl::FrameForValue() const
{
  return FilmStripFrame(mBitmap, mBinding.GetValue(0));
}

bool IBitmapControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->DrawBitmap(&mBitmap, &mRect, FrameForValue(), &mBlend);
}

void IBitmapControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  // A null modifier counts as neither button and turns the entry off.
  const bool on = pMod && (pMod->R || (pMod->L && pMod->C));
  mBinding.SetValue(0, on ? 1.0 : 0.0);
  SetDirty(true);
}

void IBitmapControl::OnMouseWheel(int, int, IMouseMod*, int d)
{
  if (d == 0) return;
  // Only the sign of d counts, so a wheel step of any size gives one of the two fixed values.
  mBinding.SetValue(0, d > 0 ? 2.0 / 3.0 : 1.0 / 3.0);
  SetDirty(true);
}
