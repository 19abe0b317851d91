#include "EditorView.h"

#include "IControl.h"
#include "IGraphics.h"
#include "IPlatformView.h"
#include "plug/IPlugBase.h"

using window::ViewEvent;

namespace {

// The first character of UTF-8 text; -1 for none.
long FirstCodePoint(const std::string& s)
{
  if (s.empty()) return -1;
  const unsigned char c = (unsigned char)s[0];
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || (size_t)extra >= s.size()) return c; // not UTF-8: take the byte as it is
  long cp = c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) cp = (cp << 6) | ((unsigned char)s[(size_t)i] & 0x3F);
  return cp;
}

} // namespace

IMouseMod EditorView::ModsOf(const ViewEvent& e)
{
  // A right press carries the right button alone, whatever keys are held; every other event the left button,
  // with the command key read as the right one.
  if (e.kind == ViewEvent::kMouseDown && e.button == ViewEvent::kRight) return IMouseMod(false, true);
  return IMouseMod(true, e.mods.command, e.mods.shift, e.mods.control, e.mods.alt);
}

void EditorView::OnViewEvent(const ViewEvent& e)
{
  if (mRetired) return;
  IMouseMod mod = ModsOf(e);
  switch (e.kind)
  {
    case ViewEvent::kMouseDown: MouseDown(e); break;
    case ViewEvent::kMouseUp:
      // Only the release of the button that began the capture ends it.
      if (e.button != mCaptureButton) break;
      mCaptureButton = 0;
      mGraphics->OnMouseUp(e.x, e.y);
      break;
    case ViewEvent::kMouseDrag: mGraphics->OnMouseDrag(e.x, e.y, &mod); break;
    case ViewEvent::kMouseMove:
      // Moved with no button held while a press is captured: its release went elsewhere (a host hid or
      // re-parented its window mid-drag, and the server dropped the grab), so it is not coming.
      if (mCaptureButton) DropCapture();
      mGraphics->OnMouseOver(e.x, e.y, &mod);
      break;
    case ViewEvent::kWheel:
    {
      // Precise devices send many small steps; one that rounds to nothing would still mark the control dirty
      // and push an unchanged value to the host.
      const int amount = (int)(e.wheelDeltaY * 10.0);
      if (amount != 0) mGraphics->OnMouseWheel(e.x, e.y, &mod, amount);
      break;
    }
    case ViewEvent::kKeyDown: KeyDown(e); break;
  }
}

void EditorView::MouseDown(const ViewEvent& e)
{
  if (e.button != ViewEvent::kLeft && e.button != ViewEvent::kRight) return;
  // A click outside the open field ends its editing (without a movement key) before the click goes anywhere.
  if (mFieldOpen && mView) mView->EndTextField(window::kMovementOther);
  IMouseMod mod = ModsOf(e);
  mCaptureButton = e.button;
  if (e.button == ViewEvent::kLeft && e.clickCount >= 2)
    mGraphics->OnMouseDblClick(e.x, e.y, &mod);
  else
    mGraphics->OnMouseDown(e.x, e.y, &mod);
  // The host may have closed the editor in answer to the press: the close ends the gesture, not a release.
  if (mRetired) return;
  // A modal prompt opened by the press may have taken its release: the press still gets exactly one.
  if (mCaptureButton == e.button && mView && !mView->IsButtonDown(e.button))
  {
    mCaptureButton = 0;
    mGraphics->OnMouseUp(e.x, e.y);
  }
}

void EditorView::DropCapture()
{
  mCaptureButton = 0;
  mGraphics->EndGestures();
}

void EditorView::KeyDown(const ViewEvent& e)
{
  const long cp = FirstCodePoint(e.chars);
  if (e.isRepeat || cp < 0)
  {
    ++mKeysPassedOn;
    return;
  }
  IMouseMod mod = ModsOf(e);
  if (!mGraphics->OnKeyDown((char)(cp & 0xFF), &mod)) ++mKeysPassedOn;
}

void EditorView::OnTick()
{
  if (mRetired) return;
  IRECT r;
  if (mGraphics->IsDirty(&r) && mView) mView->Invalidate(window::Rect{r.L, r.T, r.R, r.B});
  mGraphics->UpdateExternalParameterEvents();
}

void EditorView::OnPaint(const window::Rect& r)
{
  if (mRetired) return;
  IRECT ir(r.L, r.T, r.R, r.B);
  mGraphics->Draw(&ir, nullptr);
}

void EditorView::ShowTextField(IControl* pControl, const IRECT& r, const std::string& text)
{
  // The old field goes first, without a commit, so its text can never reach the new control.
  DropTextField();
  if (!mView || !mView->OpenTextField(window::Rect{r.L, r.T, r.R, r.B}, text)) return;
  mEdControl = pControl;
  mFieldOpen = true;
}

void EditorView::OnTextFieldEnd(const std::string& text, int movement)
{
  if (mRetired) return;
  bool commit = movement == window::kMovementReturn;
  // One host ends editing without a movement when the user clicks elsewhere, and expects the text taken.
  if (movement == window::kMovementOther && mGraphics->GetPlug() && mGraphics->GetPlug()->GetHost() == 1)
    commit = true;
  IControl* pControl = mEdControl;
  DropTextField();
  if (commit && pControl)
  {
    pControl->SetValueFromUserInput(WDL_String(text.c_str()), 0);
    pControl->mRedrawRequested = true;
  }
}

void EditorView::DropTextField()
{
  if (mFieldOpen && mView) mView->CloseTextField();
  mFieldOpen = false;
  mEdControl = nullptr;
}

void EditorView::AddTooltip(IControl* pControl)
{
  if (pControl) mTooltips.emplace_back(pControl->mRect, pControl);
}

const char* EditorView::TooltipAt(int x, int y) const
{
  for (auto it = mTooltips.rbegin(); it != mTooltips.rend(); ++it)
    if (it->first.Contains(x, y)) return it->second->mTooltip.Get();
  return nullptr;
}
