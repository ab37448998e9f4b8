// Drives the after-instruction work without the processor: as if instructions of a given
// cost had executed.
#pragma once
#include <cstdint>

#include "core/lcd.h"
#include "core/machine.h"

// Runs AfterInstruction count times with StepCycles = cycles.
inline void AdvanceSteps(uint8_t cycles, uint32_t count = 1) {
  for (uint32_t i = 0; i < count; i++) {
    Machine.StepCycles = cycles;
    AfterInstruction();
  }
}

// Runs 4-cycle steps until the next frame begins (FrameCycles back at 0).
inline void AdvanceToFrameStart() {
  do AdvanceSteps(4);
  while (Machine.FrameCycles != 0);
}
