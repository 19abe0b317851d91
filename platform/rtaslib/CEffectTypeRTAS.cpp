#include "CEffectTypeRTAS.h"

namespace
{
// The only link from a process constructor to the type that creates it (the creator takes no argument). It is
// a link, not state: set only while Create() runs, on the thread that runs it.
thread_local CEffectTypeRTAS* tCreatingType = nullptr;

class CreatingScope
{
public:
  explicit CreatingScope(CEffectTypeRTAS* pType) : mPrevious(tCreatingType) { tCreatingType = pType; }
  ~CreatingScope() { tCreatingType = mPrevious; }
  CreatingScope(const CreatingScope&) = delete;
  CreatingScope& operator=(const CreatingScope&) = delete;

private:
  CEffectTypeRTAS* mPrevious;
};
} // namespace

CEffectTypeRTAS::CEffectTypeRTAS(uint32_t typeID, uint32_t productID, int category)
  : mTypeID(typeID), mProductID(productID), mCategory(category)
{
}

CEffectTypeRTAS::~CEffectTypeRTAS() {}

CProcess* CEffectTypeRTAS::Create()
{
  if (!mCreator) return nullptr;
  CreatingScope scope(this);
  return mCreator();
}

CEffectTypeRTAS* CEffectTypeRTAS::CreatingType()
{
  return tCreatingType;
}
