// The window system of a process with a display: one X connection per open view, child windows of the host's
// window, pictures put with XPutImage, menus and the message box drawn as windows of our own.
#pragma once

#include "IWindowSystem.h"

#include <functional>
#include <memory>

namespace window {

// The Xlib back end, or null when DISPLAY is not set or does not open. Its views tick by `clock` (seconds on a
// steady scale; empty: the steady clock). Any thread.
std::unique_ptr<IWindowSystem> MakeXlibSystem(std::function<double()> clock = nullptr);

} // namespace window
