/*
 * Implements the chunk's append and read primitives over its typed buffer. PutBytes grows the
 * buffer and copies in, and GetBytes copies out from a position; PutStr, GetStr, Put, Get and
 * PutChunk build on these two. Sizes stay within int range. Reads answer the position after what
 * they read, so calls chain, and -1 signals failure.
 */
#include "ByteChunk.h"

#include <climits>
#include <cstring>
#include <new>

int ByteChunk::PutBytes(const void* pSrc, int nBytes)
{
  const int64_t oldSize = Size();
  if (nBytes < 0 || (nBytes > 0 && !pSrc)) return -1;
  const int64_t newSize = oldSize + nBytes;
  // The sum is formed in 64 bits, so 2147483000 + 1000 is caught here instead of wrapping to a
  // negative int.
  if (newSize > INT_MAX) return -1;
  try
  {
    mBytes.Resize((int)newSize);
  }
  catch (const std::bad_alloc&)
  {
    return -1;
  }
  if (nBytes > 0) memcpy(mBytes.Get() + oldSize, pSrc, (size_t)nBytes);
  return (int)newSize;
}

int ByteChunk::GetBytes(void* pDest, int nBytes, int startPos) const
{
  if (startPos < 0 || nBytes < 0) return -1;
  const int64_t endPos = (int64_t)startPos + nBytes;
  if (endPos > Size()) return -1;
  if (nBytes > 0) memcpy(pDest, mBytes.Get() + startPos, (size_t)nBytes);
  return (int)endPos;
}

int ByteChunk::PutStr(const char* str)
{
  const size_t len = str ? strlen(str) : 0;
  if (len > (size_t)INT_MAX) return -1;
  const int32_t n = (int32_t)len;
  const int64_t oldSize = Size();
  if (Put(&n) < 0) return -1;
  if (PutBytes(str, n) < 0)
  {
    // Drops the length already appended, so a failed PutStr leaves the chunk as it was.
    Resize((int)oldSize);
    return -1;
  }
  return Size();
}

int ByteChunk::GetStr(WDL_String* pStr, int startPos) const
{
  int32_t len = 0;
  const int pos = Get(&len, startPos);
  if (pos < 0 || len < 0) return -1;
  const int64_t endPos = (int64_t)pos + len;
  if (len > 0 && endPos <= Size() && pStr)
  {
    pStr->Set("");
    pStr->Append(reinterpret_cast<const char*>(mBytes.Get() + pos), len);
  }
  return endPos > INT_MAX ? -1 : (int)endPos;
}

int ByteChunk::PutChunk(const ByteChunk* pRHS)
{
  return pRHS ? PutBytes(pRHS->GetBytes(), pRHS->Size()) : Size();
}

int ByteChunk::Resize(int newSize)
{
  mBytes.Resize(newSize);  // the buffer value-initialises what it adds
  return Size();
}

bool ByteChunk::IsEqual(const ByteChunk* pRHS) const
{
  return pRHS && pRHS->Size() == Size() && (Size() == 0 || !memcmp(pRHS->GetBytes(), GetBytes(), (size_t)Size()));
}
