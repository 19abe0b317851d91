// A growable array of plain values; stands in for the utility typed buffer.
#pragma once

#include <stddef.h>

#include <vector>

template <class T>
class WDL_TypedBuf
{
public:
  T* Get() { return mData.empty() ? nullptr : mData.data(); }
  const T* Get() const { return mData.empty() ? nullptr : mData.data(); }
  int GetSize() const { return (int)mData.size(); }
  // Resizes to n elements (n < 0 counts as 0); existing elements are kept, new ones value-initialised.
  T* Resize(int n)
  {
    mData.resize(n < 0 ? 0 : (size_t)n);
    return Get();
  }
  T* Add(const T& value)
  {
    mData.push_back(value);
    return &mData.back();
  }

private:
  std::vector<T> mData;
};
