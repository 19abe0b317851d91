/*
 * Builds the compressor effect and its registered factory, and turns its parameters into kernel
 * coefficients. Construction starts the kernel, points it at the level meter, reads the
 * description's parameters, sets their laws and display, then makes the controls and links the
 * level and gain-reduction meters. Each parameter change is converted under the plug mutex; each
 * block is rounded to float, run through the kernel or the bypass, written back as double, and the
 * gain-reduction value is then collected. A sample-rate change resends the attack and release,
 * whose coefficients depend on the rate.
 */
#include "Compressor.h"

#include "dsp/Maths.h"
#include "editor/IGraphics.h"
#include "plug/ModuleFolder.h"

namespace Orvanne
{
const IPlugGUID PLUGIN_GUID = EffectGUID(Compressor::kUniqueID);

IPlugFactoryImpl<Compressor, Compressor::kUniqueID> CompressorFactory(Compressor::kEffectName, kBundleID, kViewName,
                                                                      ModuleFolder::ResourceFolder(), kBundleName,
                                                                      Compressor::kXMLFile);

Compressor::Compressor(IPlugInstanceInfo info, const IPlugResources* pResources)
  : EffectBase(info, pResources, kEffectName, kUniqueID, PLUGIN_GUID, "Dynamics")
{
  BuildWithEditor(kEffectName, [this](IGraphicsMac& editor) {
    StartKernel(mDsp, mInfo, kEffectName);
    // The kernel runs the level meter on the side parameter 7 chooses (the input until it says otherwise), before
    // or after its own work; the bypass keeps the meter falling here.
    mDsp.SetMeter(&mMeter, MiniDsp::MeterTap::kInput);
    AttachBackground(editor);
    ControlFactory factory;
    ReadParameters(kNumParams, kXMLFile);
    // These lookups run only after ReadParameters has read the description and checked that it
    // defines at least kNumParams parameters.
    IParam* pRatio = GetParam(kRatio);
    pRatio->SetParamLaw(kLawLog);
    pRatio->mRatioFormat = "%2.1f:1";
    pRatio->SetDisplayText(kInfiniteRatio, "OO:1", false);
    GetParam(kAttack)->SetParamLaw(kLawLog2);
    GetParam(kRelease)->SetParamLaw(kLawLog2);
    InitialiseControls(editor, factory);
    AttachMeters(factory, {&mLevel, &mGainReduction});
  });
}

Compressor::~Compressor() {}

void Compressor::SendCoefficient(short id, float value)
{
  mDsp.SetCoefficient(id, value);
}

void Compressor::OnParamChange(int paramIdx)
{
  IMutexLock lock(this);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) return;
  const float value = (float)pParam->mValue.Get();
  const double rate = GetSampleRate();
  switch (paramIdx)
  {
    // The effect is on when the normalized value is at least 0.5.
    case kPower: mDsp.SetActive(pParam->GetNormalized() >= 0.5); break;
    case kInputGain:
    case kOutputGain:
      // Decibels to linear gain: -6 dB gives 10^(-0.3), about 0.501.
      SendCoefficient(paramIdx == kInputGain ? LumivexCompressorDsp::kInputGain : LumivexCompressorDsp::kOutputGain,
                      (float)bm_pow(10.0, (double)value / 20.0));
      break;
    case kThreshold: SendCoefficient(LumivexCompressorDsp::kThreshold, value * 0.015625f); break;
    case kRatio: SendCoefficient(LumivexCompressorDsp::kRatio, value * 0.5f); break;
    case kAttack:
      // Attack is in milliseconds: 10 ms at 48 kHz gives exp(-1/480), about 0.99792, sent negated.
      SendCoefficient(LumivexCompressorDsp::kAttack, -(float)bm_exp(-1.0 / (((double)value / 1000.0) * rate)));
      break;
    // Release is in seconds: 0.1 s at 48 kHz gives exp(-1/4800), about 0.999792.
    case kRelease: SendCoefficient(LumivexCompressorDsp::kRelease, (float)bm_exp(-1.0 / (rate * (double)value))); break;
    case kMeterSource:
    {
      const bool input = pParam->GetNormalized() >= 0.5;
      // From the next block the kernel meters the chosen side (blocks run under this same mutex).
      mDsp.SetMeter(&mMeter, input ? MiniDsp::MeterTap::kInput : MiniDsp::MeterTap::kOutput);
      break;
    }
    default: break;
  }
}

void Compressor::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  mBlock.Load(inputs, nFrames);
  if (mDsp.IsActive())
  {
    mDsp.Process(mBlock.in, 2, mBlock.out, 2, (unsigned long)nFrames);
    mLevel.store(mMeter.Level(), std::memory_order_relaxed);
  }
  else
    ProcessBypass(mBlock.in, mBlock.out, nFrames);
  mBlock.Store(outputs, nFrames);
  // Runs on both paths; a block in which the kernel recorded no new minimum keeps the value shown.
  UpdateGainReductionMeter();
}

void Compressor::ProcessBypass(float** in, float** out, int nFrames)
{
  mLevel.store(mMeter.bypass((unsigned long)nFrames), std::memory_order_relaxed);
  EffectBlock::Copy(in, out, nFrames);
}

void Compressor::UpdateGainReductionMeter()
{
  CollectGainReduction(mInfo, mGainReduction);
}

int Compressor::UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams)
{
  return EffectBase::UnserializeState(pChunk, startPos, includeParams);
}

void Compressor::OnSampleRateChanged()
{
  mMeter.SetSampleRate(GetSampleRate());
  // Hosts reset the parameters at the starting rate before they set theirs; the times must follow.
  for (int idx : {kAttack, kRelease})
  {
    // The editor is updated first, then the coefficient is recomputed at the new rate.
    if (GetGUI()) GetGUI()->SetParameterFromPlug(idx, GetParam(idx)->GetNormalized(), true);
    OnParamChange(idx);
  }
}
} // namespace Orvanne
