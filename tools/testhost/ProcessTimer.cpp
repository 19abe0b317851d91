#include "ProcessTimer.h"

#include "HostBuffers.h"

#include <algorithm>
#include <chrono>
#include <random>

double Median(std::vector<double> values)
{
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

namespace {
template <class T>
double RunOnce(TestHost& host, HostBuffers<T>& in, HostBuffers<T>& out, int blockSize, long blocks)
{
  auto start = std::chrono::steady_clock::now();
  for (long b = 0; b < blocks; ++b)
  {
    if constexpr (sizeof(T) == sizeof(double))
      host.ProcessDouble(in.Get(), out.Get(), blockSize);
    else
      host.ProcessReplacing(in.Get(), out.Get(), blockSize);
  }
  auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return ns / (double(blocks) * blockSize);
}

template <class T>
ProcessTiming Time(TestHost& host, int blockSize, long frames, int runs)
{
  HostBuffers<T> in(host.NumInputs(), blockSize), out(host.NumOutputs(), blockSize);
  std::mt19937 random(1);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  for (int c = 0; c < in.Channels(); ++c)
    for (auto& x : in[c]) x = noise(random);
  long blocks = std::max(1L, (frames + blockSize - 1) / blockSize);
  ProcessTiming timing;
  RunOnce(host, in, out, blockSize, blocks);
  for (int r = 0; r < runs; ++r) timing.runsNsPerFrame.push_back(RunOnce(host, in, out, blockSize, blocks));
  timing.medianNsPerFrame = Median(timing.runsNsPerFrame);
  return timing;
}
}

ProcessTiming TimeProcessing(TestHost& host, int blockSize, long frames, int runs, bool doublePrecision)
{
  if (blockSize <= 0 || runs <= 0) return {};
  return doublePrecision ? Time<double>(host, blockSize, frames, runs) : Time<float>(host, blockSize, frames, runs);
}
