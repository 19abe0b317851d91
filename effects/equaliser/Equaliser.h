// The four-band equaliser as a plug-in: seventeen parameters mapped onto four filter sections, whose designs
// go to the equaliser kernel, and the output level meter.
#pragma once

#include "EffectBase.h"
#include "LumivexEqDsp.h"
#include "LumivexEqSection.h"
#include "dsp/KernelInfo.h"
#include "dsp/PPMAnalyser.h"

#include <atomic>
#include <memory>

namespace Orvanne
{
class Equaliser : public EffectBase
{
public:
  enum EParams
  {
    kPower = 0,
    kInputGain,
    kOutputGain,
    kLowType,
    kLowGain,
    kLowFreq,
    kLowQ,
    kLowMidGain,
    kLowMidFreq,
    kLowMidQ,
    kHighMidGain,
    kHighMidFreq,
    kHighMidQ,
    kHighType,
    kHighGain,
    kHighFreq,
    kHighQ,
    kNumParams
  };
  static constexpr uint32_t kUniqueID = FourCharCode('q', 'k', 'e', 'q');
  static constexpr char kEffectName[] = "Orvanne Equaliser";
  static constexpr char kXMLFile[] = "equaliser.xml";
  static constexpr int kSections = LumivexEqDsp::kBiquads;

  // Throws std::runtime_error when the description, an image or the kernel fails; the user is told first.
  // Host thread (instance creation).
  Equaliser(IPlugInstanceInfo info, const IPlugResources* pResources);
  ~Equaliser() override;

  // Host or editor thread; holds the plug mutex throughout (may block on it).
  void OnParamChange(int paramIdx) override;
  // Audio thread, under the plug mutex; allocates nothing.
  using EffectBase::ProcessDoubleReplacing;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  // Host thread; the base's state.
  int UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams) override;
  // Host thread, under the plug mutex: the meter follows the new rate and every section is designed afresh.
  void OnSampleRateChanged() override;

  // The power-off path: the inputs unchanged, the filters keeping their state, the meter falling. Audio thread.
  void ProcessBypass(float** in, float** out, int nFrames);

  // What the editor's meter shows: the output level. Any thread.
  const std::atomic<float>& Level() const { return mLevel; }
  // A section's settings and design, for inspection. Under the plug mutex.
  const LumivexEqSection& Section(int idx) const { return *mSections[idx]; }

protected:
  // The parameters reach the kernel through these two: a gain, and the five coefficients of one biquad (0 low,
  // 1 low-mid, 2 high-mid, 3 high). Under the plug mutex. Until the filters first run, a biquad's coefficients
  // are kept here; the filters' first block writes the last ones kept into the kernel, past these two.
  virtual void SendCoefficient(short id, float value);
  virtual void SendCoefs(int biquad, const double* coefs);

private:
  // The section and the field a parameter sets.
  enum EField
  {
    kType,
    kGain,
    kFrequency,
    kQ
  };
  struct Target
  {
    int section;
    EField field;
  };
  static Target TargetOf(int paramIdx);
  void WriteCoefs(int biquad, const double* coefs);

  std::unique_ptr<LumivexEqSection> mSections[kSections];
  PPMAnalyser mMeter;
  KernelInfo mInfo{};
  std::atomic<float> mLevel{0.0f};
  LumivexEqDsp mDsp;
  // Under the plug mutex: whether the filters have run a block, and the coefficients waiting for it, by biquad.
  bool mFiltersRan = false;
  bool mWaiting[kSections] = {false, false, false, false};
  double mWaitingCoefs[kSections][5] = {};
};
} // namespace Orvanne
