// A pass-through effect for testing the VST host interface as a host sees it: a power switch and a gain,
// parameters of every kind and several laws that do nothing but be stored and shown, and a small editor (a
// background and the power switch) for the window layer's tests.
#pragma once

#ifdef ORVANNE_RTAS
#include "rtas/IPlugRTAS.h"
#else
#include "vst/IPlugVST.h"
#endif

#include <atomic>

namespace Orvanne
{
// The host interface follows the build, as the effects' does.
#ifdef ORVANNE_RTAS
typedef IPlugRTAS TestPassThroughBase;
#else
typedef IPlugVST TestPassThroughBase;
#endif

class TestPassThrough : public TestPassThroughBase
{
public:
  enum EParams
  {
    kPower = 0,
    kGain,
    kMode,
    kFrequency,
    kSteps,
    kTrim,
    kNumParams
  };

  // Where the editor's power switch sits (a 2-frame strip of 24 x 16: off, then on), for tests that click it.
  static constexpr int kSwitchX = 48, kSwitchY = 22, kSwitchW = 24, kSwitchH = 16;

  // Throws std::runtime_error when its description cannot be read. Host thread.
  TestPassThrough(IPlugInstanceInfo info, const IPlugResources* pResources);

  // Any thread; holds the plug mutex throughout, so a block never sees half a change.
  void OnParamChange(int paramIdx) override;
  // Audio thread, under the plug mutex: the input times the gain while powered, the input unchanged while not.
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;

private:
  // Read at every sample, so that a change landing in the middle of a block would show in its output.
  std::atomic<bool> mActive{true};
  std::atomic<double> mGain{1.0};
};
} // namespace Orvanne
