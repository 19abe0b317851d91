// Four-character identifiers (plug-in IDs, preset IDs) as the 32-bit numbers hosts store, first character in
// the most significant byte, without multi-character literals.
#pragma once

#include <cstdint>

constexpr uint32_t FourCharCode(char a, char b, char c, char d)
{
  return ((uint32_t)(unsigned char)a << 24) | ((uint32_t)(unsigned char)b << 16) |
         ((uint32_t)(unsigned char)c << 8) | (uint32_t)(unsigned char)d;
}

static_assert(FourCharCode('q', 'k', 'e', 'q') == 0x716B6571u, "first character in the high byte");
