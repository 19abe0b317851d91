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

// The host must be open at `blockSize`. Each run processes `frames` frames (rounded up to whole blocks);
// one untimed run warms caches first.
ProcessTiming TimeProcessing(TestHost& host, int blockSize, long frames, int runs, bool doublePrecision);

double Median(std::vector<double> values);
