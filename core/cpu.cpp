#include "core/cpu.h"

#include "core/lcd.h"
#include "core/machine.h"

// Not written yet: every opcode acts as NOP.
void CpuStep() {
  Machine.PC++;
  Machine.StepCycles = 4;
  AfterInstruction();
}
