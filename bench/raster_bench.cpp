// Cost of the raster operations an editor redraw is made of, per destination pixel.
#include <benchmark/benchmark.h>

#include "PngWriter.h"
#include "Raster.h"

#include <random>

using namespace raster;

namespace {

MemoryBitmap Noise(int w, int h, bool opaque)
{
  MemoryBitmap bm(w, h);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bm.Row(y)[x] = opaque ? (rng() | 0xFFu) : rng();
  return bm;
}

void PerPixel(benchmark::State& state, long pixels)
{
  state.counters["ns_per_pixel"] =
      benchmark::Counter((double)pixels * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A background redraw: an opaque 600 x 400 image onto the picture, clobber (mode 0).
void BlitOpaque(benchmark::State& state)
{
  const MemoryBitmap src = Noise(600, 400, true);
  SystemBitmap pic(600, 400);
  for (auto _ : state)
    Blit(&pic, &src, 0, 0, 0, 0, 600, 400, 1.0f, kModeCopy);
  PerPixel(state, 600L * 400);
}
BENCHMARK(BlitOpaque);

// A control frame with translucent pixels, weighted by source alpha (blend None).
void BlitSourceAlpha(benchmark::State& state)
{
  const MemoryBitmap src = Noise(64, 64, false);
  SystemBitmap pic(600, 400);
  for (auto _ : state)
    Blit(&pic, &src, 100, 100, 0, 0, 64, 64, 1.0f, kModeUseSourceAlpha);
  PerPixel(state, 64L * 64);
}
BENCHMARK(BlitSourceAlpha);

// A turned knob: bilinear, source alpha.
void RotatedKnob(benchmark::State& state)
{
  const MemoryBitmap src = Noise(64, 64, false);
  SystemBitmap pic(600, 400);
  for (auto _ : state)
    RotatedBlit(&pic, &src, 100, 100, 64, 64, 0, 0, 64, 64, 0.7f, false, 1.0f,
                kModeBilinear | kModeUseSourceAlpha, 0, 0);
  PerPixel(state, 64L * 64);
}
BENCHMARK(RotatedKnob);

void AntialiasedLine(benchmark::State& state)
{
  SystemBitmap pic(600, 400);
  for (auto _ : state)
    DrawLine(&pic, 10, 20, 590, 380, MakePixel(255, 255, 255, 255), 1.0f, kModeUseSourceAlpha, true);
  PerPixel(state, 2L * 581); // two pixels per column
}
BENCHMARK(AntialiasedLine);

void DecodePng(benchmark::State& state)
{
  const std::vector<unsigned char> png = pngtest::EncodePng(pngtest::LayoutOf(Noise(600, 400, false)));
  for (auto _ : state)
    benchmark::DoNotOptimize(LoadPngFromMemory(png.data(), png.size()));
  PerPixel(state, 600L * 400);
}
BENCHMARK(DecodePng);

} // namespace
