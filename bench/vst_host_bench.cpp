// Cost of the VST host interface itself: the staged pass-through test plug-in driven through its exported
// entry point, per stereo frame, for the float, accumulating and double entries at block sizes 64 and 512.
// Everything but the copy is the interface: lock, flush-to-zero set and restored, conversion to and from
// double, and the pass-through's own loop. Beside them, what the largest block size costs a staged effect.
#include "KernelBench.h"

#include "HostBuffers.h"
#include "PluginModule.h"
#include "TestHost.h"
#include "plug/IPlugBase.h"

#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

namespace
{
// The build tree stages plug-ins in vst/ beside bench/.
std::string StagedPlugin(const std::string& name)
{
  char exe[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string path = n > 0 ? std::string(exe, (size_t)n) : std::string();
  path = path.substr(0, path.rfind('/'));
  path = path.substr(0, path.rfind('/'));
  return path + "/vst/" + name;
}

enum class Entry
{
  Replacing,
  Accumulating,
  Double
};

template <class T>
void RunEntry(benchmark::State& state, Entry entry)
{
  PluginModule module(StagedPlugin("OrvanneTestPassThrough.so"));
  TestHost host;
  if (!module.IsLoaded() || !host.Create(module.EntryPoint()))
  {
    state.SkipWithError("the staged test plug-in could not be loaded");
    return;
  }
  const int block = (int)state.range(0);
  host.Open(kernelbench::RATE, block);
  HostBuffers<T> in(2, block), out(2, block);
  dsptest::Noise noise(99u);
  for (int c = 0; c < 2; ++c)
  {
    std::vector<float> samples = noise.block((size_t)block, 0.5f);
    for (int i = 0; i < block; ++i) in[c][i] = (T)samples[i];
  }
  for (auto _ : state)
  {
    if constexpr (sizeof(T) == sizeof(double))
      host.ProcessDouble(in.Get(), out.Get(), block);
    else if (entry == Entry::Accumulating)
      host.ProcessAccumulating(in.Get(), out.Get(), block);
    else
      host.ProcessReplacing(in.Get(), out.Get(), block);
    benchmark::ClobberMemory();
  }
  kernelbench::PerFrame(state, (size_t)block);
}

void BM_VstPassThroughReplacing(benchmark::State& state) { RunEntry<float>(state, Entry::Replacing); }
void BM_VstPassThroughAccumulating(benchmark::State& state) { RunEntry<float>(state, Entry::Accumulating); }
void BM_VstPassThroughDouble(benchmark::State& state) { RunEntry<double>(state, Entry::Double); }

// The dearest block size a host can ask for: a stereo effect's buffers for the largest block allocated and
// cleared, with the reset the host's call brings, and given back on the way down to 64 frames. All of it runs
// under the plug mutex, where the audio thread may wait for it.
void BM_VstBlockSizeToTheLargestAndBack(benchmark::State& state)
{
  PluginModule module(StagedPlugin("Orvanne Compressor.so"));
  TestHost host;
  if (!module.IsLoaded() || !host.Create(module.EntryPoint()))
  {
    state.SkipWithError("the staged compressor could not be loaded");
    return;
  }
  host.Open(kernelbench::RATE, 64);
  for (auto _ : state)
  {
    host.SetBlockSize(IPlugBase::kMaxBlockSize);
    host.SetBlockSize(64);
  }
}
} // namespace

BENCHMARK(BM_VstPassThroughReplacing)->Arg(64)->Arg(512);
BENCHMARK(BM_VstPassThroughAccumulating)->Arg(64)->Arg(512);
BENCHMARK(BM_VstPassThroughDouble)->Arg(64)->Arg(512);
BENCHMARK(BM_VstBlockSizeToTheLargestAndBack)->Unit(benchmark::kMicrosecond);
