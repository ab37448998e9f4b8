// The processor: one CpuStep (instruction and after-instruction work) and one whole turn of
// the main loop, over the instruction mix of the busy cartridge with the LCD switched off,
// so that no line is drawn.
#include <benchmark/benchmark.h>

#include "core/cpu.h"
#include "core/machine.h"
#include "frontend/mainloop.h"
#include "tools/bench/micro/bench_machine.h"

namespace {

constexpr uint32_t StartUpSteps = 200000;  // past the busy cartridge's set-up, into its loop

bool StartBusyLoop(benchmark::State& state) {
  if (!LoadBenchCartridge(LUMO_BUSY_CARTRIDGE)) {
    state.SkipWithError("cannot load " LUMO_BUSY_CARTRIDGE);
    return false;
  }
  for (uint32_t i = 0; i < StartUpSteps; i++) CpuStep();
  Machine.IoRegs[RegLCDC] &= 0x7F;
  return true;
}

void CpuStepMix(benchmark::State& state) {
  if (!StartBusyLoop(state)) return;
  for (auto _ : state) CpuStep();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CpuStepMix);

void MainLoopTurn(benchmark::State& state) {
  if (!StartBusyLoop(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(RunTurn());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MainLoopTurn);

}  // namespace
