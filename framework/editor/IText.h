// An editor text style: font name, size, colour, style, alignment and orientation.
#pragma once

#include "plug/CopyCut.h"
#include "IColor.h"

struct IText
{
  enum EStyle
  {
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2
  };
  enum EAlign
  {
    kAlignNear = 0,
    kAlignCenter = 1,
    kAlignFar = 2
  };
  static constexpr const char* kDefaultFont = "Arial";
  static constexpr int kMaxFontLength = 31;

  char mFont[kMaxFontLength + 1];
  int mSize;
  IColor mColor;
  int mStyle;
  int mAlign;
  int mOrientation;

  // A longer font name is cut to its first 31 characters; none (or null) gives "Arial".
  IText(int size = 12, const IColor* color = nullptr, const char* font = nullptr, int style = kStyleNormal,
        int align = kAlignCenter, int orientation = 0)
      : mSize(size), mColor(color ? *color : COLOR_BLACK), mStyle(style), mAlign(align), mOrientation(orientation)
  {
    SetFont(font);
  }

  void SetFont(const char* font) { CopyCut(mFont, font ? font : kDefaultFont, kMaxFontLength); }
};
