/*
 * On a click, opens the primary address, and falls back to the backup address when the primary is
 * empty or the editor reports it could not be opened; both attempts use the same error message.
 */
#include "IURLControl.h"

#include "editor/IGraphics.h"
#include "plug/IPlugBase.h"

IURLControl::IURLControl(IPlugBase* pPlug, IRECT rect, const char* url, const char* backupURL,
                         const char* errorMessage)
  : IControl(pPlug, rect, -1), mURL(url ? url : ""), mBackupURL(backupURL ? backupURL : ""),
    mErrorMessage(errorMessage ? errorMessage : "")
{
}

bool IURLControl::Draw(IGraphics*)
{
  return true;
}

void IURLControl::OnMouseDown(int, int, IMouseMod*)
{
  IGraphics* pGraphics = mPlug ? mPlug->GetGUI() : nullptr;
  // Without an editor there is nothing to open the page with, so the click is dropped.
  if (!pGraphics) return;
  if (!mURL.empty() && pGraphics->OpenURL(mURL.c_str(), mErrorMessage.c_str(), nullptr, nullptr)) return;
  if (!mBackupURL.empty()) pGraphics->OpenURL(mBackupURL.c_str(), mErrorMessage.c_str(), nullptr, nullptr);
}
