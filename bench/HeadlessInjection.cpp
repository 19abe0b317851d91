// Compiled only into the benchmarks' copies of the plug-ins: with no display, a host that loaded a module with
// dlopen has no other way to reach the module's own headless back end, whose symbols the shipped modules hide.
// These entries let editor_stall click, drag and move time on in the editor it opened, as the tests do in-process.
#include "HeadlessSystem.h"

namespace
{
window::HeadlessSystem& Headless()
{
  return window::UseHeadless();
}
} // namespace

// A mouse event into the newest open view, in editor coordinates: kind 0 presses the left button, 1 drags with it
// held, 2 releases it. Nothing happens without an open view. Any thread; the event waits for the view's next pump.
extern "C" __attribute__((visibility("default"))) void OrvanneBenchMouse(int kind, int x, int y)
{
  std::vector<window::HeadlessView*> views = Headless().Views();
  if (views.empty()) return;
  window::ViewEvent event;
  event.kind = kind == 0 ? window::ViewEvent::kMouseDown
               : kind == 1 ? window::ViewEvent::kMouseDrag
                           : window::ViewEvent::kMouseUp;
  event.x = x;
  event.y = y;
  Headless().InjectMouse(views.back(), event);
}

// Moves the headless clock on, firing the open views' due ticks. The editor's thread (the host's idle thread).
extern "C" __attribute__((visibility("default"))) void OrvanneBenchAdvance(double seconds)
{
  Headless().Advance(seconds);
}
