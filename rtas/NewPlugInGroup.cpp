// The group factory the library's bundle entry calls, in a file of its own so that a test of the entry can put
// its own in place.
#include "IPlugNoUIGroup.h"

#include "RTASEntry.h"

CEffectGroup* NewPlugInGroup()
{
  return new IPlugNoUIGroup;
}
