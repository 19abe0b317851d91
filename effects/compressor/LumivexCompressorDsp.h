// The compressor's DSP kernel: ramped input gain, a stereo-linked peak detector in a scaled log2 domain, a
// smoothed hard-knee gain computer, a fixed-point exponential back to a linear gain, and a ramped output gain.
// It reports the smallest gain it applied in word 2 of the kernel info block.
#pragma once

#include <memory>

#include "dsp/LinearRamp.h"
#include "dsp/MiniDsp.h"

class LumivexCompressorDsp : public MiniDsp
{
public:
  // Coefficient ids, in the units the effect sends them.
  enum ECoefficient : unsigned short
  {
    kInputGain = 0,   // linear gain, ramped over 512 frames
    kOutputGain = 1,  // linear gain, ramped over 512 frames
    kThreshold = 2,   // dB / 64
    kRatio = 3,       // (1 - 1/ratio) * 0.5
    kAttack = 4,      // -exp(-1 / (attack time * rate))
    kRelease = 5,     // exp(-1 / (release time * rate))
  };

  static constexpr int NOISE_SIZE = 4096;

  LumivexCompressorDsp();
  ~LumivexCompressorDsp() override;

  // Takes over the info block (word 2 = 1.0), wires the sensor (input -> word 0, output -> word 1) and builds
  // the noise table. False only when the table cannot be allocated. Host thread; allocates.
  bool init() override;
  // Releases the noise table; Process is silent until the next init. Host thread.
  void free() override;
  // Word 2 = 1.0, then the sensor is suspended and reset; gain state, ramps and noise position are kept.
  // Host thread under the plug mutex.
  void suspend() override;
  // Always two inputs and two outputs, whatever the counts say; in place allowed. Audio thread, no allocation.
  void Process(float** inputs, long nInputs, float** outputs, long nOutputs, unsigned long frames) override;
  // Ids above 5 (as unsigned 16-bit) and non-finite values are ignored. Host thread under the plug mutex.
  void SetCoefficient(short id, float value) override;

  // When the base's info block is set, takes it over and sets word 2 to 1.0; false without one.
  bool reset_info();

  // About log2(a)/32 for 2^-15.5 <= a <= 1, levelling off at -0.4978245 below; a above 1 (or NaN) reads as 1.
  static float ApproxLg(float a);
  // 2^(-128 x) in fixed point for 0 <= x < 31/128; 1 at or below 0, and 0 from 31/128 on (NaN included), so
  // the gain never turns negative however deep the reduction.
  static float ApproxExp(float x);

  // Word 2 = min(word 2, x). Audio thread.
  void MaybeUpdateGrMeter(float x);

  // The gain computer's state, for inspection: smoothed overshoot and gain reduction (gain = 2^(-128 gr)).
  float GetOvershoot() const { return mOvershoot; }
  float GetGainReduction() const { return mGainReduction; }

private:
  // Process without the meter.
  void Compress(float** inputs, float** outputs, unsigned long frames);

  struct NoiseRing
  {
    float* data;
    int size;
    int position;
  };
  struct NoiseDeleter
  {
    void operator()(float* p) const { MiniDsp::freeFloats(p); }
  };

  KernelInfo* mInfoBlock;
  float mAttackGain;
  float mAttackCoef;
  float mThreshold;
  float mReleaseCoef;
  float mRatio;
  float mOvershoot;
  float mGainReduction;
  LinearRamp mInGain;
  LinearRamp mOutGain;
  std::unique_ptr<float[], NoiseDeleter> mNoiseTable;
  NoiseRing mRing;
};
