// The machine's two behaviours: the default rules, and the published console's where they differ
// (--accurate), with every memory access at its own M-cycle. Everything that differs is one
// record of tables and routines, put in place once by SelectMode (frontend/console.h) before the
// first instruction; nothing run per instruction, and nothing else, asks which mode is in use.
#pragma once
#include <cstdint>

enum class MachineMode : uint8_t { Default = 0, Published = 1 };

// One instruction handler: reads its operands, does its work, advances or loads PC.
using OpHandler = void (*)();
// A controller kind's routines (cart/mbc.h).
struct MbcRoutines;

struct ModeRecord {
  // The processor and the main loop, each with the mode's instruction step expanded in place.
  void (*Step)();  // one instruction with its after-instruction work (CpuStep)
  bool (*Turn)();  // one turn of the main loop (RunTurn)
  void (*Loop)();  // turns until a quit request (RunMainLoop)
  void (*TakeInterrupt)(uint8_t pendingInterrupts);  // the dispatch DispatchInterrupt decided on
  void (*Serial)();  // the serial port's work between two instructions (the turn's own is in place)
  // A batch of quiet waiting steps (core/halt_batch.h): how many, and all of them at once.
  uint32_t (*QuietHaltSteps)(uint64_t maxCycles);
  void (*RunQuietHaltSteps)(uint32_t steps);
  // The I/O page: what reads of 0xFF00-0xFF7F give, and what writes to DIV and TAC do.
  const uint8_t* IoReadMask;        // 128 bytes: the bits forced to 1 when 0xFF00 + index is read
  uint8_t (*ReadNr52)();            // NR52 (0xFF26) as read
  void (*WriteDiv)();               // any write to DIV (0xFF04)
  void (*WriteTac)(uint8_t value);  // a write to TAC (0xFF07)
  // The cartridge: its type read from the header into Cart (the header's offset in the ROM
  // back), and the controllers' routines, indexed by MbcKind (0..8).
  uint32_t (*DecodeCartType)();
  const MbcRoutines* Controllers;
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
  // Whether the sound unit, without an output, still follows the channels (NR52 reads them
  // back), and whether its frame sequencer steps on the divider (Hooks.DividerStep) instead of
  // its own count.
  bool FollowChannels;
  bool SequencerOnDivider;
};

// The record in use: the default one at program start, then the one SelectMode chose.
extern ModeRecord Mode;

// ---- What each mode makes of the stored fields (core/mode_fields.cpp)

void NoModeWork();                   // a record entry with nothing to do
void NoCyclesHeld(uint64_t before);  // the default ClockSetBack: nothing holds cycles
// The default mode knows no HALT with IME 0 and no waiting STOP: a state saved in the published
// mode during one goes on after the instruction, as when the wait has ended.
void RestartDefault();
// Flags that only 0 and 1 mean anything in are read as the default mode reads them; then the
// clocked components start from the fields.
void RestartPublished();
// The published console's start-up program leaves the system counter at 0xABC8 (DIV 0xAB) and
// the V-blank request of its last frame pending; run from the start-up image, the image's own.
void AfterResetPublished();
// Everything pending between two instructions done: a TIMA reload, a DMA or serial transfer.
void SettlePublished();
