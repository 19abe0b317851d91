// The suite's colours, shared by every generated image so that the controls sit on their backgrounds as one
// design.
#pragma once

#include "Canvas.h"

namespace imagegen
{
namespace palette
{
inline constexpr Color kWindowTop = Rgb(0x2b2f35), kWindowBottom = Rgb(0x1b1e22);
inline constexpr Color kHeaderTop = Rgb(0x3a3f46), kHeaderBottom = Rgb(0x2b2f35);
inline constexpr Color kHeaderLine = Rgb(0x121417);
inline constexpr Color kPanelTop = Rgb(0x262a2f), kPanelBottom = Rgb(0x1f2226);
inline constexpr Color kPanelBorder = Rgb(0x3b4047);
inline constexpr Color kPanelTitle = Rgb(0x8e97a2);
inline constexpr Color kLabel = Rgb(0xc9ced6);
inline constexpr Color kDimText = Rgb(0x7c848f);
inline constexpr Color kAccent = Rgb(0xf0a830);
inline constexpr Color kWell = Rgb(0x121417);
inline constexpr Color kReadout = Rgb(0x131518);
inline constexpr Color kShadow = Rgb(0x000000, 0.45f);
inline constexpr Color kHighlight = Rgb(0xffffff, 0.12f);
inline constexpr Color kMeterGreen = Rgb(0x49c25a), kMeterAmber = Rgb(0xf0c030), kMeterRed = Rgb(0xe5483c);
inline constexpr Color kReduction = Rgb(0xf08c30);
inline constexpr Color kPowerOn = Rgb(0x64d46a);
} // namespace palette
} // namespace imagegen
