/*
 * Draws the shared control images as film strips: one canvas a frame wide, with frame k drawn by a
 * helper at y offset k times the frame height. The frame index sets each frame's state, such as
 * the knob value, the meter's lit fraction, the power button's on and pressed flags, and the
 * switch and mode selections. Shapes inside a frame are drawn back to front, each compositing over
 * the ones before.
 */
#include "FilmStrips.h"

#include "Palette.h"

#include <cmath>

namespace imagegen
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
// The knob's travel, clockwise from 12 o'clock.
constexpr double kKnobStart = -0.75 * kPi, kKnobEnd = 0.75 * kPi;

void Knob(Canvas& c, double y0, double value)
{
  const double cx = kKnobSize * 0.5, cy = y0 + kKnobSize * 0.5;
  c.Circle(cx, cy + 2.0, 20.0, palette::kShadow, 4.0);
  c.Arc(cx, cy, 24.5, 3.5, kKnobStart, kKnobEnd, palette::kWell);
  // At value 0 the angles coincide, so only the arc's round caps show, as a dot at the start.
  c.Arc(cx, cy, 24.5, 3.5, kKnobStart, kKnobStart + (kKnobEnd - kKnobStart) * value, palette::kAccent);
  c.Sphere(cx, cy, 18.5, Rgb(0x666c76), Rgb(0x2a2e34));
  c.Ring(cx, cy, 18.0, 1.0, palette::kHighlight);
  c.Sphere(cx, cy, 14.5, Rgb(0x4b5159), Rgb(0x33373e));
  const double a = kKnobStart + (kKnobEnd - kKnobStart) * value;
  // Same angle convention as Arc: value 0.5 gives a = 0, a vertical pointer from 5 to 13.5 pixels
  // above the centre.
  c.Line(cx + 5.0 * std::sin(a), cy - 5.0 * std::cos(a), cx + 13.5 * std::sin(a), cy - 13.5 * std::cos(a), 2.6,
         Rgb(0xf2f4f7));
}

void PowerButton(Canvas& c, double y0, bool on, bool pressed)
{
  const double x = 1.0, y = y0 + 1.0, w = kPowerW - 2.0, h = kPowerH - 2.0;
  c.RoundRect(x, y + 1.0, w, h, 5.0, palette::kShadow, 2.0);
  c.RoundRect(x, y, w, h, 5.0, pressed ? Rgb(0x2a2e34) : Rgb(0x474d55), pressed ? Rgb(0x3a3f46) : Rgb(0x2c3036));
  c.RoundRectOutline(x, y, w, h, 5.0, Rgb(0x15171a));
  // The power symbol: a ring open at the top and a bar through the gap.
  const double cx = kPowerW * 0.5, cy = y0 + kPowerH * 0.5 + 0.5;
  const Color glyph = on ? palette::kPowerOn : Rgb(0x737a84);
  if (on) c.Circle(cx, cy, 7.0, Rgb(0x64d46a, 0.25f), 5.0);
  // The arc leaves a 0.44 pi gap centred on 12 o'clock, which the bar then crosses.
  c.Arc(cx, cy, 5.5, 1.7, 0.22 * kPi, 1.78 * kPi, glyph);
  c.Line(cx, cy - 7.0, cx, cy - 1.5, 1.7, glyph);
}

// The LED bar of a meter frame: `lit` of it lit, from the bottom or from the top.
void MeterBar(Canvas& c, double y0, double lit, bool fromTop)
{
  c.RoundRect(0.0, y0, kMeterW, kMeterH, 2.0, Rgb(0x0e1012));
  // (110 - 4) / 3 = 35 segments on a 3-pixel pitch, each 2 pixels tall.
  const int segments = (kMeterH - 4) / 3;
  for (int s = 0; s < segments; ++s)
  {
    // Segment s counted from the end the bar fills from.
    const double fraction = (s + 1.0) / segments;
    // From the bottom, segment 0 starts at y0 + 105 and each next one 3 pixels higher.
    const double top = fromTop ? y0 + 2.0 + s * 3.0 : y0 + kMeterH - 2.0 - (s + 1) * 3.0 + 1.0;
    Color color = palette::kReduction;
    if (!fromTop) color = fraction > 0.86 ? palette::kMeterRed : (fraction > 0.7 ? palette::kMeterAmber : palette::kMeterGreen);
    // The epsilon keeps a segment lit when its fraction equals lit up to rounding; lit 0.5 lights
    // the 17 segments with (s + 1) / 35 <= 0.5.
    const bool on = fraction <= lit + 1e-9;
    // Unlit segments keep their colour at low alpha.
    if (!on) color.a = 0.16f;
    c.RoundRect(2.0, top, kMeterW - 4.0, 2.0, 0.5, color);
  }
}

Canvas MeterStrip(bool fromTop)
{
  Canvas c(kMeterW, kMeterH * kMeterFrames);
  for (int k = 0; k < kMeterFrames; ++k)
  {
    // Frames 0 to 40 run k / 41 from 0 to 1, so frame 0 lights nothing, and frames 41 and 42 are
    // both full.
    const double lit = k >= kMeterFrames - 2 ? 1.0 : (double)k / (kMeterFrames - 2);
    MeterBar(c, (double)k * kMeterH, lit, fromTop);
  }
  return c;
}

void Button(Canvas& c, double x, double y, double w, double h, bool lit)
{
  c.RoundRect(x, y + 1.0, w, h, 3.0, palette::kShadow, 2.0);
  if (lit)
    c.RoundRect(x, y, w, h, 3.0, Rgb(0xf6bd50), Rgb(0xd8911f));
  else
    c.RoundRect(x, y, w, h, 3.0, Rgb(0x434850), Rgb(0x2c3036));
  c.RoundRectOutline(x, y, w, h, 3.0, Rgb(0x121417));
}
} // namespace

Canvas KnobStrip()
{
  Canvas c(kKnobSize, kKnobSize * kKnobFrames);
  // The value is k / 100 over 101 frames, running from 0 to 1 in steps of 0.01.
  for (int k = 0; k < kKnobFrames; ++k) Knob(c, (double)k * kKnobSize, (double)k / (kKnobFrames - 1));
  return c;
}

Canvas PowerStrip()
{
  Canvas c(kPowerW, kPowerH * kPowerFrames);
  // k >= 2 is on and odd k is pressed: off, off pressed, on, on pressed.
  for (int k = 0; k < kPowerFrames; ++k) PowerButton(c, (double)k * kPowerH, k >= 2, k % 2 == 1);
  return c;
}

Canvas LevelMeterStrip()
{
  return MeterStrip(false);
}

Canvas ReductionMeterStrip()
{
  return MeterStrip(true);
}

Canvas MeterSecondImage()
{
  // The constructor zeroes the buffer, so this image is transparent.
  return Canvas(4, 4);
}

Canvas SwitchStrip(TextPainter& text, const char* off, const char* on)
{
  Canvas c(kSwitchW, kSwitchH * 2);
  for (int k = 0; k < 2; ++k)
  {
    const int y = k * kSwitchH;
    c.RoundRect(1.0, y + 2.0, kSwitchW - 2.0, kSwitchH - 3.0, 4.0, palette::kShadow, 2.0);
    c.RoundRect(1.0, y + 1.0, kSwitchW - 2.0, kSwitchH - 3.0, 4.0, Rgb(0x1a1d21), Rgb(0x121417));
    c.RoundRectOutline(1.0, y + 1.0, kSwitchW - 2.0, kSwitchH - 3.0, 4.0, palette::kPanelBorder);
    // A lamp shows the second state.
    c.Circle(9.0, y + kSwitchH * 0.5, 2.5, k ? palette::kAccent : Rgb(0x4a5058));
    // The text starts at x 14, clear of the lamp at x 9.
    text.Draw(c, k ? on : off, 9, palette::kAccent, TextPainter::kCenter, 14, y + 1, kSwitchW - 18, kSwitchH - 3, true);
  }
  return c;
}

Canvas GateModeStrip(TextPainter& text)
{
  // Three tables indexed by mode give the display name, the note and the button captions.
  static const char* const kNames[kModeFrames] = {"STEREO", "KEY L>R MONO", "KEY L>R", "KEY R>L MONO", "KEY R>L"};
  static const char* const kNotes[kModeFrames] = {
    "both channels key, both gated", "left keys, right gated to both", "left keys, right gated, left dry",
    "right keys, left gated to both", "right keys, left gated, right dry"};
  static const char* const kButtons[kModeFrames] = {"ST", "L-M", "L>R", "R-M", "R>L"};
  Canvas c(kModeW, kModeH * kModeFrames);
  for (int k = 0; k < kModeFrames; ++k)
  {
    const int y = k * kModeH;
    c.RoundRect(6.0, y + 6.0, kModeW - 12.0, 62.0, 4.0, Rgb(0x101214));
    c.RoundRectOutline(6.0, y + 6.0, kModeW - 12.0, 62.0, 4.0, Rgb(0x30353b));
    text.Draw(c, "MODE", 8, palette::kDimText, TextPainter::kLeft, 14, y + 10, 80, 14, true);
    text.Draw(c, kNames[k], 13, palette::kAccent, TextPainter::kCenter, 8, y + 24, kModeW - 16, 20, true);
    text.Draw(c, kNotes[k], 9, palette::kLabel, TextPainter::kCenter, 8, y + 46, kModeW - 16, 16);
    for (int i = 0; i < kModeFrames; ++i)
    {
      const int bx = 12 + 33 * i, by = y + 77;
      // Buttons 30 wide on a 33-pixel pitch; only the frame's own mode is lit, with its caption
      // dark on the lit face.
      Button(c, bx, by, 30.0, 16.0, i == k);
      text.Draw(c, kButtons[i], 8, i == k ? Rgb(0x1a1205) : palette::kLabel, TextPainter::kCenter, bx, by, 30, 16,
                true);
    }
  }
  return c;
}
} // namespace imagegen
