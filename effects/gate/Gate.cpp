#include "Gate.h"

#include "dsp/Maths.h"
#include "editor/IGraphics.h"
#include "plug/ModuleFolder.h"

#include <algorithm>

namespace Orvanne
{
const IPlugGUID PLUGIN_GUID = EffectGUID(Gate::kUniqueID);

IPlugFactoryImpl<Gate, Gate::kUniqueID> GateFactory(Gate::kEffectName, kBundleID, kViewName,
                                                    ModuleFolder::ResourceFolder(), kBundleName, Gate::kXMLFile);

Gate::Gate(IPlugInstanceInfo info, const IPlugResources* pResources)
  : EffectBase(info, pResources, kEffectName, kUniqueID, PLUGIN_GUID, "Dynamics")
{
  // Until the first block the kernel has reported nothing.
  mInfo.minGain = 2.0f;
  BuildWithEditor(kEffectName, [this](IGraphicsMac& editor) {
    StartKernel(mDsp, mInfo, kEffectName);
    // The kernel runs the input meter inside its own loop, where the meter's serial recurrence overlaps the
    // gate's work (cheaper than a pass of its own); the bypass keeps the meter falling here.
    mDsp.SetMeter(&mMeter, MiniDsp::MeterTap::kInput);
    AttachBackground(editor);
    ControlFactory factory;
    ReadParameters(kNumParams, kXMLFile);
    // The curves the knobs move along, whatever the description says.
    GetParam(kThreshold)->SetParamLaw(kLawDB);
    GetParam(kAttack)->SetParamLaw(kLawLog10);
    GetParam(kHold)->SetParamLaw(kLawLog);
    GetParam(kRelease)->SetParamLaw(kLawLog10);
    GetParam(kRange)->SetParamLaw(kLawDB);
    InitialiseControls(editor, factory);
    AttachMeters(factory, {&mLevel, &mGainReduction});
  });
}

Gate::~Gate() {}

float Gate::ms2tc(float ms) const
{
  return (float)((double)(10000.0f / ms) / GetSampleRate());
}

void Gate::SendCoefficient(short id, float value)
{
  mDsp.SetCoefficient(id, value);
}

void Gate::OnParamChange(int paramIdx)
{
  IMutexLock lock(this);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) return;
  double minVal, maxVal;
  pParam->GetBounds(&minVal, &maxVal);
  const float value = (float)pParam->mValue.Get();
  switch (paramIdx)
  {
    case kPower: mDsp.SetActive(pParam->GetNormalized() >= 0.5); break;
    case kThreshold:
      SendCoefficient(KyrGateDsp::kCloseThreshold, std::max(value - kHysteresisDb, (float)minVal));
      SendCoefficient(KyrGateDsp::kOpenThreshold, value);
      break;
    case kAttack: SendCoefficient(KyrGateDsp::kAttackStep, ms2tc(value)); break;
    case kHold: SendCoefficient(KyrGateDsp::kHoldLength, (float)(GetSampleRate() * (double)value / 1000.0)); break;
    case kRelease: SendCoefficient(KyrGateDsp::kReleaseStep, ms2tc(value)); break;
    case kRange: SendCoefficient(KyrGateDsp::kFloor, value); break;
    case kMode: SendCoefficient(KyrGateDsp::kMode, bm_nint((float)pParam->GetNormalized() * 4.0f)); break;
    default: break;
  }
}

void Gate::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  mBlock.Load(inputs, nFrames);
  // A mono track leaves input 1 silent; keyed and linked modes then work on the one channel there is.
  if (!IsInChannelConnected(1)) mBlock.DuplicateLeftInput(nFrames);
  if (mDsp.IsActive())
  {
    mDsp.Process(mBlock.in, 2, mBlock.out, 2, (unsigned long)nFrames);
    mLevel.store(mMeter.Level(), std::memory_order_relaxed);
  }
  else
    ProcessBypass(mBlock.in, mBlock.out, nFrames);
  mBlock.Store(outputs, nFrames);
  UpdateGainReductionMeter();
}

void Gate::ProcessBypass(float** in, float** out, int nFrames)
{
  mLevel.store(mMeter.bypass((unsigned long)nFrames), std::memory_order_relaxed);
  EffectBlock::Copy(in, out, nFrames);
}

void Gate::UpdateGainReductionMeter()
{
  CollectGainReduction(mInfo, mGainReduction);
}

int Gate::UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams)
{
  return EffectBase::UnserializeState(pChunk, startPos, includeParams);
}

void Gate::OnSampleRateChanged()
{
  mMeter.SetSampleRate(GetSampleRate());
  // Hosts reset the parameters at the starting rate before they set theirs; the times must follow.
  for (int idx : {kAttack, kHold, kRelease})
  {
    if (GetGUI()) GetGUI()->SetParameterFromGUI(idx, GetParam(idx)->GetNormalized());
    OnParamChange(idx);
  }
}
} // namespace Orvanne
