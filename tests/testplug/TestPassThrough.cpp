/*
 * Builds the pass-through test effect. A file-scope factory registers it under its four-character
 * ID. The constructor checks the parameter count read from the XML description, sets the
 * parameters up from it and builds the editor. Parameter changes then feed two atomics that the
 * audio callback reads.
 */
#include "TestPassThrough.h"

#include "editor/IBitmapControl.h"
#include "editor/IGraphicsMac.h"
#include "plug/FourCharCode.h"
#include "plug/IPlugResources.h"
#include "plug/IPlugXML.h"
#include "plug/ModuleFolder.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{
// Gives 0 when there are no resources or the XML did not load, so the constructor's count check
// fails instead of the base class getting a made-up count.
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
  // Must come before GetXML: with null resources the count is 0, so this throws before pResources
  // is dereferenced.
  if (NParams() != kNumParams)
    throw std::runtime_error("There was an error loading a resource, please re-install this software");
  IPlugXML* pXML = pResources->GetXML();
  pXML->InitialiseParameters(this, false, nullptr, nullptr);

  auto pGraphics = std::make_unique<IGraphicsMac>(this, pXML->mWidth, pXML->mHeight);
  pGraphics->AttachBackground(pXML->mBackgroundID, pXML->mBackgroundFile.c_str());
  IBitmap strip = pGraphics->LoadIBitmap(IPlugXML::ImageID("testplug_switch.png"), "testplug_switch.png", 2);
  pGraphics->AttachControl(new IBitmapControl(
    this, kSwitchX, kSwitchY, ParamBinding(this, kPower, 0.0, 1.0, -1, 1, false, {}, false), &strip));
  // The unique_ptr frees the editor if any step above throws; once attached, it belongs to the
  // plug.
  AttachGraphics(pGraphics.release());
}

void TestPassThrough::OnParamChange(int paramIdx)
{
  IMutexLock lock(this);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) return;
  if (paramIdx == kPower) mActive = pParam->mValue >= 0.5;
  // Decibels become a linear factor: 0 dB gives 1.0, and 6 dB gives 10^0.3, about 1.995.
  if (paramIdx == kGain) mGain = std::pow(10.0, pParam->mValue / 20.0);
}

void TestPassThrough::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  const int nIn = NInChannels(), nOut = NOutChannels();
  for (int c = 0; c < nOut; ++c)
    for (int i = 0; i < nFrames; ++i)
    {
      const double gain = mActive.load(std::memory_order_relaxed) ? mGain.load(std::memory_order_relaxed) : 1.0;
      // Output channels with no matching input are filled with silence.
      outputs[c][i] = c < nIn ? inputs[c][i] * gain : 0.0;
    }
}
} // namespace Orvanne
