// The stored fields as each mode takes them in (after a reset, a loaded state or the choice of
// the mode) and leaves them (before a save).
#include "core/clock.h"
#include "core/dma.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/serial.h"
#include "core/timer.h"

void NoModeWork() {}
void NoCyclesHeld(uint64_t) {}

// A waiting STOP already has PC after its two bytes.
void RestartDefault() {
  MachineState& m = Machine;
  if (m.Halted == HaltStopped) {
    m.Halted = 0;
  } else if (m.Halted == HaltNoDispatch) {
    m.Halted = 0;
    m.PC += 1;
  }
}

void RestartPublished() {
  MachineState& m = Machine;
  if (m.Halted != 1 && m.Halted != HaltNoDispatch && m.Halted != HaltStopped) m.Halted = 0;
  if (m.HaltBug != 1) m.HaltBug = 0;
  if (m.IME != 1) m.IME = 0;
  RestartClockedComponents();
}

void AfterResetPublished() {
  if (Machine.BootImageMapped == 1) return;
  SetSystemCounter(PublishedStartupCounter);
  Machine.IoRegs[RegIF] |= IntVBlank;
}

void SettlePublished() {
  CatchUpAll();
  SettleTimer();
  SettleSerial();
  SettleDma();
}
