// The popup menu the window layer hands out: items numbered from 1 in the order they are added, each with its
// check mark, run as one modal choice of the editor's platform view.
#pragma once

#include "PopupMenu.h"
#include "IPlatformView.h"

#include <vector>

class ViewPopupMenu : public PopupMenu
{
public:
  void AddMenuItem(WDL_String& text, bool check) override;
  // `view` is the editor's window (IGraphics::GetWindow); null answers 0. Empty afterwards, whatever the answer.
  int Show(void* view) override;
  void ClearMenu() override { mItems.clear(); }

  const std::vector<window::MenuItem>& Items() const { return mItems; }

private:
  std::vector<window::MenuItem> mItems;
};
