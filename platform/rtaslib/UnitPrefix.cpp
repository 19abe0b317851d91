/*
 * Serves the prefix table as a fixed array through a [begin, end) range; lookup compares names
 * exactly, so "m" and "M" are different entries.
 */
#include "UnitPrefix.h"

#include <cstring>

namespace
{
const UnitPrefix kPrefixes[] = {
  {"a", 1e-18}, {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"m", 1e-3}, {"", 1.0},
  {"k", 1e3},   {"M", 1e6},   {"G", 1e9},   {"T", 1e12}, {"P", 1e15}, {"E", 1e18},
};
} // namespace

const UnitPrefix* StandardUnitPrefixesBegin()
{
  return kPrefixes;
}

const UnitPrefix* StandardUnitPrefixesEnd()
{
  return kPrefixes + sizeof(kPrefixes) / sizeof(kPrefixes[0]);
}

const UnitPrefix* FindStandardUnitPrefix(const char* name)
{
  const UnitPrefix* p = StandardUnitPrefixesBegin();
  // A null name skips the loop and answers end, as an unknown name does.
  for (; name && p != StandardUnitPrefixesEnd(); ++p)
    if (!strcmp(p->name, name)) return p;
  return StandardUnitPrefixesEnd();
}
