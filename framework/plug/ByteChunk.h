// A growable byte buffer in which plug state travels between the plug and its host. Values are stored as
// their raw bytes in host byte order, unaligned; a read position of -1 means the buffer was too short.
#pragma once

#include "WDL_String.h"
#include "WDL_TypedBuf.h"

#include <cstdint>
#include <type_traits>

class ByteChunk
{
public:
  ByteChunk() = default;

  // Appends the value's bytes; answers the new size, or -1 (chunk unchanged) when the append failed.
  template <class T>
  int Put(const T* pVal)
  {
    static_assert(std::is_trivially_copyable<T>::value, "only plain values travel in a chunk");
    return PutBytes(pVal, (int)sizeof(T));
  }

  // Copies a value from startPos; answers the position after it, or -1 with *pVal unchanged when the
  // position is negative or the chunk ends before the value's last byte.
  template <class T>
  int Get(T* pVal, int startPos) const
  {
    static_assert(std::is_trivially_copyable<T>::value, "only plain values travel in a chunk");
    return GetBytes(pVal, (int)sizeof(T), startPos);
  }

  // A 32-bit length followed by the text's bytes, no terminator.
  int PutStr(const char* str);
  // Reads a string written by PutStr. A length that cannot be read, or a negative one, answers -1. The
  // destination takes the bytes only when they lie inside the chunk; the answer is the position after them
  // either way, so a following read fails when they ran past the end.
  int GetStr(WDL_String* pStr, int startPos) const;

  int PutBytes(const void* pSrc, int nBytes);
  int GetBytes(void* pDest, int nBytes, int startPos) const;
  int PutChunk(const ByteChunk* pRHS);

  void Clear() { mBytes.Resize(0); }
  int Size() const { return mBytes.GetSize(); }
  // Bytes added by growing are zero; answers the new size.
  int Resize(int newSize);
  unsigned char* GetBytes() { return mBytes.Get(); }
  const unsigned char* GetBytes() const { return mBytes.Get(); }
  bool IsEqual(const ByteChunk* pRHS) const;

private:
  WDL_TypedBuf<unsigned char> mBytes;
};
