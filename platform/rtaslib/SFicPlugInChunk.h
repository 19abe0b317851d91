// One state chunk as the library and the host exchange it: a 56-byte header whose first word is the record's
// total size, then the data. The host allocates fSize bytes; nothing may read past them.
#pragma once

#include <cstddef>
#include <cstdint>

struct SFicPlugInChunk
{
  static constexpr int kHeaderSize = 56;
  int32_t fSize;
  uint8_t header[52];
  uint8_t data[1];
};

static_assert(offsetof(SFicPlugInChunk, data) == SFicPlugInChunk::kHeaderSize, "data starts at byte 56");
