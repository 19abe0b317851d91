// The float working buffers of an effect's audio path, two in and two out, and the conversions between them and
// the host's double buffers. They are sized outside the audio path, so that a block never allocates.
#pragma once

#include <vector>

namespace Orvanne
{
class EffectBlock
{
public:
  static constexpr int kChannels = 2;

  // Room for `frames` frames per channel; the buffers start silent. Host thread (construction, block-size
  // change); allocates.
  void Resize(int frames)
  {
    const size_t n = frames > 0 ? (size_t)frames : 0;
    mStorage.assign(n * 2 * kChannels, 0.0f);
    for (int c = 0; c < kChannels; ++c)
    {
      in[c] = mStorage.data() + (size_t)c * n;
      out[c] = mStorage.data() + (size_t)(kChannels + c) * n;
    }
    mFrames = (int)n;
  }
  int Frames() const { return mFrames; }

  // The host's first two channels, rounded to float. The framework never passes more frames than the block
  // size the buffers were sized to. Audio thread.
  void Load(double* const* inputs, int nFrames)
  {
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < nFrames; ++i) in[c][i] = (float)inputs[c][i];
  }
  // The float outputs into the host's first two channels. Audio thread.
  void Store(double* const* outputs, int nFrames) const
  {
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < nFrames; ++i) outputs[c][i] = (double)out[c][i];
  }
  // Two channels unchanged from one set of buffers into another: the power-off path. Audio thread.
  static void Copy(float* const* from, float* const* to, int nFrames)
  {
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < nFrames; ++i) to[c][i] = from[c][i];
  }
  // Input 0 also into input 1, so that a mono track keys and gates as its one channel. Audio thread.
  void DuplicateLeftInput(int nFrames)
  {
    for (int i = 0; i < nFrames; ++i) in[1][i] = in[0][i];
  }

  float* in[kChannels] = {};
  float* out[kChannels] = {};

private:
  std::vector<float> mStorage;
  int mFrames = 0;
};
} // namespace Orvanne
