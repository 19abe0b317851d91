// Text shown in a rectangle through the editor's text renderer: a fixed text, a parameter's text value, and a
// caption showing a parameter's display text with its units.
//
// Threads: every operation runs on the editor's thread (host changes reach controls through the editor's
// hand-over); none blocks except pushes to the plug, which take the plug mutex, and the editor's prompts,
// menus and panels, which wait for the user.
#pragma once

#include "editor/IControl.h"
#include "editor/IText.h"

class ITextControl : public IControl
{
public:
  ITextControl(IPlugBase* pPlug, IRECT rect, const IText* pText, int paramIdx = -1, const char* str = "");

  // Editor thread; none blocks, except the prompt of a left press.
  bool Draw(IGraphics* pGraphics) override;
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  // A text that differs from the one shown replaces it and redraws the control.
  void SetTextFromPlug(const char* str);

  const WDL_String& GetText() const { return mString; }

  IText mTextStyle;

protected:
  WDL_String mString;
};

// Shows entry 0's text value.
class ITextEntryControl : public ITextControl
{
public:
  using ITextControl::ITextControl;

  bool Draw(IGraphics* pGraphics) override;
};

// Shows the bound parameter's display text, with its units when asked; a text wider than the rectangle falls
// back to the short display text without units.
class ICaptionControl : public ITextControl
{
public:
  ICaptionControl(IPlugBase* pPlug, IRECT rect, int paramIdx, const IText* pText, bool showUnits);

  bool Draw(IGraphics* pGraphics) override;

  bool mShowUnits;
};
