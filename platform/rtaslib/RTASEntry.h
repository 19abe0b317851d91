// The bundle's two exported entries and the group factory the suite defines for them.
#pragma once

class CEffectGroup;

// The suite's process group for this bundle; may answer null or throw. Host thread.
CEffectGroup* NewPlugInGroup();

extern "C"
{
// Makes and initialises the group: 0 with *ppGroup set, -7003 without a group, a CDAEError's code, or -7401 for
// any other exception (then *ppGroup is null). Host thread.
__attribute__((visibility("default"))) int NewMachOPlugIn(CEffectGroup** ppGroup);
// Deletes the group. Host thread.
__attribute__((visibility("default"))) void CloseMachOPlugIn(CEffectGroup* pGroup);
}
