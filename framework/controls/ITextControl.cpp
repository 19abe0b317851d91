/*
 * Text controls drawing a string through the editor's text renderer: the base keeps a fixed string
 * the plug may replace, the entry variant refreshes it from entry 0 on each draw, and the caption
 * rebuilds it from the bound parameter's display text.
 */
#include "ITextControl.h"

#include "editor/IGraphics.h"
#include "plug/IParam.h"
#include "plug/IPlugBase.h"

#include <cstring>

ITextControl::ITextControl(IPlugBase* pPlug, IRECT rect, const IText* pText, int paramIdx, const char* str)
  : IControl(pPlug, rect, paramIdx), mTextStyle(pText ? *pText : IText()), mString(str)
{
}

bool ITextControl::Draw(IGraphics* pGraphics)
{
  // An empty string draws nothing, which is what a caption with no parameter shows.
  if (mString.GetLength() == 0) return true;
  return pGraphics->DrawIText(&mTextStyle, mString.Get(), &mRect);
}

void ITextControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  if (pMod && pMod->L) PromptUserInput();
}

void ITextControl::SetTextFromPlug(const char* str)
{
  const char* text = str ? str : "";
  // Null reads as empty; an unchanged text returns early so the control is not marked dirty again.
  if (strcmp(text, mString.Get()) == 0) return;
  mString.Set(text);
  SetDirty(false);
}

bool ITextEntryControl::Draw(IGraphics* pGraphics)
{
  mString = mBinding.GetStringValue(0);
  return ITextControl::Draw(pGraphics);
}

ICaptionControl::ICaptionControl(IPlugBase* pPlug, IRECT rect, int paramIdx, const IText* pText, bool showUnits)
  : ITextControl(pPlug, rect, pText, paramIdx, ""), mShowUnits(showUnits)
{
}

bool ICaptionControl::Draw(IGraphics* pGraphics)
{
  const int idx = mBinding.GetParamIdx(0);
  const IParam* p = (mPlug && idx >= 0) ? mPlug->GetParam(idx) : nullptr;
  if (p)
  {
    // Display texts run to 32 characters and formatted numbers can be longer; the parameter writes within the
    // size it is given.
    char text[128];
    const double value = p->mValue;
    p->GetDisplayForHost(value, false, text, (int)sizeof text);
    mString.Set(text);
    const char* label = p->GetLabelForHost();
    if (mShowUnits && label && *label)
    {
      mString.Append(" ");
      mString.Append(label);
    }
    // A text wider than the rectangle is replaced: in a 60-wide rectangle, a 70-wide "440.00 Hz"
    // becomes the short display text, without units.
    if (pGraphics->GetITextStringWidth(&mTextStyle, mString.Get()) > mRect.R - mRect.L)
    {
      p->GetDisplayForHostShort(value, false, text, (int)sizeof text);
      mString.Set(text);
    }
  }
  return ITextControl::Draw(pGraphics);
}
