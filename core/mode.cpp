#include "core/mode.h"

#include "core/bus.h"
#include "core/cpu.h"
#include "core/cpu_ops.h"
#include "core/halt_wait.h"
#include "core/lcd.h"
#include "core/lcd_dots.h"
#include "core/timer.h"

uint8_t AccurateMode = 0;

namespace {

void DispatchTakesNoTime() {}

constexpr uint8_t DispatchCycles = 20;  // two idle machine cycles, the push, the jump

// The dispatch runs out its cycles as an instruction of that cost would.
void DispatchTakesItsCycles() {
  Machine.StepCycles = DispatchCycles;
  AfterInstructionPublished();
}

constexpr IoMode StoredIo = {StoredIoReadMask, ReadNr52Stored, WriteDivDefault, WriteTacDefault, WriteLcdStored};
constexpr IoMode PublishedIo = {PublishedIoReadMask, ReadNr52Published, WriteDivPublished, WriteTacPublished,
                                WriteLcdRegister};

}  // namespace

constexpr ProcessorMode DefaultProcessor = {BaseOps,        CbOps,
                                            OpcodeCycles,   CbOpcodeCycles,
                                            CpuStepDefault, DispatchTakesNoTime,
                                            QuietTimerCyclesDefault, RunTimerCyclesDefault,
                                            QuietLcdCyclesDefault,   RunLcdCyclesDefault};
constexpr ProcessorMode PublishedProcessor = {PublishedBaseOps,      PublishedCbOps,
                                              PublishedOpcodeCycles, PublishedCbOpcodeCycles,
                                              CpuStepPublished,      DispatchTakesItsCycles,
                                              QuietTimerCyclesPublished, RunTimerCyclesPublished,
                                              QuietLcdCyclesPublished,   RunLcdCyclesPublished};

ProcessorMode Processor = DefaultProcessor;
IoMode IoRules = StoredIo;

void SelectMachineMode() {
  Processor = AccurateMode ? PublishedProcessor : DefaultProcessor;
  IoRules = AccurateMode ? PublishedIo : StoredIo;
  ResumeLcd();
}
