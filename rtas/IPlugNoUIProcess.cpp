#include "IPlugNoUIProcess.h"

#include "HostControlValue.h"
#include "IPlugCustomUI.h"
#include "IPlugNoUIView.h"
#include "IPlugRTAS.h"
#include "editor/IControl.h"
#include "editor/IGraphics.h"

#include "CNoResourceView.h"
#include "CPluginControl_Continuous.h"
#include "CPluginControl_Linear.h"
#include "CPluginControl_OnOff.h"
#include "UnitPrefix.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace
{
// The description of the embedded view: the registered type "NoUIView" with the ID "NoID".
const char* const kNoUIViewDescription = "!NoUIView[('NoID')]";

short ClampShort(int value)
{
  return (short)std::clamp(value, 0, (int)INT16_MAX);
}
} // namespace

IPlugNoUIProcess::~IPlugNoUIProcess()
{
  DropCustomUI();
  mNoUIView = nullptr;
  UnregisterMidiNodeClient(mMidiNode);
  delete mPlug;
  mPlug = nullptr;
}

void IPlugNoUIProcess::DropCustomUI()
{
  if (!mCustomUI) return;
  mCustomUI->CloseEditor();
  if (mNoUIView) mNoUIView->SetCustomUI(nullptr);
  delete mCustomUI;
  mCustomUI = nullptr;
}

// ---- ITemplateProcess ----

int IPlugNoUIProcess::SetHostControlValue(int index, int value)
{
  CPluginControl* pControl = GetControl(index);
  if (pControl && pControl->IsContinuous()) pControl->SetValue(value);
  return CProcess::SetHostControlValue(index, value);
}

int IPlugNoUIProcess::GetHostControlValue(int index, int* value)
{
  return CProcess::GetHostControlValue(index, value);
}

int IPlugNoUIProcess::GetHostControlDefault(int index, int* value)
{
  return CProcess::GetHostControlDefault(index, value);
}

int IPlugNoUIProcess::TouchHostControl(int index)
{
  return CProcess::TouchHostControl(index);
}

int IPlugNoUIProcess::ReleaseHostControl(int index)
{
  return CProcess::ReleaseHostControl(index);
}

short IPlugNoUIProcess::UseResourceFile()
{
  return CProcess::UseResourceFile();
}

void IPlugNoUIProcess::RestoreResourceFile(short file)
{
  CProcess::RestoreResourceFile(file);
}

IGraphics* IPlugNoUIProcess::GetGraphics()
{
  return mPlug ? mPlug->GetGUI() : nullptr;
}

// ---- Controls ----

void IPlugNoUIProcess::SetupControls()
{
  if (!mPlug) return;
  AddControl(new CPluginControl_OnOff(kBypassControlID, kBypassControlNames, false, true, nullptr, nullptr));
  SetMasterBypassIndex(1);
  const UnitPrefix* prefixBegin = FindStandardUnitPrefix("");
  const UnitPrefix* prefixEnd = FindStandardUnitPrefix("E");
  for (int i = 0; i < mPlug->NParams(); ++i)
  {
    IParam* pParam = mPlug->GetParam(i);
    double min = 0.0, max = 1.0;
    pParam->GetBounds(&min, &max);
    // The host's int32 is read back as a normalised value through the parameter's law, so the default it
    // resets to is the parameter's default placed by that law, not by the control's linear range.
    const double def = min + (max - min) * pParam->GetNormalized(pParam->mDefault);
    AddControl(new CPluginControl_Linear(kParamControlIDBase + (uint32_t)i, pParam->GetNameForHost(), min, max,
                                         pParam->mStep, def, pParam->mAutomatable, prefixBegin, prefixEnd));
  }
  if (mPlug->GetPlugType() == IPlugBase::kPlugTypeInstrument)
  {
    const std::string nodeName = std::string(mPlug->GetEffectName()) + " Midi";
    // One registration at most: the process unregisters once.
    for (int n = 7; n >= 1; --n)
    {
      MidiNodeInterface* pNode = nullptr;
      if (RegisterMidiNodeClient(n, &pNode) != 0) continue;
      mMidiNode = pNode;
      if (pNode) pNode->CreateInputNode(0, nodeName.c_str(), 1, 0);
      break;
    }
    mPlug->Reset();
  }
  IPlugBase::IMutexLock lock(mPlug);
  mPlug->SetConnectedInputs(NumInputs());
  mPlug->SetConnectedOutputs(NumOutputs());
  mPlug->SetSampleRate((double)SampleRate());
}

void IPlugNoUIProcess::OnHostControlChange(int index)
{
  const CPluginControl* pControl = GetControl(index);
  if (!mPlug || !pControl || index == GetMasterBypassIndex()) return;
  const int p = index - 2;
  if (p < 0 || p >= mPlug->NParams()) return;
  // A block sees the whole change or none of it. The value is read under the lock as well: of two changes
  // racing for it, the one applied last then carries the value the control holds last.
  IPlugBase::IMutexLock lock(mPlug);
  const double x = pControl->IsContinuous() ? NormalizedFromHostValue(pControl->GetValue()) : 0.0;
  IParam* pParam = mPlug->GetParam(p);
  pParam->SetNormalized(x);
  if (IGraphics* pGraphics = mPlug->GetGUI()) pGraphics->SetParameterFromPlug(p, pParam->GetNormalized(), true);
  mPlug->OnParamChange(p);
}

int IPlugNoUIProcess::GetControlIndexAtPoint(Point point, int* index)
{
  IGraphics* pGraphics = GetGraphics();
  if (!pGraphics || !index) return 0;
  const int c = pGraphics->GetMouseControlIdx(point.h, point.v);
  IControl* pControl = c > 0 ? pGraphics->GetControl(c) : nullptr;
  if (!pControl) return 0;
  const int p = pControl->mBinding.GetParamIdx(0);
  if (p >= 0 && p < mPlug->NParams()) *index = p + 2;
  return 0;
}

void IPlugNoUIProcess::ConnectSideChain()
{
  SetSideChainInUse(true);
  if (!mPlug) return;
  IPlugBase::IMutexLock lock(mPlug);
  mPlug->SetConnectedSideChainInputs(1);
}

void IPlugNoUIProcess::DisconnectSideChain()
{
  SetSideChainInUse(false);
  if (!mPlug) return;
  IPlugBase::IMutexLock lock(mPlug);
  mPlug->SetConnectedSideChainInputs(0);
}

// ---- Editor ----

CCustomView* IPlugNoUIProcess::CreateEditorView()
{
  if (!mPlug) return nullptr;
  std::unique_ptr<CNoResourceView> view;
  try
  {
    if (!mCustomUI)
    {
      mCustomUI = NewCustomUI(this);
      mCustomUI->GetEditorRect(&mEditorRect.left, &mEditorRect.top, &mEditorRect.right, &mEditorRect.bottom);
    }
    view.reset(new CNoResourceView(this));
    view->SetSize(mEditorRect.right, mEditorRect.bottom);
    CCustomView* pChild =
      view->CreateViewFromDescription(kNoUIViewDescription, 0, 0, mEditorRect.right, mEditorRect.bottom, 0, 0);
    // An earlier embedded view is forgotten whatever this request yields: re-initialising, the library deletes
    // it with its container once it takes this answer; a caller asking on its own keeps it, unlinked.
    IPlugNoUIView* pView = dynamic_cast<IPlugNoUIView*>(pChild);
    if (mNoUIView && mNoUIView != pView) mNoUIView->SetCustomUI(nullptr);
    mNoUIView = pView;
    if (mNoUIView) mNoUIView->SetCustomUI(mCustomUI);
    return view.release();
  }
  catch (...)
  {
    // An earlier embedded view still points at the adapter: it must not outlive that link. The library deletes
    // that view once it takes the null answer, so the process must not keep it either.
    DropCustomUI();
    mNoUIView = nullptr;
    return nullptr;
  }
}

void IPlugNoUIProcess::GetViewRect(Rect* r)
{
  if (!r || !mPlug) return;
  if (!mCustomUI) mCustomUI = NewCustomUI(this);
  mCustomUI->GetEditorRect(&mEditorRect.left, &mEditorRect.top, &mEditorRect.right, &mEditorRect.bottom);
  r->top = 0;
  r->left = 0;
  r->bottom = ClampShort(mEditorRect.bottom);
  r->right = ClampShort(mEditorRect.right);
}

void IPlugNoUIProcess::SetEditorPort(GrafPtr port)
{
  CProcess::SetEditorPort(port);
  if (port)
  {
    if (!mCustomUI) return;
    const bool opened = mCustomUI->OpenInWindow(GetWindowFromPort(port));
    if (mNoUIView && opened) mNoUIView->SetActive(true);
  }
  else
  {
    if (mCustomUI) mCustomUI->CloseEditor();
    if (mNoUIView) mNoUIView->SetActive(false);
  }
}

void IPlugNoUIProcess::Idle()
{
  CProcess::Idle();
  if (mCustomUI) mCustomUI->IdleEditor();
}

int IPlugNoUIProcess::ShowControlValue(int index, int value)
{
  return mCustomUI ? mCustomUI->ShowControlValue(index, value) : 0;
}

int IPlugNoUIProcess::SetControlIndication(int index, bool on, int value)
{
  (void)index;
  (void)on;
  (void)value;
  return 0;
}
