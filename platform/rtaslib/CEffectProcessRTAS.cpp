/*
 * Answers the DAE block size through the process's group; without a group or an answer it reports
 * unavailable and 0.
 */
#include "CEffectProcessRTAS.h"

#include "CEffectGroup.h"

int CEffectProcessRTAS::GetBlockSizeQuery(bool* available) const
{
  const CEffectGroup* pGroup = GetGroup();
  const bool answered = pGroup && pGroup->DAEBlockSizeAvailable();
  if (available) *available = answered;
  return answered ? pGroup->DAEBlockSize() : 0;
}
