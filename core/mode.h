// The machine's behaviour mode: the default rules, or the published console behaviour where it
// differs (--accurate), with every memory access at its own M-cycle. Chosen once at start-up by
// SelectMachineMode, which puts the mode's records in place: the processor's tables, step,
// dispatch and waiting routines, the clocked components' doors, and the I/O page's read-back and
// timer writes. Nothing run per instruction asks which mode is in use.
#pragma once
#include <cstdint>

extern uint8_t AccurateMode;  // 0 or 1; 1 with --accurate

// One instruction handler: reads its operands, does its work, advances or loads PC.
using OpHandler = void (*)();

// The instruction tables and costs of one processor mode, and the routines built on them.
struct ProcessorMode {
  const OpHandler* Base;          // 256 handlers, one per opcode
  const OpHandler* Prefixed;      // 256 handlers after 0xCB
  const uint8_t* BaseCycles;      // 16 x 16 grid; a conditional instruction's cost when not taken
  const uint8_t* PrefixedCycles;  // 16 x 16 grid
  void (*Step)();                 // one instruction with its after-instruction work
  void (*TakeInterrupt)(uint8_t pendingInterrupts);  // the dispatch DispatchInterrupt decided on
  void (*Serial)();               // the serial port's work between two instructions
  // A batch of quiet waiting steps (core/halt_wait.h): how many, and all of them at once.
  uint32_t (*QuietHaltSteps)(uint64_t maxCycles);
  void (*RunQuietHaltSteps)(uint32_t steps);
  // The published mode's clocked components (core/clock.h): all brought to the clock, anything
  // pending between two instructions settled before a save, and the state taken from the stored
  // fields after a reset, a loaded state or the choice of the mode (a stored field that only the
  // other mode can hold is put right here).
  void (*CatchUp)();
  void (*Settle)();
  void (*Restart)();
  // After ResetMachine's values: what the mode's start-up state adds to them.
  void (*AfterReset)();
  // The speed limiter set TotalCycles back from before to 0; the clocked components follow
  // (and may leave TotalCycles at a small lag, core/clock.h).
  void (*ClockSetBack)(uint64_t before);
};

// What reads of the I/O page (0xFF00-0xFF7F) give, and what writes to DIV and TAC do.
struct IoMode {
  const uint8_t* ReadMask;          // 128 bytes: the bits forced to 1 when 0xFF00 + index is read
  uint8_t (*ReadNr52)();            // NR52 (0xFF26) as read
  void (*WriteDiv)();               // any write to DIV (0xFF04)
  void (*WriteTac)(uint8_t value);  // a write to TAC (0xFF07)
};

extern const ProcessorMode DefaultProcessor;  // the default rules
extern const ProcessorMode PublishedProcessor;  // the published console behaviour
extern ProcessorMode Processor;                 // the one in use; DefaultProcessor at program start
extern IoMode IoRules;                          // the one in use; the default rules at program start

// Puts the records of AccurateMode in place. Run after the command line is read and before the
// first instruction.
void SelectMachineMode();
