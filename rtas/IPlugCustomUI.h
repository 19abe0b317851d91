// The editor adapter over the plug's own editor: the editor opens as a child window on the host's window and
// follows the host's idle and draw requests; clicks on the host's view are left to the editor's window.
#pragma once

#include "ITemplateCustomUI.h"

#include <mutex>

class IGraphics;
class IPlugRTAS;

class IPlugCustomUI : public ITemplateCustomUI
{
public:
  // The plug and its editor are the process's (either may be null). Main thread.
  explicit IPlugCustomUI(ITemplateProcess* pProcess);

  // Opening, closing, idle and draw come from the host's main thread, never under the plug mutex. They take
  // their turns under the editor's lock, as its window layer does (the rule at the top of IGraphics.h).

  // A null window or no editor attaches nothing and opens nothing; the bundle's resource file is current while
  // the editor opens. Pending host changes reach the controls before the first paint, and the plug hears of
  // the opening under its mutex. False, opening nothing, also when the host answered the end of a gesture the
  // close before the open ended with an open or close of its own, which stands.
  bool OpenInWindow(WindowRef window) override;
  bool CloseEditor() override;
  int ShowControlValue(int index, int value) override;
  // Pending host changes, the controls' idle, then the window layer's own pump. Nothing without an editor.
  void IdleEditor() override;
  // Pending host changes, then every control redrawn; the rectangle is not needed. Nothing without an editor.
  void DrawEditor(short left, short top, short right, short bottom) override;
  // Width and height are limited to 0..32767; all 0 without an editor.
  void GetEditorRect(short* left, short* top, short* right, short* bottom) override;
  int OnEditorClick(int x, int y) override;

  bool IsOpen() const { return mOpen; }
  WindowRef GetWindow() const { return mWindow; }

private:
  WindowRef mWindow = nullptr;
  short mTop = 0, mLeft = 0, mBottom = 0, mRight = 0;
  IPlugRTAS* mPlug;
  IGraphics* mGraphics;
  bool mOpen = false;
  unsigned long mWindowCalls = 0; // counts the host's opens and closes

  // Closes the editor, under the turn; the host may answer the end of a gesture it ends with an open or close.
  bool Close();
  // The editor's lock, held for one call (nothing to hold without an editor); for a call that closes or replaces
  // the view, taken as IGraphics::TakeTurnToReplaceView takes it.
  std::unique_lock<std::recursive_mutex> Turn(bool replacesView = false);
};

// A new adapter for the process; exceptions pass on. Main thread.
IPlugCustomUI* NewCustomUI(ITemplateProcess* pProcess);
