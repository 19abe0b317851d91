#include "IBitmapControl.h"

#include "IGraphics.h"

namespace {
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

int IBitmapControl::FrameForValue() const
{
  const int n = mBitmap.FrameCount();
  if (n <= 1) return 1;
  // The wheel of the base class may leave the value outside 0..1; clamping first keeps the conversion defined.
  double v = mBinding.GetValue(0);
  v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
  const int f = (int)((n - 1) * v + 0.5) + 1;
  return f < 1 ? 1 : (f > n ? n : f);
}

bool IBitmapControl::Draw(IGraphics* pGraphics)
{
  return pGraphics->DrawBitmap(&mBitmap, &mRect, FrameForValue(), &mBlend);
}

void IBitmapControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  const bool on = pMod && (pMod->R || (pMod->L && pMod->C));
  mBinding.SetValue(0, on ? 1.0 : 0.0);
  SetDirty(true);
}

void IBitmapControl::OnMouseWheel(int, int, IMouseMod*, int d)
{
  if (d == 0) return;
  mBinding.SetValue(0, d > 0 ? 2.0 / 3.0 : 1.0 / 3.0);
  SetDirty(true);
}
