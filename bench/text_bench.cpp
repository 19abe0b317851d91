// Cost of drawing an editor's text: a caption, and a long text at a huge size of which one glyph shows.
#include <benchmark/benchmark.h>

#include "TextRenderer.h"

#include <string>

namespace {

const raster::Pixel kInk = raster::MakePixel(255, 10, 20, 30);

void Draw(benchmark::State& state, const std::string& text, int pixelSize)
{
  window::TextRenderer renderer;
  raster::MemoryBitmap picture(400, 400);
  const window::Rect all{0, 0, 400, 400};
  for (auto _ : state)
    renderer.Draw(picture, text.c_str(), "DejaVu Sans", pixelSize, kInk, window::TextRenderer::kLeft, all, all);
  state.counters["glyphs_rendered_per_draw"] = (double)renderer.RenderedGlyphs() / (double)state.iterations();
}

void Caption(benchmark::State& state)
{
  Draw(state, "-12.0 dB", 12);
}
BENCHMARK(Caption);

// 20,000 characters at font size 2000 (1500 pixels).
void LongTextAtHugeSize(benchmark::State& state)
{
  Draw(state, std::string(20000, 'W'), 1500);
}
BENCHMARK(LongTextAtHugeSize)->Unit(benchmark::kMillisecond);

} // namespace
