// The message box on an X server: a small dialog window of our own, on a connection of its own (it may be
// asked for on any thread, before any editor exists), with the message wrapped and up to three buttons.
#pragma once

#include "IWindowSystem.h"

namespace window {

// Which button answered (IWindowSystem's responses; closing the dialog through the window manager is
// kClosed), or kNoAnswer when the display does not open. Blocks until the user answers.
int ShowXlibAlert(const AlertRequest& request);

} // namespace window
