/*
 * Keeps a process-wide registry with two parts, built on first use: a map from unique ID to
 * factory, and a descriptor list that only grows. Registration fills both parts, and look-up reads
 * only the map.
 */
#include "IPlugFactory.h"

#include <cstdio>

IPlugFactoryList& GetIPlugFactoryList()
{
  static IPlugFactoryList sFactories;
  return sFactories;
}

IPlugDescriptorList& GetIPlugDescriptorList()
{
  static IPlugDescriptorList sDescriptors;
  return sDescriptors;
}

void RegisterIPlugFactory(IPlugFactory* pFactory)
{
  if (!pFactory) return;
  GetIPlugFactoryList()[pFactory->GetUniqueID()] = pFactory;
  IPlugDescriptor d;
  snprintf(d.mName, sizeof(d.mName), "%s", pFactory->GetName());
  d.mUniqueID = pFactory->GetUniqueID();
  // A repeated ID replaces the factory in the map but still appends a second descriptor, so the
  // list can hold more entries than the map.
  GetIPlugDescriptorList().push_back(d);
}

IPlugFactory* FindIPlugFactory(uint32_t uniqueID)
{
  const IPlugFactoryList& factories = GetIPlugFactoryList();
  const auto it = factories.find(uniqueID);
  return it == factories.end() ? nullptr : it->second;
}
