/*
 * Creates a new RTAS process for the plug with the given unique ID.
 */
#include "IPlugNoUIProcessRTAS.h"
#include "plug/IPlugFactory.h"

CProcess* NewRTASProcess(uint32_t uniqueID)
{
  return new IPlugNoUIProcessRTAS(uniqueID);
}
