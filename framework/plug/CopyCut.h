// Copying a C string into a fixed-size field of the framework (names, labels, font names), cutting what does not
// fit.
#pragma once

#include <stddef.h>
#include <string.h>

// Copies at most maxLen characters of src into dst and always terminates it, so dst needs maxLen + 1 bytes.
// A null src reads as empty. Reads no further into src than it copies.
inline void CopyCut(char* dst, const char* src, size_t maxLen)
{
  size_t n = 0;
  if (src)
    while (n < maxLen && src[n]) ++n;
  if (n) memcpy(dst, src, n);
  dst[n] = '\0';
}
