// A growable block of raw bytes; stands in for the utility heap buffer.
#pragma once

#include <vector>

class WDL_HeapBuf
{
public:
  void* Get() { return mData.empty() ? nullptr : mData.data(); }
  const void* Get() const { return mData.empty() ? nullptr : mData.data(); }
  int GetSize() const { return (int)mData.size(); }
  void* Resize(int n)
  {
    mData.resize(n < 0 ? 0 : (size_t)n);
    return Get();
  }

private:
  std::vector<unsigned char> mData;
};
