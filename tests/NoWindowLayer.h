// Test stand-in for the window layer: every window, text and dialog operation of an editor answers
// nothing or failure, so a test editor only has to say how it draws. Header-only.
#pragma once

#include "editor/IGraphics.h"

template <class Base>
class NoWindowLayer : public Base
{
public:
  using Base::Base;
  using IGraphics::OpenWindow;

  bool DrawIText(IText*, const char*, IRECT*) override { return true; }
  int GetITextStringWidth(IText*, const char*) override { return 0; }
  void PromptUserInput(IControl*, IParam*) override {}
  void SetTooltip(IControl*, WDL_String&) override {}
  void HostPath(WDL_String*) override {}
  void PluginPath(WDL_String*) override {}
  bool PromptForFile(WDL_String*, const WDL_String&, IGraphics::EFileAction, const char*, const char*) override
  {
    return false;
  }
  void SaveFileAs(WDL_String*, const WDL_String&, IGraphics::EFileAction, const char*, const char*) override {}
  bool PromptForColor(IColor*, const char*) override { return false; }
  bool OpenURL(const char*, const char*, const char*, const char*) override { return false; }
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}
  void* GetWindow() override { return nullptr; }
  void HideMouseCursor() override {}
  void ShowMouseCursor() override {}
  PopupMenu* CreatePopupMenu() override { return nullptr; }
  int ShowMessageBox(const WDL_String&, const WDL_String&, const WDL_String&, unsigned) override { return 0; }
};
