// A growable block of raw bytes; stands in for the utility heap buffer.
#pragma once

#include "WDL_TypedBuf.h"

// The typed buffer of bytes, seen through untyped pointers.
class WDL_HeapBuf
{
public:
  void* Get() { return mBytes.Get(); }
  const void* Get() const { return mBytes.Get(); }
  int GetSize() const { return mBytes.GetSize(); }
  // Resizes to n bytes (n < 0 counts as 0); existing bytes are kept, new ones are zero.
  void* Resize(int n) { return mBytes.Resize(n); }

private:
  WDL_TypedBuf<unsigned char> mBytes;
};
