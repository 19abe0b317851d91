/*
 * Times a plug-in with a noise input built once. It makes one untimed pass, then `runs` timed
 * passes through the float or double replacing call, each pass giving nanoseconds per frame.
 * TimeProcessing chooses the sample type and returns an empty result for a non-positive block
 * size, run count or sample rate.
 */
#include "ProcessTimer.h"

#include "HostBuffers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

// The vector is taken by value, so sorting leaves the caller's copy alone. An even count averages
// the two middle values, so {4, 1, 3, 2} gives 2.5; an empty one gives 0.
double Median(std::vector<double> values)
{
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

namespace {
// The input holds whole blocks; block b of a run reads block b modulo their count.
template <class T>
double RunOnce(TestHost& host, HostBuffers<T>& in, HostBuffers<T>& out, int blockSize, long blocks)
{
  // For steady noise the input is exactly one block, so every block reads offset 0.
  const long inputBlocks = std::max(1, in.Frames() / blockSize);
  auto start = std::chrono::steady_clock::now();
  for (long b = 0; b < blocks; ++b)
  {
    T** input = in.Get((int)(b % inputBlocks) * blockSize);
    if constexpr (sizeof(T) == sizeof(double))
      host.ProcessDouble(input, out.Get(), blockSize);
    else
      host.ProcessReplacing(input, out.Get(), blockSize);
  }
  auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return ns / (double(blocks) * blockSize);
}

template <class T>
ProcessTiming Time(TestHost& host, int blockSize, long frames, int runs, TimedInput input, double sampleRate)
{
  // A steady input needs one block; the gated one a whole period of the gate, in whole blocks.
  const long period = (long)(0.5 * sampleRate);
  // At 48000 Hz the period is 24000 frames; in blocks of 512 that rounds up to 47 blocks, 24064
  // frames.
  const long inputFrames =
    input == TimedInput::kNoise ? blockSize : std::max(1L, (period + blockSize - 1) / blockSize) * blockSize;
  HostBuffers<T> in(host.NumInputs(), (int)inputFrames), out(host.NumOutputs(), blockSize);
  std::mt19937 random(1);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  const float quiet = std::pow(10.0f, -34.0f / 20.0f);
  for (int c = 0; c < in.Channels(); ++c)
    for (long i = 0; i < inputFrames; ++i)
    {
      // The second half of each period is scaled by 10^(-34/20), about 0.02.
      const bool down = input == TimedInput::kGatedNoise && (i % period) >= period / 2;
      in[c][(size_t)i] = noise(random) * (down ? quiet : 1.0f);
    }
  long blocks = std::max(1L, (frames + blockSize - 1) / blockSize);
  ProcessTiming timing;
  RunOnce(host, in, out, blockSize, blocks);
  for (int r = 0; r < runs; ++r) timing.runsNsPerFrame.push_back(RunOnce(host, in, out, blockSize, blocks));
  timing.medianNsPerFrame = Median(timing.runsNsPerFrame);
  return timing;
}
}

ProcessTiming TimeProcessing(TestHost& host, int blockSize, long frames, int runs, bool doublePrecision,
                             TimedInput input, double sampleRate)
{
  if (blockSize <= 0 || runs <= 0 || !(sampleRate > 0.0)) return {};
  return doublePrecision ? Time<double>(host, blockSize, frames, runs, input, sampleRate)
                         : Time<float>(host, blockSize, frames, runs, input, sampleRate);
}
