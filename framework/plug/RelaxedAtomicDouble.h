// A double that one thread may write while another reads it, with no ordering promised beyond the value itself.
// It reads and assigns like a plain double so that owners keep writing parameter values directly.
#pragma once

#include <atomic>

// GCC 12 reports an inlined atomic access through a pointer it cannot prove non-null (a parameter looked up by
// index, say) as an overflow of a zero-size region; a plain double in the same place draws no warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"

class RelaxedAtomicDouble
{
public:
  RelaxedAtomicDouble(double v = 0.0) : mV(v) {}
  RelaxedAtomicDouble(const RelaxedAtomicDouble&) = delete;

  RelaxedAtomicDouble& operator=(double v)
  {
    mV.store(v, std::memory_order_relaxed);
    return *this;
  }
  RelaxedAtomicDouble& operator=(const RelaxedAtomicDouble& other) { return *this = other.Get(); }

  operator double() const { return Get(); }
  double Get() const { return mV.load(std::memory_order_relaxed); }

private:
  std::atomic<double> mV;
};

#pragma GCC diagnostic pop
