// The reverb's DSP kernel: per channel a tone filter on the scaled input, eight parallel damped feedback combs
// and four series diffusers, mixed with the dry input. The right channel's delay lines are 23 samples longer.
#pragma once

#include "dsp/MiniDsp.h"
#include "OnePole.h"
#include "allpass.h"
#include "comb.h"

class LumivexVerbKernel : public MiniDsp
{
public:
  static constexpr int NUM_COMBS = 8;
  static constexpr int NUM_ALLPASSES = 4;
  static constexpr int NUM_BUFFERS = 2 * (NUM_COMBS + NUM_ALLPASSES);
  static constexpr int STEREO_SPREAD = 23;  // samples added to every right-channel line
  // Left-channel delay lengths in samples, the same at every sample rate.
  static constexpr int COMB_LENGTHS[NUM_COMBS] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int ALLPASS_LENGTHS[NUM_ALLPASSES] = {556, 441, 341, 225};

  // Coefficient ids.
  enum
  {
    kRoomSize = 0,  // comb feedback = x * 0.28 + 0.7
    kDamping = 1,   // comb damp = x * 0.4
    kWet = 2,       // wet gain = 2x
    kDry = 3,       // dry gain = x
    kTone = 4,      // the tone filter's pole
    kToneForm = 5   // tone filter form, truncated: 0 low-pass, other high-pass (applies at the next kTone)
  };

  LumivexVerbKernel();
  ~LumivexVerbKernel() override;

  // Obtains the 24 delay lines (once; a second init reuses them), sets the starting feedbacks, damping and mix,
  // clears the lines and wires the sensor to words 0 (input) and 1 (output). Answers false when the lines
  // cannot be allocated. Host thread; allocates, may block.
  bool init() override;

  // Releases the delay lines; the kernel then outputs silence until init runs again. Idempotent.
  // Host thread; may block.
  void free() override;

  // Power off: clears the delay lines and the comb and tone filter states, then suspends the sensor.
  // Host thread under the plug mutex; never blocks.
  void suspend() override;

  // Two inputs, two outputs (distinct or the same buffers). Audio thread; allocates nothing.
  void Process(float** inputs, long nInputs, float** outputs, long nOutputs, unsigned long frames) override;

  // Non-finite values and unknown ids are ignored. Host thread under the plug mutex.
  void SetCoefficient(short id, float value) override;

  // Clears the 24 delay lines; filter states, positions and settings stay.
  void mute();
  void setroomsize(float x);
  void setdamp(float x);

  // Read-only views for tests and diagnostics; channel 0 is left, 1 right.
  const comb& GetComb(int channel, int k) const { return channel ? combR[k] : combL[k]; }
  const allpass& GetAllpass(int channel, int k) const { return channel ? allpassR[k] : allpassL[k]; }
  const OnePole& GetTone(int channel) const { return channel ? toneR : toneL; }

private:
  void clearFilterStates();
  bool statesFinite() const;

  float wetL, wetR, dryL, dryR;
  float accL, accR;
  OnePole toneL, toneR;
  comb combL[NUM_COMBS], combR[NUM_COMBS];
  allpass allpassL[NUM_ALLPASSES], allpassR[NUM_ALLPASSES];
  float* buffers[NUM_BUFFERS];
};
