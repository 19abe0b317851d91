// Channel buffers as a host hands them to a plug-in: one array per channel and an array of their
// addresses, of float or double samples.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class HostBuffers
{
public:
  HostBuffers(int channels, int frames) { Resize(channels, frames); }

  void Resize(int channels, int frames)
  {
    mData.assign(channels < 0 ? 0 : channels, std::vector<T>(frames < 0 ? 0 : frames, T(0)));
    mPointers.resize(mData.size());
  }
  int Channels() const { return (int)mData.size(); }
  int Frames() const { return mData.empty() ? 0 : (int)mData[0].size(); }
  std::vector<T>& operator[](int channel) { return mData[channel]; }
  const std::vector<T>& operator[](int channel) const { return mData[channel]; }
  // The address array, each channel starting `offset` frames in.
  T** Get(int offset = 0)
  {
    for (std::size_t c = 0; c < mData.size(); ++c) mPointers[c] = mData[c].data() + offset;
    return mPointers.empty() ? nullptr : mPointers.data();
  }
  void Fill(T value)
  {
    for (auto& channel : mData) channel.assign(channel.size(), value);
  }

private:
  std::vector<std::vector<T>> mData;
  std::vector<T*> mPointers;
};
