// The reverb as a plug-in: power, mix, size, damping and a tone filter mapped onto the reverb kernel, the output
// level meter, and the length of the tail it reports to hosts.
#pragma once

#include "EffectBase.h"
#include "LumivexVerbKernel.h"
#include "dsp/KernelInfo.h"
#include "dsp/PPMAnalyser.h"

#include <atomic>

namespace Orvanne
{
class Reverb : public EffectBase
{
public:
  enum EParams
  {
    kPower = 0,
    kMix,
    kSize,
    kDamping,
    kTone,
    kNumParams
  };
  static constexpr uint32_t kUniqueID = FourCharCode('q', 'k', 'v', 'b');
  static constexpr char kEffectName[] = "Orvanne Reverb";
  static constexpr char kXMLFile[] = "reverb.xml";
  // The longest delay around a feedback loop (the right channel's longest comb), in samples.
  static constexpr int kLongestComb =
    LumivexVerbKernel::COMB_LENGTHS[LumivexVerbKernel::NUM_COMBS - 1] + LumivexVerbKernel::STEREO_SPREAD;
  // The tail ends where the loop has fallen by this much.
  static constexpr double kTailDb = 90.0;

  // Throws std::runtime_error when the description, an image or the kernel fails; the user is told first.
  // Host thread (instance creation).
  Reverb(IPlugInstanceInfo info, const IPlugResources* pResources);
  ~Reverb() override;

  // Host or editor thread; holds the plug mutex throughout (may block on it).
  void OnParamChange(int paramIdx) override;
  // Audio thread, under the plug mutex; allocates nothing.
  using EffectBase::ProcessDoubleReplacing;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  // Host thread; the base's state.
  int UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams) override;
  // Host thread, under the plug mutex: the meter follows the new rate (the delays are in samples).
  void OnSampleRateChanged() override;
  // Frames until the longest loop has fallen by kTailDb at the current size. Host thread; never blocks.
  int GetTailSize() override;

  // The power-off path: the inputs unchanged, the meter falling. Audio thread.
  void ProcessBypass(float** in, float** out, int nFrames);

  // What the editor's meter shows: the output level. Any thread.
  const std::atomic<float>& Level() const { return mLevel; }

protected:
  // Every coefficient the effect writes into its kernel passes here. Under the plug mutex.
  virtual void SendCoefficient(short id, float value);

private:
  PPMAnalyser mMeter;
  KernelInfo mInfo{};
  std::atomic<float> mLevel{0.0f};
  LumivexVerbKernel mDsp;
};
} // namespace Orvanne
