/*
 * Builds the bundle's effect types from the factory registry. The constructor sets maker, product
 * and group value, and Initialize registers the view type after the library's own setup. For each
 * registered descriptor, AddEffectTypes asks a temporary plug instance for its name, category and
 * legal layouts. From that it adds a mono type (effect ID + 1, stem format 0) and/or a stereo type
 * (effect ID, stem format 1), both carrying the effect's ID as product ID.
 */
#include "IPlugNoUIGroup.h"

#include "IPlugNoUIView.h"
#include "plug/IPlugFactory.h"

#include "CEffectTypeRTAS.h"

#include <memory>

namespace
{
// Builds one type of an effect (mono: one channel, ID + 1) and hands it to the group.
void AddType(CEffectGroup& group, const IPlugBase& plug, uint32_t typeID, uint32_t productID, int category,
             int stemFormat, IPlugRTASCreator creator)
{
  // The unique_ptr frees the type if a setter throws before the group takes it.
  std::unique_ptr<CEffectTypeRTAS> type(new CEffectTypeRTAS(typeID, productID, category));
  type->SetNames(plug.GetEffectName());
  type->SetStyle(IPlugNoUIGroup::kTypeStyle);
  for (int value : IPlugNoUIGroup::kTypeValues) type->AddTypeValue(value);
  type->SetStemFormats(stemFormat, stemFormat, 0);
  type->SetProcessCreator(creator, 0);
  CEffectTypeRTAS* pType = type.get();
  group.AddEffectType(type.release());
  // The side-chain value is added through the kept raw pointer, after ownership has passed to the
  // group.
  if (plug.LegalIO(-1, -1, 1)) pType->AddTypeValue(IPlugNoUIGroup::kSideChainTypeValue);
}
} // namespace

IPlugNoUIGroup::IPlugNoUIGroup()
{
  SetMaker(kMakerName, kMakerCode);
  SetProduct(kProductName, kProductCode);
  AddGroupValue(kGroupValue);
}

void IPlugNoUIGroup::Initialize()
{
  CEffectGroup::Initialize();
  RegisterViewType(kViewTypeName, &IPlugNoUIView::Create);
}

void IPlugNoUIGroup::AddEffectTypes()
{
  const IPlugDescriptorList descriptors = GetIPlugDescriptorList();
  for (const IPlugDescriptor& descriptor : descriptors)
  {
    const uint32_t id = descriptor.mUniqueID;
    IPlugFactory* pFactory = FindIPlugFactory(id);
    if (!pFactory) continue;
    IPlugInstanceInfo info;
    info.mHostCallback = -1;
    // Each temporary instance is deleted at the end of its iteration.
    const std::unique_ptr<IPlugBase> plug(pFactory->Create(info));
    if (!plug) continue;
    const int category = GetRTASCategory(plug.get());
    // Example: a descriptor with ID 1000 yields mono type 1001 and stereo type 1000, both with
    // product 1000; the process constructor maps 1001 back through id - 1.
    if (plug->LegalIO(-1, 1, -1)) AddType(*this, *plug, id + 1, id, category, 0, pFactory->GetRTASCreatorMono());
    if (plug->LegalIO(-1, 2, -1)) AddType(*this, *plug, id, id, category, 1, pFactory->GetRTASCreator());
  }
}

int GetRTASCategory(int plugType)
{
  switch (plugType)
  {
    case IPlugBase::kPlugTypeInstrument: return 2048;
    case IPlugBase::kPlugTypeReverb: return 8;
    case IPlugBase::kPlugTypeDynamics: return 2;
    case IPlugBase::kPlugTypeEQ: return 1;
    case 5: return 0;
    default: return 8192;
  }
}

int GetRTASCategory(const IPlugBase* pPlug)
{
  // A null plug is classed as kPlugTypeEffect.
  return GetRTASCategory(pPlug ? pPlug->GetPlugType() : IPlugBase::kPlugTypeEffect);
}
