/*
 * Implements a file button. A press opens the editor's file prompt and blocks until it closes,
 * then toggles entry 0. mState moves from idle to choosing to chosen, and IsDirty returns it to
 * idle. The chosen path is kept in mFile for the plug to read or set.
 */
#include "IFileSelectorControl.h"

#include "plug/IPlugBase.h"

IFileSelectorControl::IFileSelectorControl(IPlugBase* pPlug, IRECT rect, int paramIdx, IBitmap* pBitmap,
                                           IGraphics::EFileAction action, const char* dir, const char* extensions)
  : IControl(pPlug, rect, paramIdx), mBitmap(pBitmap ? *pBitmap : IBitmap()), mDirectory(dir),
    mExtensions(extensions), mAction(action)
{
}

bool IFileSelectorControl::Draw(IGraphics* pGraphics)
{
  // Outside the choosing state nothing is drawn, and the call reports success.
  if (mState != kChoosing) return true;
  return pGraphics->DrawBitmap(&mBitmap, &mRect, 1, nullptr);
}

void IFileSelectorControl::OnMouseDown(int, int, IMouseMod*)
{
  IGraphics* pGraphics = mPlug ? mPlug->GetGUI() : nullptr;
  if (!pGraphics) return;
  mState = kChoosing;
  SetDirty(false);
  pGraphics->PromptForFile(&mFile, WDL_String(""), mAction, mDirectory.Get(), mExtensions.Get());
  // Entry 0 flips between 0 and 1: a value of 0 becomes 1, and any value above 0 becomes 0.
  const double v = mBinding.GetValue(0) + 1.0;
  mBinding.SetValue(0, v > 1.0 ? 0.0 : v);
  mState = kChosen;
  SetDirty(true);
}

bool IFileSelectorControl::IsDirty()
{
  if (mDirty) return true;
  if (mState != kChosen) return false;
  // The chosen state reports dirty once, then falls back to idle so that the image is taken away
  // on the next redraw.
  mState = kIdle;
  return true;
}

void IFileSelectorControl::GetLastSelectedFileForPlug(WDL_String* pStr) const
{
  if (pStr) *pStr = mFile;
}

void IFileSelectorControl::SetLastSelectedFileFromPlug(const char* file)
{
  mFile.Set(file);
}
