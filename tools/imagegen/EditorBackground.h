// An editor's background, drawn from its XML description so that the picture and the layout cannot drift apart:
// the window and its header with the effect's name, the `panel` elements of the root (x, y, w, h, label), and
// under each control what frames it: its label (the control's `label` attribute, else its parameter's short
// name), the well of a knob, the box of a value readout or of the preset menu, the slot of a meter.
#pragma once

#include "Canvas.h"
#include "TextPainter.h"

#include <tinyxml.h>

namespace imagegen
{
// Throws std::runtime_error for a description without a size.
Canvas EditorBackground(const TiXmlElement& root, TextPainter& text);
} // namespace imagegen
