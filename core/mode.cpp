#include "core/mode.h"

#include "core/bus.h"
#include "core/clock.h"
#include "core/cpu.h"
#include "core/cpu_ops.h"
#include "core/dma.h"
#include "core/halt_wait.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/serial.h"
#include "core/timer.h"
#include "sound/sound.h"

uint8_t AccurateMode = 0;

namespace {

void Nothing() {}
void KeepsNoCycles(uint64_t) {}

// The default mode knows no HALT with IME 0 and no waiting STOP: a state saved in the published
// mode during one goes on after the instruction, as when the wait has ended (a waiting STOP
// already has PC after its two bytes).
void RestartDefault() {
  MachineState& m = Machine;
  if (m.Halted == HaltStopped) {
    m.Halted = 0;
  } else if (m.Halted == 1 && m.IME != 1) {
    m.Halted = 0;
    m.PC += 1;
  }
}

// Flags that only 0 and 1 mean anything in are read as the default mode reads them.
void RestartPublished() {
  MachineState& m = Machine;
  if (m.Halted != 1 && m.Halted != HaltStopped) m.Halted = 0;
  if (m.HaltBug != 1) m.HaltBug = 0;
  if (m.IME != 1) m.IME = 0;
  RestartClockedComponents();
}

// The published console's start-up program leaves the system counter at 0xABC8 (DIV 0xAB) and
// the V-blank request of its last frame pending; run from the start-up image, the image's own.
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

constexpr IoMode StoredIo = {StoredIoReadMask, ReadNr52Stored, WriteDivDefault, WriteTacDefault};
constexpr IoMode PublishedIo = {PublishedIoReadMask, ReadNr52Published, WriteDivCycle, WriteTacCycle};

}  // namespace

constexpr ProcessorMode DefaultProcessor = {BaseOps,        CbOps,
                                            OpcodeCycles,   CbOpcodeCycles,
                                            CpuStepDefault, TakeInterruptDefault,
                                            SerialStub,     QuietHaltStepsDefault,
                                            RunQuietHaltStepsDefault,
                                            Nothing,        Nothing,
                                            RestartDefault, Nothing,
                                            KeepsNoCycles};
constexpr ProcessorMode PublishedProcessor = {PublishedBaseOps,      PublishedCbOps,
                                              PublishedOpcodeCycles, PublishedCbOpcodeCycles,
                                              CpuStepPublished,      TakeInterruptAtFetch,
                                              Nothing,               QuietHaltStepsPublished,
                                              RunQuietHaltStepsPublished,
                                              CatchUpAll,            SettlePublished,
                                              RestartPublished,      AfterResetPublished,
                                              ClockSetBack};

ProcessorMode Processor = DefaultProcessor;
IoMode IoRules = StoredIo;

void SelectMachineMode() {
  Processor = AccurateMode ? PublishedProcessor : DefaultProcessor;
  IoRules = AccurateMode ? PublishedIo : StoredIo;
  SoundFollowDivider(AccurateMode == 1);
  Processor.Restart();
}
