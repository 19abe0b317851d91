// An area that opens a web page when clicked, trying a backup address when the first cannot be opened.
#pragma once

#include "editor/IControl.h"

#include <string>

class IURLControl : public IControl
{
public:
  // Null texts are empty. Texts are kept whole: an address cut short would open the wrong page.
  IURLControl(IPlugBase* pPlug, IRECT rect, const char* url, const char* backupURL = nullptr,
              const char* errorMessage = nullptr);

  // Draws nothing.
  bool Draw(IGraphics* pGraphics) override;
  // Editor thread; blocks while the editor opens the page.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;

  std::string mURL, mBackupURL, mErrorMessage;
};
