// The images every editor shares, drawn as film strips (frames stacked top to bottom): the knob, the power
// switch, the level and gain-reduction meters, the two-state switches and the gate's mode selector.
#pragma once

#include "Canvas.h"
#include "TextPainter.h"

namespace imagegen
{
// The sizes the editors' descriptions are laid out for.
constexpr int kKnobSize = 56, kKnobFrames = 101;
constexpr int kPowerW = 44, kPowerH = 22, kPowerFrames = 4;
constexpr int kMeterW = 12, kMeterH = 110, kMeterFrames = 43;
constexpr int kSwitchW = 64, kSwitchH = 22;
constexpr int kModeW = 180, kModeH = 96, kModeFrames = 5;

// A knob with a value arc and a pointer, the value running from 0 in the first frame to 1 in the last, over
// 270 degrees from 7:30 to 4:30.
Canvas KnobStrip();
// Off, off pressed, on, on pressed.
Canvas PowerStrip();
// A bar of LEDs lit from the bottom: frame k of N lights k / (N - 2) of it, as the meter shows its N - 1 frames.
Canvas LevelMeterStrip();
// The same lit from the top, for the gain taken away.
Canvas ReductionMeterStrip();
// The small image the meters take as their second picture; fully transparent.
Canvas MeterSecondImage();
// A switch naming its state: `off` in the first frame, `on` in the second.
Canvas SwitchStrip(TextPainter& text, const char* off, const char* on);
// The gate's five modes: a display naming the mode and five buttons, the mode's own lit, at the places the
// selector control answers clicks (x 12 + 33 i, y 77, 30 x 16).
Canvas GateModeStrip(TextPainter& text);
} // namespace imagegen
