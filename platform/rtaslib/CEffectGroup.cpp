/*
 * Holds the maker, product, group values, view types and effect types that the suite declares
 * while the group is built. BuildEffectTypes runs the suite's AddEffectTypes hook only on its
 * first call.
 */
#include "CEffectGroup.h"

#include "CEffectTypeRTAS.h"

CEffectGroup::CEffectGroup() {}

CEffectGroup::~CEffectGroup() {}

void CEffectGroup::Initialize()
{
  mInitialized = true;
}

void CEffectGroup::BuildEffectTypes()
{
  // The flag is set before the hook runs, so a hook that throws is not run again by a later call.
  if (mTypesBuilt) return;
  mTypesBuilt = true;
  AddEffectTypes();
}

void CEffectGroup::SetMaker(const char* name, uint32_t code)
{
  mMakerName = name ? name : "";
  mMakerCode = code;
}

void CEffectGroup::SetProduct(const char* name, uint32_t code)
{
  mProductName = name ? name : "";
  mProductCode = code;
}

void CEffectGroup::AddGroupValue(int value)
{
  mGroupValues.push_back(value);
}

void CEffectGroup::RegisterViewType(const char* name, CustomViewCreator creator)
{
  mViewTypes.emplace_back(name ? name : "", creator);
}

void CEffectGroup::AddEffectType(CEffectTypeRTAS* pType)
{
  // Wrapping first deletes the type if push_back throws; pType stays valid afterwards because the
  // vector now owns that same object.
  std::unique_ptr<CEffectTypeRTAS> owned(pType);
  if (!owned) return;
  mTypes.push_back(std::move(owned));
  pType->SetGroup(this);
}

CustomViewCreator CEffectGroup::FindViewType(const char* name) const
{
  for (const auto& entry : mViewTypes)
    if (name && entry.first == name) return entry.second;
  return nullptr;
}
