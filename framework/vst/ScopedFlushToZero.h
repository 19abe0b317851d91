// Runs a scope with subnormal floating-point numbers flushed to zero (results and operands), then gives the
// caller's thread its own floating-point control state back. Host process entries use it: a host may call
// with any state, and subnormals in feedback paths cost far more time than they are worth.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#include <cstdint>

class ScopedFlushToZero
{
public:
#if defined(__SSE__) || defined(__x86_64__)
  // MXCSR flush-to-zero (bit 15) and denormals-are-zero (bit 6).
  static constexpr unsigned kFlags = 0x8040u;
  ScopedFlushToZero() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | kFlags); }
  ~ScopedFlushToZero() { _mm_setcsr(mSaved); }
  static unsigned Current() { return _mm_getcsr(); }
#elif defined(__aarch64__)
  // FPCR flush-to-zero (bit 24) covers both inputs and results.
  static constexpr uint64_t kFlags = 1ull << 24;
  ScopedFlushToZero() : mSaved(Read()) { Write(mSaved | kFlags); }
  ~ScopedFlushToZero() { Write(mSaved); }
  static uint64_t Current() { return Read(); }
#else
  static constexpr unsigned kFlags = 0;
  static unsigned Current() { return 0; }
#endif
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
#if defined(__SSE__) || defined(__x86_64__)
  unsigned mSaved;
#elif defined(__aarch64__)
  static uint64_t Read()
  {
    uint64_t v;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(v));
    return v;
  }
  static void Write(uint64_t v) { __asm__ __volatile__("msr fpcr, %0" : : "r"(v)); }
  uint64_t mSaved;
#endif
};
