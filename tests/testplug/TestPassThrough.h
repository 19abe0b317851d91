// A pass-through effect for testing the VST host interface as a host sees it: a power switch and a gain,
// and parameters of every kind and several laws that do nothing but be stored and shown.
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
