// The compressor as a plug-in: eight parameters mapped onto the compressor kernel, a level meter on the input or
// the output, and the gain-reduction value the editor shows.
#pragma once

#include "EffectBase.h"
#include "LumivexCompressorDsp.h"
#include "dsp/KernelInfo.h"
#include "dsp/PPMAnalyser.h"

#include <atomic>

namespace Orvanne
{
class Compressor : public EffectBase
{
public:
  enum EParams
  {
    kPower = 0,
    kInputGain,
    kOutputGain,
    kThreshold,
    kRatio,
    kAttack,
    kRelease,
    kMeterSource,
    kNumParams
  };
  static constexpr uint32_t kUniqueID = FourCharCode('q', 'k', 'c', 'p');
  static constexpr char kEffectName[] = "Orvanne Compressor";
  static constexpr char kXMLFile[] = "compressor.xml";
  // The ratio parameter holds 1 - 1/ratio; this value, the double just below 0.99, is the top of its range and
  // reads as infinite.
  static constexpr double kInfiniteRatio = 0.98999999999999988;

  // Throws std::runtime_error when the description, an image or the kernel fails; the user is told first.
  // Host thread (instance creation).
  Compressor(IPlugInstanceInfo info, const IPlugResources* pResources);
  ~Compressor() override;

  // Host or editor thread; holds the plug mutex throughout (may block on it).
  void OnParamChange(int paramIdx) override;
  // Audio thread, under the plug mutex; allocates nothing.
  using EffectBase::ProcessDoubleReplacing;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  // Host thread; the base's state.
  int UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams) override;
  // Host thread, under the plug mutex: the meter and the kernel's time constants follow the new rate.
  void OnSampleRateChanged() override;
  // The block's smallest gain into the gain-reduction value. Audio thread, after every block.
  virtual void UpdateGainReductionMeter();

  // The power-off path: the inputs unchanged, the meter falling. Audio thread.
  void ProcessBypass(float** in, float** out, int nFrames);

  // What the editor's meters show: the level and the gain (1 = no reduction). Any thread.
  const std::atomic<float>& Level() const { return mLevel; }
  const std::atomic<float>& GainReduction() const { return mGainReduction; }

protected:
  // Every coefficient the effect writes into its kernel passes here. Under the plug mutex.
  virtual void SendCoefficient(short id, float value);

private:
  PPMAnalyser mMeter;
  KernelInfo mInfo{};
  std::atomic<float> mLevel{0.0f};
  std::atomic<float> mGainReduction{1.0f};
  LumivexCompressorDsp mDsp;
};
} // namespace Orvanne
