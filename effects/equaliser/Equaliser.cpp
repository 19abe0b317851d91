#include "Equaliser.h"

#include "LumivexHF.h"
#include "LumivexLF.h"
#include "LumivexParametric.h"
#include "dsp/Maths.h"
#include "plug/ModuleFolder.h"

#include <algorithm>

namespace Orvanne
{
const IPlugGUID PLUGIN_GUID = EffectGUID(Equaliser::kUniqueID);

IPlugFactoryImpl<Equaliser, Equaliser::kUniqueID> EqualiserFactory(Equaliser::kEffectName, kBundleID, kViewName,
                                                                   ModuleFolder::ResourceFolder(), kBundleName,
                                                                   Equaliser::kXMLFile);

Equaliser::Equaliser(IPlugInstanceInfo info, const IPlugResources* pResources)
  : EffectBase(info, pResources, kEffectName, kUniqueID, PLUGIN_GUID, "Eq")
{
  BuildWithEditor(kEffectName, [this](IGraphicsMac& editor) {
    const float rate = (float)GetSampleRate();
    mSections[0] = std::make_unique<LumivexLF>(rate, kSectionLow, kSectPass);
    mSections[1] = std::make_unique<LumivexParametric>(rate, kSectionLowMid, kSectParametric);
    mSections[2] = std::make_unique<LumivexParametric>(rate, kSectionHighMid, kSectParametric);
    mSections[3] = std::make_unique<LumivexHF>(rate, kSectionHigh, kSectPass);
    StartKernel(mDsp, mInfo, kEffectName);
    // The kernel runs the output meter as part of its block; the bypass keeps the meter falling here.
    mDsp.SetMeter(&mMeter, MiniDsp::MeterTap::kOutput);
    // Silent until the gain parameters arrive.
    mDsp.SetCoefficient(LumivexEqDsp::kInputGainId, 0.0f);
    mDsp.SetCoefficient(LumivexEqDsp::kOutputGainId, 0.0f);
    AttachBackground(editor);
    ControlFactory factory;
    ReadParameters(kNumParams, kXMLFile);
    InitialiseControls(editor, factory);
    // The frequencies move along a logarithmic curve, whatever the description says.
    for (int idx : {kLowFreq, kLowMidFreq, kHighMidFreq, kHighFreq}) GetParam(idx)->SetParamLaw(kLawLog);
    AttachMeters(factory, {&mLevel});
  });
}

Equaliser::~Equaliser() {}

void Equaliser::SendCoefficient(short id, float value)
{
  mDsp.SetCoefficient(id, value);
}

void Equaliser::SendCoefs(int biquad, const double* coefs)
{
  // Nothing has been heard through a filter that has not run, so there is nothing for its coefficients to glide
  // from: the latest design waits for the first block. Gliding instead from whatever came first (the rate hook's
  // design from the starting values, or one parameter's design before the next) made a new flat insert overshoot
  // its input.
  if (!mFiltersRan)
  {
    std::copy_n(coefs, 5, mWaitingCoefs[biquad]);
    mWaiting[biquad] = true;
    return;
  }
  WriteCoefs(biquad, coefs);
}

void Equaliser::WriteCoefs(int biquad, const double* coefs)
{
  EqCoefficient list[5];
  for (int k = 0; k < 5; ++k) list[k] = EqCoefficient{LumivexEqDsp::CoefficientId(biquad, k), coefs[k]};
  mDsp.SetCoefficientsDouble(5, list);
}

Equaliser::Target Equaliser::TargetOf(int paramIdx)
{
  switch (paramIdx)
  {
    case kLowType: return {0, kType};
    case kLowGain: return {0, kGain};
    case kLowFreq: return {0, kFrequency};
    case kLowQ: return {0, kQ};
    case kLowMidGain: return {1, kGain};
    case kLowMidFreq: return {1, kFrequency};
    case kLowMidQ: return {1, kQ};
    case kHighMidGain: return {2, kGain};
    case kHighMidFreq: return {2, kFrequency};
    case kHighMidQ: return {2, kQ};
    case kHighType: return {3, kType};
    case kHighGain: return {3, kGain};
    case kHighFreq: return {3, kFrequency};
    default: return {3, kQ};
  }
}

void Equaliser::OnParamChange(int paramIdx)
{
  IMutexLock lock(this);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam || paramIdx >= kNumParams) return;
  const float value = (float)pParam->mValue.Get();
  if (paramIdx == kPower)
  {
    mDsp.SetActive(pParam->GetNormalized() >= 0.5);
    return;
  }
  if (paramIdx == kInputGain || paramIdx == kOutputGain)
  {
    SendCoefficient(paramIdx == kInputGain ? LumivexEqDsp::kInputGainId : LumivexEqDsp::kOutputGainId,
                    wku::db2lin(value));
    return;
  }
  const Target target = TargetOf(paramIdx);
  LumivexEqSection& section = *mSections[target.section];
  switch (target.field)
  {
    case kType: section.type = value >= 0.5f ? kSectPass : kSectShelf; break;
    case kGain: section.gain = value; break;
    case kFrequency: section.frequency = value; break;
    case kQ: section.q = (float)pParam->GetNormalized() * 3.333f + 0.667f; break;
  }
  section.Recalc();
  SendCoefs(target.section, section.coefs);
}

void Equaliser::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  mBlock.Load(inputs, nFrames);
  if (mDsp.IsActive())
  {
    if (!mFiltersRan && nFrames > 0)
    {
      // These are the first coefficients the kernel's filters get, and a filter takes its first set from
      // silence at once rather than gliding to it: the waiting designs land whole with this block.
      mFiltersRan = true;
      for (int s = 0; s < kSections; ++s)
        if (mWaiting[s]) WriteCoefs(s, mWaitingCoefs[s]);
    }
    mDsp.Process(mBlock.in, 2, mBlock.out, 2, (unsigned long)nFrames);
    mLevel.store(mMeter.Level(), std::memory_order_relaxed);
  }
  else
    ProcessBypass(mBlock.in, mBlock.out, nFrames);
  mBlock.Store(outputs, nFrames);
}

void Equaliser::ProcessBypass(float** in, float** out, int nFrames)
{
  mLevel.store(mMeter.bypass((unsigned long)nFrames), std::memory_order_relaxed);
  EffectBlock::Copy(in, out, nFrames);
}

int Equaliser::UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams)
{
  return EffectBase::UnserializeState(pChunk, startPos, includeParams);
}

void Equaliser::OnSampleRateChanged()
{
  mMeter.SetSampleRate(GetSampleRate());
  for (int s = 0; s < kSections; ++s)
  {
    mSections[s]->sampleRate = (float)GetSampleRate();
    mSections[s]->Recalc();
    SendCoefs(s, mSections[s]->coefs);
  }
}
} // namespace Orvanne
