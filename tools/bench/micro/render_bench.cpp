// The three line renderers over all 144 lines of a picture with fine scrolling, a window
// over three quarters of the width and sprites of every kind; the background with the
// default palette and with a palette that maps every colour elsewhere.
#include <benchmark/benchmark.h>

#include "video/render.h"
#include "tools/bench/micro/bench_machine.h"

namespace {

constexpr uint8_t DefaultPalette = 0xE4;  // colours 0..3 as shades 0..3
constexpr uint8_t OtherPalette = 0x1B;    // colours 0..3 as shades 3..0

template <void (*Render)(uint8_t)>
void RenderLines(benchmark::State& state) {
  SetUpPicture(uint8_t(state.range(0)));
  for (auto _ : state)
    for (uint8_t line = 0; line < LcdHeight; line++) Render(line);
  state.SetItemsProcessed(state.iterations() * LcdHeight);
  state.SetLabel("144 lines per iteration");
}
BENCHMARK(RenderLines<RenderBackgroundLine>)->Name("RenderBackgroundLine")->Arg(DefaultPalette)->Arg(OtherPalette);
BENCHMARK(RenderLines<RenderWindowLine>)->Name("RenderWindowLine")->Arg(DefaultPalette);
BENCHMARK(RenderLines<RenderSpriteLine>)->Name("RenderSpriteLine")->Arg(DefaultPalette);

}  // namespace
