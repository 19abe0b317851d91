// What a platform view calls back into: the editor's view core. The back ends never see the editor itself.
#pragma once

#include "ViewEvent.h"

#include <string>

namespace window {

// Every call comes on the thread that pumps the view (the host's editor thread), never two at once.
class ViewClient
{
public:
  virtual ~ViewClient() = default;

  // One input event, already in editor coordinates. May run a modal prompt; may block.
  virtual void OnViewEvent(const ViewEvent& event) = 0;
  // The frame-rate timer. Polls for dirty controls and invalidates them; draws nothing. Also runs inside
  // modal loops and paints, so it must not draw. Does not block.
  virtual void OnTick() = 0;
  // Paints the rectangle, then presents it. Never re-entered. May run a modal menu (a preset menu draws one).
  virtual void OnPaint(const Rect& r) = 0;
  // The text field closed; `text` is what it held (UTF-8). Does not block.
  virtual void OnTextFieldEnd(const std::string& text, int movement) = 0;
};

} // namespace window
