// Shared pieces of the kernel benchmarks: a cycled stereo noise source, the per-frame counter, and the
// alternating benchmarks that time a kernel beside its plain reference loop (or one form of a path beside
// another) so that their ratio comes from the same conditions. A processor is anything with Process(float** in, float** out, size_t n).
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "DspTestUtil.h"

namespace kernelbench
{
constexpr double RATE = 48000.0;

// One second of stereo noise at the given peak, cycled block by block through a processor.
struct Signal
{
  std::vector<float> left, right, outL, outR;
  size_t pos = 0;

  explicit Signal(float amplitude = 0.5f, size_t frames = (size_t)RATE) : outL(frames), outR(frames)
  {
    dsptest::Noise noise(99u);
    left = noise.block(frames, amplitude);
    right = noise.block(frames, amplitude);
  }
  template <typename P>
  void Block(P& p, size_t n)
  {
    if (pos + n > left.size()) pos = 0;
    float* in[2] = {left.data() + pos, right.data() + pos};
    float* out[2] = {outL.data() + pos, outR.data() + pos};
    p.Process(in, out, n);
    pos += n;
  }
};

// Reports seconds per stereo frame (printed with an SI prefix: 20n is 20 ns).
inline void PerFrame(benchmark::State& state, size_t block)
{
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)block);
  state.counters["per_frame"] =
    benchmark::Counter((double)block, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Blocks of state.range(0) frames of the signal through the processor.
template <typename P>
void Run(benchmark::State& state, P& p, Signal& sig)
{
  const size_t block = (size_t)state.range(0);
  for (auto _ : state)
  {
    sig.Block(p, block);
    benchmark::ClobberMemory();
  }
  PerFrame(state, block);
}

// CPU time of this thread in ns: on a machine shared with builds, time the thread spent switched out would
// otherwise land on whichever side happened to be running.
inline double ThreadNs()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

// Two processors in alternation, 16 blocks each per iteration; reports both costs per frame, as
// "<first>_ns_per_frame" and "<second>_ns_per_frame", and their ratio "<first>/<second>" from the same run.
template <typename A, typename B>
void Alternate(benchmark::State& state, A& first, B& second, Signal& a, Signal& b, const std::string& firstName,
               const std::string& secondName)
{
  const size_t block = (size_t)state.range(0);
  double firstNs = 0.0, secondNs = 0.0;
  for (auto _ : state)
  {
    const double t0 = ThreadNs();
    for (int r = 0; r < 16; ++r) a.Block(first, block);
    const double t1 = ThreadNs();
    for (int r = 0; r < 16; ++r) b.Block(second, block);
    const double t2 = ThreadNs();
    firstNs += t1 - t0;
    secondNs += t2 - t1;
    benchmark::ClobberMemory();
  }
  const double frames = (double)state.iterations() * 16.0 * (double)block;
  state.counters[firstName + "_ns_per_frame"] = firstNs / frames;
  state.counters[secondName + "_ns_per_frame"] = secondNs / frames;
  state.counters[firstName + "/" + secondName] = secondNs > 0.0 ? firstNs / secondNs : 0.0;
}

// The kernel path and its floor in alternation: "kernel/floor".
template <typename K, typename F>
void KernelOverFloor(benchmark::State& state, K& kernel, F& floor, Signal& a, Signal& b)
{
  Alternate(state, kernel, floor, a, b, "kernel", "floor");
}

// The kernel path with the meter handed to the kernel against the same with the meter in a pass of its own:
// "in_loop/own_pass".
template <typename P>
void MeterInLoopOverOwnPass(benchmark::State& state, P& inLoop, P& ownPass, Signal& a, Signal& b)
{
  Alternate(state, inLoop, ownPass, a, b, "in_loop", "own_pass");
}

// Blocks of digital silence through a processor that has just had `loudFrames` of loud noise and then `quietFrames`
// of silence: were a recursion or a meter running into denormals, these blocks would cost several times the
// noisy ones.
template <typename P>
void SilenceAfterBurst(benchmark::State& state, P& p, size_t loudFrames, size_t quietFrames)
{
  const size_t block = (size_t)state.range(0);
  Signal loud(1.0f);
  for (size_t done = 0; done < loudFrames; done += block) loud.Block(p, block);
  std::vector<float> zl(block, 0.0f), zr(block, 0.0f), ol(block), orr(block);
  float* in[2] = {zl.data(), zr.data()};
  float* out[2] = {ol.data(), orr.data()};
  for (size_t done = 0; done < quietFrames; done += block) p.Process(in, out, block);
  for (auto _ : state)
  {
    p.Process(in, out, block);
    benchmark::ClobberMemory();
  }
  PerFrame(state, block);
}
} // namespace kernelbench
