// Coarse input and output level sensor embedded in every DSP kernel: once per 64-frame period it classes each
// side's peak as silent (0), present (1) or near full scale (2), rises at once and falls only after a hold of
// 1000 periods, and writes the state into a word of the kernel info block.
#pragma once

#include <cmath>
#include <cstdint>

class KyrIOSensor
{
public:
  static constexpr float LOW_THRESHOLD = 1e-4f;        // -80 dBFS
  static constexpr float HIGH_THRESHOLD = 0.9716280f;  // -0.25 dBFS
  static constexpr uint32_t PERIOD = 64;
  static constexpr int32_t HOLD_PERIODS = 1000;

  KyrIOSensor();

  // Where each side writes its state; null targets are never written. Kernel init (host thread).
  void SetTargets(int32_t* inputTarget, int32_t* outputTarget);

  // Counts, states, peaks and holds to 0, and 0 written through each non-null target. Thresholds, targets and
  // the suspended flag stay. Host or audio thread; never blocks.
  void Reset();

  // suspend: suspended, then Reset. resume: clears the flag only, so the next period starts from state 0.
  void Suspend();
  void Resume();
  bool IsSuspended() const { return mSuspended; }

  // One frame of the input side, then of the output side. Audio thread.
  void processIO(float inL, float inR, float outL, float outR)
  {
    processInput(inL, inR);
    processOutput(outL, outR);
  }
  // The two sides separately, for kernels that feed them at different points of their per-frame work.
  void processInput(float a, float b) { processSide(mIn, a, b); }
  void processOutput(float a, float b) { processSide(mOut, a, b); }

  // The same for a whole block of one side: only each period's peak matters, so the frames of a period are
  // reduced to their peak in one pass (four at a time where the processor has SSE2) and the period is closed
  // at its boundary. Gives exactly the states processInput/processOutput give frame by frame.
  void processInputBlock(const float* a, const float* b, unsigned long n) { processSideBlock(mIn, a, b, n); }
  void processOutputBlock(const float* a, const float* b, unsigned long n) { processSideBlock(mOut, a, b, n); }

  int32_t InputState() const { return mIn.state; }
  int32_t OutputState() const { return mOut.state; }

private:
  struct Side
  {
    int32_t* target;
    int32_t hold;
    int32_t state;
    float peak;
    uint32_t count;  // only its value modulo 64 matters; 2^32 is a multiple of 64, so wrapping is harmless
  };

  void processSide(Side& side, float a, float b)
  {
    if (mSuspended) return;
    const float fa = std::fabs(a), fb = std::fabs(b);
    const float x = fa > fb ? fa : fb;  // a NaN sample never raises the peak
    ++side.count;
    if (x > side.peak) side.peak = x;
    if ((side.count % PERIOD) == 0) endPeriod(side);
  }

  void processSideBlock(Side& side, const float* a, const float* b, unsigned long n);
  // The peak after frames [0, n) of a and b, starting from peak, with the frame-by-frame rule.
  static float blockPeak(float peak, const float* a, const float* b, unsigned long n);
  void endPeriod(Side& side);
  static void resetSide(Side& side);

  float mLow;
  float mHigh;
  bool mSuspended;
  Side mIn;
  Side mOut;
};
