/*
 * Connects the plug-in to its reverb kernel. The constructor starts the kernel and builds the
 * editor. OnParamChange turns each normalized parameter into kernel coefficients through
 * SendCoefficient. ProcessDoubleReplacing runs either the kernel or the bypass on a float block,
 * and both paths store a meter level in mLevel for the editor to read. GetTailSize depends on the
 * size parameter only.
 */
#include "Reverb.h"

#include "dsp/Maths.h"
#include "plug/ModuleFolder.h"

#include <algorithm>
#include <cmath>

namespace Orvanne
{
const IPlugGUID PLUGIN_GUID = EffectGUID(Reverb::kUniqueID);

IPlugFactoryImpl<Reverb, Reverb::kUniqueID> ReverbFactory(Reverb::kEffectName, kBundleID, kViewName,
                                                          ModuleFolder::ResourceFolder(), kBundleName,
                                                          Reverb::kXMLFile);

Reverb::Reverb(IPlugInstanceInfo info, const IPlugResources* pResources)
  : EffectBase(info, pResources, kEffectName, kUniqueID, PLUGIN_GUID, "Reverb")
{
  BuildWithEditor(kEffectName, [this](IGraphicsMac& editor) {
    StartKernel(mDsp, mInfo, kEffectName);
    // The kernel runs the output meter as part of its block; the bypass keeps the meter falling here.
    mDsp.SetMeter(&mMeter, MiniDsp::MeterTap::kOutput);
    AttachBackground(editor);
    ControlFactory factory;
    ReadParameters(kNumParams, kXMLFile);
    InitialiseControls(editor, factory);
    AttachMeters(factory, {&mLevel});
  });
}

Reverb::~Reverb() {}

void Reverb::SendCoefficient(short id, float value)
{
  mDsp.SetCoefficient(id, value);
}

void Reverb::OnParamChange(int paramIdx)
{
  IMutexLock lock(this);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) return;
  const double n = pParam->GetNormalized();
  switch (paramIdx)
  {
    case kPower: mDsp.SetActive(n >= 0.5); break;
    case kMix:
      // Wet is n squared and dry is its complement, so the two always sum to 1: n = 0.5 gives 0.25
      // wet and 0.75 dry.
      SendCoefficient(LumivexVerbKernel::kWet, (float)(n * n));
      SendCoefficient(LumivexVerbKernel::kDry, (float)(1.0 - n * n));
      break;
    case kSize: SendCoefficient(LumivexVerbKernel::kRoomSize, (float)n); break;
    case kDamping: SendCoefficient(LumivexVerbKernel::kDamping, (float)(1.0 - n)); break;
    case kTone:
    {
      // Below the middle a low-pass whose cutoff rises to Nyquist; from the middle up a high-pass rising from 0.
      const double t = std::clamp(n, 0.0, 1.0);
      double x;
      if (t >= 0.5)
      {
        SendCoefficient(LumivexVerbKernel::kToneForm, 1.0f);
        // In the upper half, t = 0.75 maps to 0.5, and 0.5^5 = 0.03125 gives fc = 0.015625. At t =
        // 0.5, fc is 0 and the pole sent is exactly 1.
        x = bm_pow((t - 0.5) * 2.0, 5.0);
      }
      else
      {
        SendCoefficient(LumivexVerbKernel::kToneForm, 0.0f);
        // In the lower half, t = 0 maps to 0.2, which cubes to 0.008 and gives fc = 0.004. As t
        // nears 0.5 the base nears 1 and fc nears 0.5.
        x = bm_pow((t * (double)0.8f + (double)0.1f) * 2.0, 3.0);
      }
      const float fc = (float)(x * 0.5);
      // The pole is exp(-2 pi fc), with fc in cycles per sample; fc = 0.5 gives exp(-pi), about
      // 0.043.
      SendCoefficient(LumivexVerbKernel::kTone, bm_exp(fc * -6.2831855f));
      break;
    }
    default: break;
  }
}

void Reverb::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  // Both paths work on mBlock's float channels, and Store writes them back to the host's doubles
  // after either one.
  mBlock.Load(inputs, nFrames);
  if (mDsp.IsActive())
  {
    mDsp.Process(mBlock.in, 2, mBlock.out, 2, (unsigned long)nFrames);
    mLevel.store(mMeter.Level(), std::memory_order_relaxed);
  }
  else
    ProcessBypass(mBlock.in, mBlock.out, nFrames);
  mBlock.Store(outputs, nFrames);
}

void Reverb::ProcessBypass(float** in, float** out, int nFrames)
{
  mLevel.store(mMeter.bypass((unsigned long)nFrames), std::memory_order_relaxed);
  EffectBlock::Copy(in, out, nFrames);
}

int Reverb::UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams)
{
  return EffectBase::UnserializeState(pChunk, startPos, includeParams);
}

void Reverb::OnSampleRateChanged()
{
  mMeter.SetSampleRate(GetSampleRate());
}

int Reverb::GetTailSize()
{
  IParam* pSize = GetParam(kSize);
  if (!pSize) return EffectBase::GetTailSize();
  const double feedback = 0.7 + 0.28 * std::clamp(pSize->GetNormalized(), 0.0, 1.0);
  // Each pass round the longest loop takes the level down by -20 log10(feedback) dB.
  const double passes = std::ceil(kTailDb / (-20.0 * std::log10(feedback)));
  return (int)passes * kLongestComb;
}
} // namespace Orvanne
