#include "IGraphics.h"

#include "IBitmapControl.h"
#include "IControl.h"
#include "plug/IParam.h"
#include "plug/IPlugBase.h"

#include <algorithm>
#include <memory>

namespace {
int NParamsOf(const IPlugBase* pPlug)
{
  return pPlug ? pPlug->NParams() : 0;
}

// A press with all four of these held captures the control but does not press it.
bool IsCaptureOnlyPress(const IMouseMod* pMod)
{
  return pMod && pMod->L && pMod->R && pMod->C && pMod->A;
}
} // namespace

IGraphics::IGraphics(IPlugBase* pPlug, int width, int height, int refreshFPS)
  : mPlug(pPlug), mWidth(width), mHeight(height), mFPS(refreshFPS > 0 ? refreshFPS : 24),
    mEditorThread(std::this_thread::get_id()), mNPendingParams(NParamsOf(pPlug)),
    mPendingParams(new std::atomic<bool>[(size_t)NParamsOf(pPlug)]), mHandOverIdx((size_t)NParamsOf(pPlug)),
    mHandOverValue((size_t)NParamsOf(pPlug))
{
  for (int i = 0; i < mNPendingParams; ++i) mPendingParams[(size_t)i].store(false, std::memory_order_relaxed);
}

IGraphics::~IGraphics()
{
  mControls.Empty(true);
  mExternalParamQueue.clear();
}

int IGraphics::AttachControl(IControl* pControl)
{
  // Room first: when memory runs out the control is not taken, and stays the caller's to delete.
  mDrawList.reserve((size_t)mControls.GetSize() + 1);
  mControls.Add(pControl);
  return mControls.GetSize() - 1;
}

void IGraphics::AttachBackground(int ID, const char* name, int paramIdx, int nStates, bool overrideWheel)
{
  IBitmap bg = LoadIBitmap(ID, name, nStates, IBitmap::kStackVertical, true);
  mEnableMouseWheelOverride = overrideWheel;
  mMouseWheelControlIdx = 0;
  std::unique_ptr<IControl> pBG;
  if (paramIdx >= 0)
    pBG = std::make_unique<IBitmapControl>(mPlug, 0, 0, ParamBinding::ForParam(mPlug, paramIdx), &bg,
                                           IChannelBlend::kBlendClobber);
  else
    pBG = std::make_unique<IBitmapControl>(mPlug, 0, 0, &bg, IChannelBlend::kBlendClobber);
  mDrawList.reserve((size_t)mControls.GetSize() + 1);
  mControls.Insert(0, pBG.get());
  pBG.release();
}

bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int state, const IChannelBlend* pBlend)
{
  if (state == 0) return true;
  int srcX = 0, srcY = 0;
  const int n = pBitmap->FrameCount();
  if (n >= 2 && state > 0)
  {
    if (pBitmap->mStackDirection == IBitmap::kStackHorizontal)
      srcX = (int)((double)(state - 1) * pBitmap->W / n + 0.5);
    else
      srcY = (int)((double)(state - 1) * pBitmap->H / n + 0.5);
  }
  return DrawBitmap(pBitmap, pDest, srcX, srcY, pBlend);
}

void IGraphics::ReleaseMouseCapture()
{
  mMouseCapture = -1;
  mCapturePressed = false;
  mMouseX = mMouseY = -1;
}

void IGraphics::EndGestures()
{
  ReleaseMouseCapture();
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->EndHeldGesture();
}

void IGraphics::EndMouseCapture()
{
  IControl* pPressed = mCapturePressed ? mControls.Get(mMouseCapture) : nullptr;
  const int x = mMouseX, y = mMouseY;
  ReleaseMouseCapture();
  if (pPressed) pPressed->HandleMouseUp(x, y);
}

int IGraphics::GetMouseControlIdx(int x, int y)
{
  if (mMouseCapture >= 0) return mMouseCapture;
  for (int i = mControls.GetSize() - 1; i >= 0; --i)
  {
    IControl* c = mControls.Get(i);
    if (!c->mHidden && !c->mGrayedOut && c->IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  EndMouseCapture();
  const int idx = GetMouseControlIdx(x, y);
  if (idx < 0) return;
  mMouseCapture = idx;
  mMouseX = x;
  mMouseY = y;
  if (IsCaptureOnlyPress(pMod)) return;
  mCapturePressed = true;
  mControls.Get(idx)->HandleMouseDown(x, y, pMod);
}

void IGraphics::OnMouseUp(int x, int y)
{
  IControl* pPressed = mCapturePressed ? mControls.Get(mMouseCapture) : nullptr;
  ReleaseMouseCapture();
  if (pPressed) pPressed->HandleMouseUp(x, y);
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* pMod)
{
  IControl* c = mControls.Get(mMouseCapture);
  if (!c) return;
  const int dX = x - mMouseX, dY = y - mMouseY;
  if (dX == 0 && dY == 0) return;
  mMouseX = x;
  mMouseY = y;
  c->OnMouseDrag(x, y, dX, dY, pMod);
}

bool IGraphics::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  EndMouseCapture();
  const int idx = GetMouseControlIdx(x, y);
  if (idx < 0) return false;
  IControl* c = mControls.Get(idx);
  if (c->mDoubleClickAsPress)
  {
    mMouseCapture = idx;
    mCapturePressed = true;
    mMouseX = x;
    mMouseY = y;
    c->HandleMouseDown(x, y, pMod);
    return true;
  }
  c->OnMouseDblClick(x, y, pMod);
  return false;
}

bool IGraphics::OnMouseOver(int x, int y, IMouseMod* pMod)
{
  if (!mHandleMouseOver) return false;
  const int idx = GetMouseControlIdx(x, y);
  IControl* pPrevious = mControls.Get(mMouseOver);
  if (idx >= 0)
  {
    mMouseX = x;
    mMouseY = y;
    mControls.Get(idx)->OnMouseOver(x, y, pMod);
    if (pPrevious && mMouseOver != idx) pPrevious->OnMouseOut();
    mMouseOver = idx;
  }
  else if (pPrevious)
  {
    pPrevious->OnMouseOut();
  }
  return true;
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod* pMod, int d)
{
  const int idx = mEnableMouseWheelOverride ? mMouseWheelControlIdx : GetMouseControlIdx(x, y);
  if (IControl* c = mControls.Get(idx)) c->OnMouseWheel(x, y, pMod, d);
}

bool IGraphics::OnKeyDown(char key, IMouseMod* pMod)
{
  return mPlug ? mPlug->OnKeyDown(key, pMod) : false;
}

bool IGraphics::IsDirty(IRECT* pR)
{
  ApplyPendingParameters();
  bool dirty = false;
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    IControl* c = mControls.Get(i);
    if (!c->IsDirty()) continue;
    *pR = pR->Union(c->mRect);
    dirty = true;
  }
  if (dirty)
  {
    mIdleTicks = 0;
    return true;
  }
  if (++mIdleTicks > 20)
  {
    OnGUIIdle();
    mIdleTicks = 0;
  }
  return false;
}

bool IGraphics::HasVisibleArea(const IRECT& control) const
{
  return std::min(control.R, mWidth) > std::max(control.L, 0) && std::min(control.B, mHeight) > std::max(control.T, 0);
}

bool IGraphics::CoversVisiblePart(const IRECT& r, const IRECT& control) const
{
  // A view clips what it redraws to its bounds, so the part of a control outside the editor never counts.
  const int l = std::max(control.L, 0), t = std::max(control.T, 0);
  const int rt = std::min(control.R, mWidth), b = std::min(control.B, mHeight);
  if (rt <= l || b <= t) return true;
  return r.L <= l && r.T <= t && r.R >= rt && r.B >= b;
}

bool IGraphics::Draw(IRECT* pR, void* context)
{
  // A control may run a modal loop inside its Draw (a popup menu); a pass started from inside it would reuse
  // the draw list and the drawing rectangle of the pass still running.
  if (mInDraw) return false;
  struct Guard
  {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(mInDraw);
  mDrawRECT = *pR;
  if (mControls.GetSize() == 0) return true;
  // Every drawing primitive is clipped to the rectangle, so a control is cleaned only when the rectangle holds
  // all of it that lies in the editor, or when it has nothing to show. One that this pass draws only in part
  // (or not at all) keeps its flag and is drawn whole at the next tick, never left half stale on screen.
  mDrawList.clear();
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    IControl* c = mControls.Get(i);
    // A control with no pixel in the editor (a flat one included, which no rectangle ever touches) is cleaned
    // at once: left dirty, it would stretch every tick's rectangle over the controls between it and the next.
    const bool nothingToShow = c->mHidden || c->mRect.Empty() || !HasVisibleArea(c->mRect);
    const bool touches = !nothingToShow && pR->Intersects(c->mRect);
    if (touches) mDrawList.push_back(i);
    if (nothingToShow || (touches && CoversVisiblePart(*pR, c->mRect))) c->SetClean();
  }
  for (int i : mDrawList) mControls.Get(i)->Draw(this);
  return context ? DrawScreen(context, pR) : DrawScreen(pR);
}

void IGraphics::SetAllControlsDirty()
{
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->SetDirty(false);
}

void IGraphics::OnGUIIdle()
{
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->OnGUIIdle();
}

void IGraphics::NotifyControls(int paramIdx, double normalizedValue)
{
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    IControl* c = mControls.Get(i);
    for (int j = 0; j < c->mBinding.NEntries(); ++j)
      if (c->mBinding.GetParamIdx(j) == paramIdx) c->SetValueFromPlug(normalizedValue, j);
  }
}

void IGraphics::FlagParameter(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= mNPendingParams) return;
  mPendingParams[(size_t)paramIdx].store(true, std::memory_order_release);
  mAnyPending.store(true, std::memory_order_release);
}

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  if (!OnEditorThread())
  {
    FlagParameter(paramIdx);
    return;
  }
  if (!normalized)
  {
    const IParam* p = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!p) return;
    value = p->GetNormalized(value);
  }
  NotifyControls(paramIdx, value);
}

void IGraphics::SetParameterFromGUI(int paramIdx, double normalizedValue)
{
  if (!OnEditorThread())
  {
    FlagParameter(paramIdx);
    return;
  }
  NotifyControls(paramIdx, normalizedValue);
}

void IGraphics::ClaimEditorThread()
{
  const std::thread::id self = std::this_thread::get_id();
  if (mEditorThread.load() == self) return;
  // The thread giving up the editor applies changes directly, under the plug mutex where it holds it; the
  // claim waits for that to finish, so that the two threads never touch the controls at the same time.
  if (mPlug)
  {
    IPlugBase::IMutexLock lock(mPlug);
    mEditorThread.store(self);
  }
  else
    mEditorThread.store(self);
}

void IGraphics::ApplyPendingParameters()
{
  ClaimEditorThread();
  if (!mAnyPending.exchange(false, std::memory_order_acq_rel)) return;
  // A flag is cleared before its parameter is read, so a change that lands after the read flags it again and
  // is handed over at the next tick: the controls always end on the parameter's last value.
  size_t n = 0;
  {
    IPlugBase::IMutexLock lock(mPlug);
    for (int i = 0; i < mNPendingParams; ++i)
    {
      if (!mPendingParams[(size_t)i].exchange(false, std::memory_order_acq_rel)) continue;
      mHandOverIdx[n] = i;
      mHandOverValue[n] = mPlug->GetParam(i)->GetNormalized();
      ++n;
    }
  }
  for (size_t k = 0; k < n; ++k) NotifyControls(mHandOverIdx[k], mHandOverValue[k]);
}

std::unique_lock<std::recursive_mutex> IGraphics::TakeTurnToReplaceView()
{
  // Counted before the dismissal: a view born after it sees the count, one born before it is dismissed here.
  struct Waiting
  {
    explicit Waiting(std::atomic<int>& n) : count(n) { ++count; }
    ~Waiting() { --count; }
    std::atomic<int>& count;
  } waiting(mReplacementsWaiting);
  DismissViewMenu();
  return std::unique_lock<std::recursive_mutex>(mWindowWork);
}

void IGraphics::Resize(int width, int height)
{
  mWidth = width;
  mHeight = height;
  EndMouseCapture();
  if (mPlug) mPlug->ResizeGraphics(width, height);
}

bool IGraphics::WindowIsOpen()
{
  return GetWindow() != nullptr;
}

void* IGraphics::OpenWindow(void*, void*)
{
  return nullptr;
}

void IGraphics::AttachSubWindow(void*) {}
void IGraphics::RemoveSubWindow() {}

void IGraphics::CreateExternalParameterEventHandler() {}

void IGraphics::RemoveExternalParameterEventHandler()
{
  mExternalParamQueue.clear();
}

void IGraphics::UpdateParameterFromExternal(int paramIdx, double normalizedValue)
{
  IParam* p = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
  if (!p || p->GetNormalized() == normalizedValue) return;
  p->SetNormalized(normalizedValue);
  mExternalParamQueue.push_back(paramIdx);
}

void IGraphics::UpdateExternalParameterEvents()
{
  for (int idx : mExternalParamQueue)
    if (IParam* p = idx >= 0 ? mPlug->GetParam(idx) : nullptr) mPlug->SetParameterFromGUI(idx, p->GetNormalized(), "");
  mExternalParamQueue.clear();
}
