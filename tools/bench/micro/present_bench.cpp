// Presentation on the default host screen (scale 4, 8 bits): a frame that did not change
// since the last one, and a frame in which every pixel changed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "tools/bench/micro/bench_machine.h"
#include "video/present.h"
#include "video/render.h"

namespace {

uint8_t Pictures[2][LcdWidth * LcdHeight];

void MakePictures() {
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++) {
    Pictures[0][i] = uint8_t((i * 7 + i / LcdHeight) % 4);
    Pictures[1][i] = uint8_t((Pictures[0][i] + 1) % 4);
  }
}

void PresentFrameNoChange(benchmark::State& state) {
  OpenDefaultScreen();
  MakePictures();
  std::memcpy(Picture.LcdBuffer, Pictures[0], sizeof Picture.LcdBuffer);
  PresentFrame();
  for (auto _ : state) PresentFrame();
}
BENCHMARK(PresentFrameNoChange);

// Each presentation follows a copy of the other picture into LcdBuffer, timed apart.
void PresentFrameFullChange(benchmark::State& state) {
  OpenDefaultScreen();
  MakePictures();
  uint32_t which = 0;
  for (auto _ : state) {
    state.PauseTiming();
    which ^= 1;
    std::memcpy(Picture.LcdBuffer, Pictures[which], sizeof Picture.LcdBuffer);
    state.ResumeTiming();
    PresentFrame();
  }
}
BENCHMARK(PresentFrameFullChange);

}  // namespace
