// The bundle's process group: it names the maker and the product, registers the "NoUIView" view type and
// publishes a mono and a stereo effect type for every effect whose factory is registered.
#pragma once

#include "CEffectGroup.h"

class IPlugBase;

class IPlugNoUIGroup : public CEffectGroup
{
public:
  // Maker "Halvenor" (QVRM), product "Orvanne Plug-in Suite" (1), group value 14. Host thread; may throw.
  IPlugNoUIGroup();

  // The library's own initialisation, then the view type. Host thread.
  void Initialize() override;
  // In registry order, a complete temporary instance of each effect tells its name, category and layouts; an
  // effect whose factory or instance is missing gets no type. Host thread; exceptions pass on.
  void AddEffectTypes() override;

  static constexpr const char* kMakerName = "Halvenor";
  static constexpr uint32_t kMakerCode = 0x5156524Du; // QVRM
  static constexpr const char* kProductName = "Orvanne Plug-in Suite";
  static constexpr uint32_t kProductCode = 1;
  static constexpr int kGroupValue = 14;
  static constexpr const char* kViewTypeName = "NoUIView";
  // Type values: every type's style, its value set, and the value of a type with one side-chain input.
  static constexpr int kTypeStyle = 6;
  static constexpr int kTypeValues[2] = {8, 48};
  static constexpr int kSideChainTypeValue = 5;
};

// The library's category of the plug's type: instrument 2048, reverb 8, dynamics 2, equaliser 1, 5 gives 0,
// anything else 8192. Any thread.
int GetRTASCategory(const IPlugBase* pPlug);
int GetRTASCategory(int plugType);
