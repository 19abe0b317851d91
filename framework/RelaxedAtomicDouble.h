// A double that one thread may write while another reads it, with no ordering promised beyond the value itself.
// It reads and assigns like a plain double so that owners keep writing parameter values directly.
#pragma once

#include <atomic>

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
