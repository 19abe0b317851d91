// Lets a test make heap allocations fail on demand, to check the code that must survive std::bad_alloc (a
// kernel's init answering false instead of throwing). It replaces the global operator new and delete, so include
// it in exactly one source file of a test executable.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace failalloc
{
// How many more allocations succeed before every further one throws; negative: all succeed.
inline std::atomic<long> gAllowed{-1};

// While alive, the first `allowed` allocations succeed and the later ones throw std::bad_alloc. Keep the scope
// to the call under test: the test framework allocates too.
class Scope
{
public:
  explicit Scope(long allowed) { gAllowed = allowed; }
  ~Scope() { gAllowed = -1; }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};
} // namespace failalloc

// Out of line, so that the compiler never pairs an inlined malloc with a delete expression and warns.
[[gnu::noinline]] void* operator new(std::size_t n)
{
  long allowed = failalloc::gAllowed.load();
  while (allowed > 0 && !failalloc::gAllowed.compare_exchange_weak(allowed, allowed - 1)) {}
  if (allowed == 0) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return ::operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The non-throwing forms (factories use them) fail the same way and pair with the same delete.
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
  try
  {
    return ::operator new(n);
  }
  catch (...)
  {
    return nullptr;
  }
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept
{
  return ::operator new(n, tag);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
