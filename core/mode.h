// The machine's behaviour mode: the default rules, or the published console behaviour where it
// differs (--accurate). Chosen once at start-up by SelectMachineMode, which puts the mode's
// records in place: the processor's tables and step routine, and the I/O page's read-back and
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
  void (*AfterDispatch)();        // the emulated time an interrupt dispatch takes
  // The timer's part of a batch of quiet HALT steps (core/halt_wait.h).
  uint64_t (*QuietTimerCycles)();           // cycles the timer may run with nothing but counting
  void (*RunTimerCycles)(uint32_t cycles);  // DIV and TIMA advanced by that many cycles at once
  // The LCD's part: the cycles it may run without an event, and that run.
  uint64_t (*QuietLcdCycles)();
  void (*RunLcdCycles)(uint32_t cycles);
};

// What reads of the I/O page (0xFF00-0xFF7F) give, and what writes to DIV, TAC and the LCD
// registers do.
struct IoMode {
  const uint8_t* ReadMask;          // 128 bytes: the bits forced to 1 when 0xFF00 + index is read
  uint8_t (*ReadNr52)();            // NR52 (0xFF26) as read
  void (*WriteDiv)();               // any write to DIV (0xFF04)
  void (*WriteTac)(uint8_t value);  // a write to TAC (0xFF07)
  void (*WriteLcd)(uint8_t index, uint8_t value);  // a write to 0xFF00 + index, 0x40..0x4B but DMA
};

extern const ProcessorMode DefaultProcessor;  // the default rules
extern const ProcessorMode PublishedProcessor;  // the published console behaviour
extern ProcessorMode Processor;                 // the one in use; DefaultProcessor at program start
extern IoMode IoRules;                          // the one in use; the default rules at program start

// Puts the records of AccurateMode in place. Run after the command line is read and before the
// first instruction.
void SelectMachineMode();
