// Cost per stereo frame of the parts every kernel and effect carries: the level sensor (both sides) and the
// peak meter, on noise and on silence after a loud burst (where a meter without its flush would sit on
// denormals).
#include "KernelBench.h"
#include "dsp/KyrIOSensor.h"
#include "dsp/PPMAnalyser.h"

namespace
{
struct SensorOnly
{
  KyrIOSensor sensor;
  int32_t words[2] = {0, 0};
  SensorOnly() { sensor.SetTargets(&words[0], &words[1]); }
  void Process(float** in, float** out, size_t n)
  {
    for (size_t i = 0; i < n; ++i) sensor.processIO(in[0][i], in[1][i], out[0][i], out[1][i]);
    benchmark::DoNotOptimize(words);
  }
};

// The same two sides a block at a time, as the kernels feed them.
struct SensorBlocks
{
  KyrIOSensor sensor;
  int32_t words[2] = {0, 0};
  SensorBlocks() { sensor.SetTargets(&words[0], &words[1]); }
  void Process(float** in, float** out, size_t n)
  {
    sensor.processInputBlock(in[0], in[1], n);
    sensor.processOutputBlock(out[0], out[1], n);
    benchmark::DoNotOptimize(words);
  }
};

struct MeterOnly
{
  PPMAnalyser meter{kernelbench::RATE};
  void Process(float** in, float**, size_t n) { benchmark::DoNotOptimize(meter.process(in[0], in[1], n)); }
};

void BM_Sensor(benchmark::State& state)
{
  SensorOnly s;
  kernelbench::Signal sig;
  kernelbench::Run(state, s, sig);
}

void BM_SensorBlocks(benchmark::State& state)
{
  SensorBlocks s;
  kernelbench::Signal sig;
  kernelbench::Run(state, s, sig);
}

void BM_Meter(benchmark::State& state)
{
  MeterOnly m;
  kernelbench::Signal sig;
  kernelbench::Run(state, m, sig);
}

// 30 s of silence after the burst: past the 17-20 s at which the plain recurrence reaches denormals.
void BM_MeterSilenceAfterBurst(benchmark::State& state)
{
  MeterOnly m;
  kernelbench::SilenceAfterBurst(state, m, (size_t)kernelbench::RATE, (size_t)(30 * kernelbench::RATE));
}

void BM_MeterBypassAfterBurst(benchmark::State& state)
{
  MeterOnly m;
  kernelbench::Signal loud(1.0f);
  for (int k = 0; k < 100; ++k) loud.Block(m, 480);
  m.meter.bypass((unsigned long)(30 * kernelbench::RATE));
  const unsigned long block = (unsigned long)state.range(0);
  for (auto _ : state) benchmark::DoNotOptimize(m.meter.bypass(block));
  kernelbench::PerFrame(state, block);
}
} // namespace

BENCHMARK(BM_Sensor)->Arg(64)->Arg(512);
BENCHMARK(BM_SensorBlocks)->Arg(64)->Arg(512);
BENCHMARK(BM_Meter)->Arg(64)->Arg(512);
BENCHMARK(BM_MeterSilenceAfterBurst)->Arg(64)->Arg(512);
BENCHMARK(BM_MeterBypassAfterBurst)->Arg(64)->Arg(512);
