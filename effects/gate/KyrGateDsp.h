// The gate's DSP kernel: a 10-frame look-ahead noise gate that works in decibels (table-driven level estimate,
// 4-frame average, open/close thresholds with hold, attack and release slopes, floor) in five key and link modes,
// and reports the smallest gain it applied in word 2 of the info block.
#pragma once

#include "dsp/MiniDsp.h"

class KyrGateDsp : public MiniDsp
{
public:
  // Coefficient ids.
  enum
  {
    kOpenThreshold = 0,   // dB
    kCloseThreshold = 1,  // dB
    kFloor = 2,           // dB, the range
    kAttackStep = 3,      // dB per sample while opening
    kHoldLength = 4,      // samples, rounded to a whole number
    kReleaseStep = 5,     // dB per sample while closed
    kMode = 6             // 0..4, rounded; any other whole number keys and gates as 3
  };

  // The dynamic range of a 32-bit word in dB: the level of silence and the gain that is exactly 0.
  static constexpr float SILENCE_DB = 192.6592f;
  static constexpr int LOOKAHEAD = 10;

  KyrGateDsp();

  // Wires the sensor to words 0 (input) and 1 (output) and takes over the info block for word 2.
  // Host thread; never blocks.
  bool init() override;

  // Word 2 = 1.0, then the sensor is suspended. Gain, hold, level history and delay lines are kept.
  // Host thread under the plug mutex; never blocks.
  void suspend() override;

  // Two inputs, two outputs (channel counts are not looked at). Audio thread; allocates nothing.
  void Process(float** inputs, long nInputs, float** outputs, long nOutputs, unsigned long frames) override;

  // Non-finite values are ignored; steps below 0 count as 0, a hold below 0 as 0. Host thread.
  void SetCoefficient(short id, float value) override;

  // One sample of the gain computer keyed by the larger of |a| and |b|; returns the linear gain to apply.
  float getGR(float a, float b);
  float getGR(float x);

  // The two table-driven converters of the gain computer, on their own: a level in dB of |x| <= 1 (within
  // about 0.1 dB down to -180 dB; 0 and non-finite read as -SILENCE_DB), and 10^(dB/20) (exactly 1 at 0 dB and
  // above, exactly 0 at -SILENCE_DB and below).
  static float levelDb(float x);
  static float dbToGain(float db);

private:
  float mGain;        // dB, 0 = open
  int mHoldCount;
  float mOpenThreshold;
  float mCloseThreshold;
  float mAttackStep;
  float mReleaseStep;
  float mFloor;
  float mFloorGain;   // dbToGain(mFloor)
  int mHoldLength;
  float mLevelHistory[4];
  float mLevelSum;
  int mHistoryPos;
  float mDelayL[LOOKAHEAD];
  float mDelayR[LOOKAHEAD];
  int mDelayPos;
  int mClosed;
  KernelInfo* mGateInfo;
  int mMode;
};
