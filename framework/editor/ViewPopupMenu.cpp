/*
 * Keeps its items locally and hands them to the platform view; any answer outside 0 to the item
 * count becomes 0, meaning dismissed.
 */
#include "ViewPopupMenu.h"

void ViewPopupMenu::AddMenuItem(WDL_String& text, bool check)
{
  mItems.push_back(window::MenuItem{text.Get(), check});
}

int ViewPopupMenu::Show(void* view)
{
  int chosen = view ? static_cast<window::IPlatformView*>(view)->ShowMenu(mItems) : 0;
  if (chosen < 0 || chosen > (int)mItems.size()) chosen = 0;
  ClearMenu();
  return chosen;
}
