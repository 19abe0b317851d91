// Compiled into the bundle itself, not into a library: nothing in the bundle calls these, so a linker would
// leave them out of an archive.
#include "RTASEntry.h"

#include "CDAEError.h"
#include "CEffectGroup.h"

#include <memory>

int NewMachOPlugIn(CEffectGroup** ppGroup)
{
  if (ppGroup) *ppGroup = nullptr;
  try
  {
    std::unique_ptr<CEffectGroup> group(NewPlugInGroup());
    if (!group || !ppGroup) return kRTASNoGroupErr;
    group->Initialize();
    *ppGroup = group.release();
    return kRTASNoErr;
  }
  catch (const CDAEError& e)
  {
    return e.code;
  }
  catch (...)
  {
    return kRTASUnexpectedErr;
  }
}

void CloseMachOPlugIn(CEffectGroup* pGroup)
{
  delete pGroup;
}
