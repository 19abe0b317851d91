// An editor adapter as the RTAS process sees it: it opens the editor on the host's window and closes it, gives
// the editor's size, and passes on the host's idle, draw and click requests. Main thread throughout.
#pragma once

#include "CarbonTypes.h"

class ITemplateProcess;

class ITemplateCustomUI
{
public:
  explicit ITemplateCustomUI(ITemplateProcess* pProcess) : mProcess(pProcess) {}
  ITemplateCustomUI(const ITemplateCustomUI&) = delete;
  ITemplateCustomUI& operator=(const ITemplateCustomUI&) = delete;
  // Closes nothing: the process closes an open editor before it deletes its adapter.
  virtual ~ITemplateCustomUI() {}

  // Nothing in the suite asks for this; it answers true.
  virtual bool Initialize() { return true; }
  // Shows the editor on the host's window; a window already open is closed first.
  virtual bool OpenInWindow(WindowRef window) = 0;
  // Removes the editor from the host's window once per opening; false when none is open.
  virtual bool CloseEditor() = 0;
  virtual int ShowControlValue(int index, int value) = 0;
  virtual void IdleEditor() = 0;
  virtual void DrawEditor(short left, short top, short right, short bottom) = 0;
  // (0, 0, editor width, editor height), also kept in the adapter.
  virtual void GetEditorRect(short* left, short* top, short* right, short* bottom) = 0;
  // Nothing in the suite asks for these: they do nothing.
  virtual void Activate() {}
  virtual void Deactivate() {}
  // Nothing in the suite asks for this: no control.
  virtual void FindControlAtPoint(int x, int y, int* index)
  {
    (void)x;
    (void)y;
    if (index) *index = 0;
  }
  virtual int OnEditorClick(int x, int y) = 0;

protected:
  ITemplateProcess* mProcess;
};
