// An area that opens a web page when clicked, trying a backup address when the first cannot be opened.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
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
