// Measures how long a plug-in instance takes to process audio: noise through the replacing (float or
// double) entry in blocks, timed over several runs; the figure is the median in nanoseconds per frame.
#pragma once

#include "TestHost.h"

#include <vector>

struct ProcessTiming
{
  double medianNsPerFrame = 0.0;
  std::vector<double> runsNsPerFrame;
};

// The input the timed runs feed: steady noise (peaks at -6 dBFS), or the same noise gated, 250 ms on and 250 ms
// 34 dB down, so that dynamics cross their thresholds as they would on music.
enum class TimedInput
{
  kNoise,
  kGatedNoise
};

// The host must be open at `blockSize`. Each run processes `frames` frames (rounded up to whole blocks);
// one untimed run warms caches first. `sampleRate` places the gate's edges.
ProcessTiming TimeProcessing(TestHost& host, int blockSize, long frames, int runs, bool doublePrecision,
                             TimedInput input = TimedInput::kNoise, double sampleRate = 48000.0);

double Median(std::vector<double> values);
