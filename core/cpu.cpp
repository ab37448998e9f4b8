#include "core/cpu.h"

#include <cstdio>
#include <string>

#include "core/cpu_ops.h"
#include "core/cpu_step.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"

namespace {

constexpr int ProgramCounterExitCode = 4;

// PC as four upper-case hexadecimal digits.
std::string HexAddress(uint32_t pc) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", unsigned(pc & 0xFFFF));
  return text;
}

std::string HexByte(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", unsigned(value));
  return text;
}

}  // namespace

bool HaltWaited = false;

void CpuStep() { Mode.Step(); }

void CpuStepDefault() { StepDefaultInPlace(); }

void CpuStepPublished() { StepPublishedInPlace(); }

void ProgramCounterOverflow() {
  FatalStop("FATAL ERROR: PROGRAM COUNTER (PC) EXCEEDED FFFF!\n\nEXECUTED " +
                std::to_string(Machine.TotalCycles) + " CYCLES",
            ProgramCounterExitCode);
}

void PushWord(uint16_t value) { PushWith<WriteByte>(value); }

void StackOverflow() { FatalStop("FATAL ERROR: STACK OVERFLOW!", 0); }

// 0x10 STOP: never a low-power state; it ends the run. PC stays on the STOP.
void Stop() {
  const uint8_t second = ReadD8();
  const std::string address = HexAddress(Machine.PC);
  Machine.StepCycles = 4;
  if (second == 0x00)
    StopEmulation("GOT A STOP INSTRUCTION AT " + address);
  else
    StopEmulation("GOT AN UNKNOWN STOP-LIKE INSTRUCTION!\nADDRESS: " + address + "\nOPCODE: 10 " + HexByte(second));
}

// PC stays on the opcode and StepCycles keeps the previous instruction's cost.
void UnknownOpcode(uint8_t opcode) {
  StopEmulation("UNKNOWN OPCODE AT " + HexAddress(Machine.PC) + ": " + HexByte(opcode));
}
