#include "IPlugCustomUI.h"

#include "IPlugRTAS.h"
#include "ITemplateProcess.h"
#include "editor/IGraphics.h"

#include <algorithm>
#include <climits>

namespace
{
// The bundle's resource file is current for a scope, also when the scope throws.
class ResourceFileScope
{
public:
  explicit ResourceFileScope(ITemplateProcess* pProcess)
    : mProcess(pProcess), mPrevious(pProcess ? pProcess->UseResourceFile() : 0)
  {
  }
  ~ResourceFileScope()
  {
    if (mProcess) mProcess->RestoreResourceFile(mPrevious);
  }
  ResourceFileScope(const ResourceFileScope&) = delete;
  ResourceFileScope& operator=(const ResourceFileScope&) = delete;

private:
  ITemplateProcess* mProcess;
  short mPrevious;
};

void Put(short* pOut, short value)
{
  if (pOut) *pOut = value;
}
} // namespace

IPlugCustomUI::IPlugCustomUI(ITemplateProcess* pProcess)
  : ITemplateCustomUI(pProcess), mPlug(pProcess ? pProcess->GetPlug() : nullptr),
    mGraphics(pProcess ? pProcess->GetGraphics() : nullptr)
{
}

bool IPlugCustomUI::OpenInWindow(WindowRef window)
{
  // The open closes the editor first: like a close, it ends a menu an idle holds open before taking its turn.
  auto turn = Turn(true);
  const unsigned long asked = ++mWindowCalls;
  // A second window without a close in between would leave the first child window on the host's window.
  Close();
  // The host answered the end of a gesture the close ended with a call of its own: its last call stands.
  if (mWindowCalls != asked) return false;
  mWindow = window;
  if (!window || !mGraphics) return false;
  ResourceFileScope resources(mProcess);
  mGraphics->AttachSubWindow(window);
  mOpen = true;
  mGraphics->ApplyPendingParameters();
  if (mPlug)
  {
    IPlugBase::IMutexLock lock(mPlug);
    mPlug->OnGUIOpen();
  }
  return true;
}

bool IPlugCustomUI::CloseEditor()
{
  // An idle on another thread may hold a menu open, and the close must not wait for the user.
  auto turn = Turn(true);
  ++mWindowCalls;
  return Close();
}

bool IPlugCustomUI::Close()
{
  if (!mOpen || !mGraphics) return false;
  mOpen = false;
  mGraphics->RemoveSubWindow();
  return true;
}

int IPlugCustomUI::ShowControlValue(int index, int value)
{
  (void)index;
  (void)value;
  return 0;
}

void IPlugCustomUI::IdleEditor()
{
  auto turn = Turn();
  if (!mGraphics) return;
  mGraphics->ApplyPendingParameters();
  mGraphics->OnGUIIdle();
  // On Linux nothing else pumps the editor's view: the window layer runs no thread of its own.
  mGraphics->OnHostIdle();
}

void IPlugCustomUI::DrawEditor(short left, short top, short right, short bottom)
{
  (void)left;
  (void)top;
  (void)right;
  (void)bottom;
  auto turn = Turn();
  if (!mGraphics) return;
  mGraphics->ApplyPendingParameters();
  mGraphics->SetAllControlsDirty();
}

void IPlugCustomUI::GetEditorRect(short* left, short* top, short* right, short* bottom)
{
  mLeft = mTop = 0;
  mRight = mGraphics ? (short)std::clamp(mGraphics->Width(), 0, (int)INT16_MAX) : 0;
  mBottom = mGraphics ? (short)std::clamp(mGraphics->Height(), 0, (int)INT16_MAX) : 0;
  Put(left, mLeft);
  Put(top, mTop);
  Put(right, mRight);
  Put(bottom, mBottom);
}

int IPlugCustomUI::OnEditorClick(int x, int y)
{
  (void)x;
  (void)y;
  return 0;
}

std::unique_lock<std::recursive_mutex> IPlugCustomUI::Turn(bool replacesView)
{
  if (!mGraphics) return std::unique_lock<std::recursive_mutex>();
  if (replacesView) return mGraphics->TakeTurnToReplaceView();
  return std::unique_lock<std::recursive_mutex>(mGraphics->WindowWork());
}

IPlugCustomUI* NewCustomUI(ITemplateProcess* pProcess)
{
  return new IPlugCustomUI(pProcess);
}
