// A button that asks for a file to open or save; entry 0 toggles after each prompt, chosen or cancelled.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/IControl.h"
#include "editor/IGraphics.h"

class IFileSelectorControl : public IControl
{
public:
  IFileSelectorControl(IPlugBase* pPlug, IRECT rect, int paramIdx, IBitmap* pBitmap,
                       IGraphics::EFileAction action, const char* dir = "", const char* extensions = "");

  // Draws its image only while the prompt is open. Editor thread.
  bool Draw(IGraphics* pGraphics) override;
  // Editor thread; blocks until the file panel closes.
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  // Also dirty once after a prompt closed, so that the image is taken away.
  bool IsDirty() override;

  void GetLastSelectedFileForPlug(WDL_String* pStr) const;
  void SetLastSelectedFileFromPlug(const char* file);

  enum EState
  {
    kIdle = 0,
    kChoosing = 1,
    kChosen = 2
  };
  int GetState() const { return mState; }

private:
  IBitmap mBitmap;
  WDL_String mDirectory, mFile, mExtensions;
  IGraphics::EFileAction mAction;
  int mState = kIdle;
};
