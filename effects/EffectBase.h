// The base of the suite's four effects: the host interface of the build (VST 2, or RTAS in the RTAS bundle),
// the identity they share, and the identifiers that build hands to the editor. The RTAS bundle and its tests
// compile the effect sources a second time with ORVANNE_RTAS defined; nothing else in an effect changes. It is
// header-only so that each build compiles it with its own switch.
#pragma once

#ifdef ORVANNE_RTAS
#include "rtas/IPlugRTAS.h"
#else
#include "vst/IPlugVST.h"
#endif

#include "EffectBlock.h"
#include "dsp/MiniDsp.h"
#include "editor/IGraphicsMac.h"
#include "plug/FourCharCode.h"
#include "plug/IPlugFactory.h"
#include "plug/IPlugResources.h"
#include "plug/IPlugXML.h"
#include "suite/ControlFactory.h"
#include "suite/VUMeter.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace Orvanne
{
#ifdef ORVANNE_RTAS
using EffectHost = IPlugRTAS;
// The bundle identifier the factories register and the editor is given, and the suffix of the view's class name.
inline constexpr char kBundleID[] = "com.halvenor.rtas.Orvanne Plug-in Suite";
inline constexpr char kViewClassNameSuffix[] = "_rtas";
#else
using EffectHost = IPlugVST;
inline constexpr char kBundleID[] = "com.halvenor.vst.Orvanne Plug-in Suite";
inline constexpr char kViewClassNameSuffix[] = "_vst";
#endif

inline constexpr char kMakerName[] = "Halvenor";
inline constexpr char kBundleName[] = "Orvanne Plug-in Suite.component";
inline constexpr char kViewName[] = "Orvanne_Plug_in_Suite_View";
inline constexpr uint32_t kManufacturerCode = FourCharCode('Q', 'V', 'R', 'M');
inline constexpr int kVendorVersion = 0x0107;

// The first two words of every effect's GUID; the manufacturer code and the effect's ID follow.
inline constexpr IPlugGUID EffectGUID(uint32_t uniqueID)
{
  return IPlugGUID{{0xF2AEE70Du, 0x00DE4F4Eu, kManufacturerCode, uniqueID}};
}

class EffectBase : public EffectHost
{
public:
  // Stereo or mono in and out, one preset, no MIDI, state chunks, no latency. Takes over pResources at once, as
  // the host interface's base does. Host thread (instance creation); throws what the host interface throws.
  EffectBase(IPlugInstanceInfo info, const IPlugResources* pResources, const char* effectName, uint32_t uniqueID,
             IPlugGUID guid, const char* plugType)
    : EffectHost(info, pResources, ParameterCount(pResources), "1-1+0 2-2+0", 1, effectName, "", kMakerName, "", "",
                 kVendorVersion, (int)uniqueID, (int)kManufacturerCode, guid, 0, false, true, plugType)
  {
    mBlock.Resize(GetBlockSize());
  }

  // The working buffers follow the host's block size. Host thread, under the plug mutex; allocates, and throws
  // when it cannot, which keeps the previous block size.
  void OnBlockSizeChanged() override { mBlock.Resize(GetBlockSize()); }

protected:
  // The float buffers every block of the effect's audio path runs in.
  EffectBlock mBlock;

  // Makes the editor of the description's size and runs `steps` (which may throw std::runtime_error) with it
  // and a control factory, then hands the editor to the plug. A failed step is shown to the user in a message box
  // headed "Halvenor - <effect>" and then thrown on; the editor, with whatever controls it holds, is deleted.
  // Host thread (construction).
  template <class Steps>
  void BuildWithEditor(const char* effectName, Steps steps)
  {
    IPlugXML* pXML = GetResources() ? GetResources()->GetXML() : nullptr;
    auto pEditor = std::make_unique<IGraphicsMac>(this, pXML ? pXML->mWidth : 0, pXML ? pXML->mHeight : 0, 0);
    pEditor->SetBundleID(kBundleID);
    pEditor->SetClassNameSuffix(kViewClassNameSuffix);
    try
    {
      steps(*pEditor);
    }
    catch (const std::runtime_error& e)
    {
      WDL_String header, message, icon;
      header.SetFormatted(256, "%s - %s", kMakerName, effectName);
      message.Set(e.what());
      pEditor->ShowMessageBox(header, message, icon, 0);
      throw;
    }
    AttachGraphics(pEditor.release());
  }

  // The description's background behind everything; throws the image loader's error when it cannot be loaded.
  void AttachBackground(IGraphicsMac& editor)
  {
    IPlugXML* pXML = GetResources() ? GetResources()->GetXML() : nullptr;
    editor.AttachBackground(pXML ? pXML->mBackgroundID : 0, pXML ? pXML->mBackgroundFile.c_str() : "", -1, 1, false);
  }

  // The description's controls, made by the suite's factory; throws the description's errors.
  void InitialiseControls(IGraphicsMac& editor, ControlFactory& factory)
  {
    IPlugXML* pXML = GetResources() ? GetResources()->GetXML() : nullptr;
    if (pXML) pXML->InitialiseControls(this, &editor, &factory);
  }

  // The first meters the factory made show the given values, in document order; a missing meter is no error.
  static void AttachMeters(const ControlFactory& factory, std::initializer_list<const std::atomic<float>*> values)
  {
    size_t k = 0;
    for (const std::atomic<float>* value : values)
    {
      if (k < factory.mMeters.size() && factory.mMeters[k]) factory.mMeters[k]->AttachInput(value);
      ++k;
    }
  }

  // The parameter count of the description; 0 without a loaded one. Cannot throw: it is evaluated while the
  // base's arguments are, before the base owns the resources.
  static int ParameterCount(const IPlugResources* pResources) noexcept
  {
    IPlugXML* pXML = pResources ? pResources->GetXML() : nullptr;
    return pXML && pXML->IsLoaded() ? pXML->NParams() : 0;
  }

  // Reads the description's parameters into the plug and checks that there are at least `needed`; throws
  // std::runtime_error ("<file> defines N parameters, M expected") otherwise. Host thread (construction).
  void ReadParameters(int needed, const char* xmlFile)
  {
    IPlugXML* pXML = GetResources() ? GetResources()->GetXML() : nullptr;
    if (!pXML || !pXML->IsLoaded())
      throw std::runtime_error(std::string(xmlFile) + " cannot be read" +
                               (pXML ? ": " + pXML->GetLoadError() : std::string()));
    pXML->InitialiseParameters(this, false, nullptr, nullptr);
    if (NParams() < needed)
      throw std::runtime_error(std::string(xmlFile) + " defines " + std::to_string(NParams()) + " parameters, " +
                               std::to_string(needed) + " expected");
  }

  // Points the kernel at the info block and starts it; throws std::runtime_error when it cannot start.
  // Host thread (construction); allocates.
  static void StartKernel(MiniDsp& kernel, KernelInfo& info, const char* effectName)
  {
    kernel.SetInfoBlock(&info);
    if (!kernel.init()) throw std::runtime_error(std::string(effectName) + " could not start its signal processing");
  }

  // The smallest gain the kernel applied since the last call, into `gainReduction`; a block without one (the
  // kernel left its marker 2.0) keeps the value shown. Audio thread.
  static void CollectGainReduction(KernelInfo& info, std::atomic<float>& gainReduction)
  {
    static constexpr float kNoNewMinimum = 2.0f;
    const float x = info.minGain;
    info.minGain = kNoNewMinimum;
    if (x != kNoNewMinimum) gainReduction.store(x, std::memory_order_relaxed);
  }
};
} // namespace Orvanne
