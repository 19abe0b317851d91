// A modal menu of text items that a control fills, shows over the editor's view and reads the choice from.
#pragma once

#include "WDL_String.h"

class PopupMenu
{
public:
  // Editor thread; never blocks.
  virtual ~PopupMenu() {}

  // Adds one item at the end, with a check mark when `check` is set. Editor thread; never blocks.
  virtual void AddMenuItem(WDL_String& text, bool check) = 0;

  // Shows the menu over `view` (what IGraphics::GetWindow answers) and waits for the user's choice: the 1-based
  // position of the item chosen, or 0 when the menu was dismissed. The items are gone afterwards. Editor thread;
  // blocks until the menu closes (never on a mouse release that already happened).
  virtual int Show(void* view) = 0;

  // Removes every item. Editor thread; never blocks.
  virtual void ClearMenu() = 0;
};
