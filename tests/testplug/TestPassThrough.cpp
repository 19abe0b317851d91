#include "TestPassThrough.h"

#include "plug/FourCharCode.h"
#include "plug/IPlugResources.h"
#include "plug/IPlugXML.h"
#include "plug/ModuleFolder.h"

#include <cmath>
#include <stdexcept>

namespace
{
int ParameterCount(const IPlugResources* pResources)
{
  IPlugXML* pXML = pResources ? pResources->GetXML() : nullptr;
  return pXML && pXML->IsLoaded() ? pXML->NParams() : 0;
}

constexpr uint32_t kUniqueID = FourCharCode('q', 'k', 't', 'p');

IPlugFactoryImpl<Orvanne::TestPassThrough, kUniqueID> sTestPassThroughFactory(
  "Orvanne Test Pass-Through", "", "", ModuleFolder::ResourceFolder(), "Orvanne Plug-in Suite.component",
  "testplug.xml");
} // namespace

namespace Orvanne
{
TestPassThrough::TestPassThrough(IPlugInstanceInfo info, const IPlugResources* pResources)
  : TestPassThroughBase(info, pResources, ParameterCount(pResources), "1-1+0 2-2+0", 1, "Orvanne Test Pass-Through", "",
             "Halvenor", "https://example.invalid", "support@example.invalid", 0x0107, (int)kUniqueID,
             (int)FourCharCode('Q', 'V', 'R', 'M'), IPlugGUID{{0, 0, FourCharCode('Q', 'V', 'R', 'M'), kUniqueID}}, 0,
             false, true, "Effect")
{
  if (NParams() != kNumParams)
    throw std::runtime_error("There was an error loading a resource, please re-install this software");
  pResources->GetXML()->InitialiseParameters(this, false, nullptr, nullptr);
}

void TestPassThrough::OnParamChange(int paramIdx)
{
  IMutexLock lock(this);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) return;
  if (paramIdx == kPower) mActive = pParam->mValue >= 0.5;
  if (paramIdx == kGain) mGain = std::pow(10.0, pParam->mValue / 20.0);
}

void TestPassThrough::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  const int nIn = NInChannels(), nOut = NOutChannels();
  for (int c = 0; c < nOut; ++c)
    for (int i = 0; i < nFrames; ++i)
    {
      const double gain = mActive.load(std::memory_order_relaxed) ? mGain.load(std::memory_order_relaxed) : 1.0;
      outputs[c][i] = c < nIn ? inputs[c][i] * gain : 0.0;
    }
}
} // namespace Orvanne
