// The gate as a plug-in: seven parameters mapped onto the gate kernel, the input level meter and the
// gain-reduction value the editor shows.
#pragma once

#include "EffectBase.h"
#include "KyrGateDsp.h"
#include "dsp/KernelInfo.h"
#include "dsp/PPMAnalyser.h"

#include <atomic>

namespace Orvanne
{
class Gate : public EffectBase
{
public:
  enum EParams
  {
    kPower = 0,
    kThreshold,
    kAttack,
    kHold,
    kRelease,
    kRange,
    kMode,
    kNumParams
  };
  static constexpr uint32_t kUniqueID = FourCharCode('q', 'k', 'g', 't');
  static constexpr char kEffectName[] = "Orvanne Gate";
  static constexpr char kXMLFile[] = "gate.xml";
  // The close threshold sits this far below the open one.
  static constexpr float kHysteresisDb = 6.0f;

  // Throws std::runtime_error when the description, an image or the kernel fails; the user is told first.
  // Host thread (instance creation).
  Gate(IPlugInstanceInfo info, const IPlugResources* pResources);
  ~Gate() override;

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

  // The kernel step of a time: dB per sample that moves the gain by 10 dB in `ms` milliseconds at the plug's
  // rate.
  float ms2tc(float ms) const;
  // The power-off path: the inputs unchanged and undelayed, the meter falling. Audio thread.
  void ProcessBypass(float** in, float** out, int nFrames);

  // What the editor's meters show: the input level and the gain (1 = no reduction). Any thread.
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
  KyrGateDsp mDsp;
};
} // namespace Orvanne
