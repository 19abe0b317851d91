// The library's standard table of unit prefixes that a continuous control may show its value with, from atto
// (1e-18) to exa (1e18). A control receives a range of it: [begin, end).
#pragma once

struct UnitPrefix
{
  const char* name;
  double multiplier;
};

// The whole table in ascending order; "" is the entry with multiplier 1, "E" the last one. Any thread.
const UnitPrefix* StandardUnitPrefixesBegin();
const UnitPrefix* StandardUnitPrefixesEnd();
// The table's entry of that name, or the table's end when there is none.
const UnitPrefix* FindStandardUnitPrefix(const char* name);
