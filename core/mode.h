// The machine's two behaviours: the default rules, and the published console's where they differ
// (--accurate). Everything that differs is one record of tables and routines, put in place once
// by SelectMode (frontend/console.h) before the first instruction; nothing run per instruction,
// and nothing else, asks which mode is in use.
#pragma once
#include <cstdint>

enum class MachineMode : uint8_t { Default = 0, Published = 1 };

// One instruction handler: reads its operands, does its work, advances or loads PC.
using OpHandler = void (*)();
// One layer of one line of the picture (0..143; other numbers draw nothing).
using LineRoutine = void (*)(uint8_t line);
// A controller kind's routines (cart/mbc.h).
struct MbcRoutines;

struct ModeRecord {
  // The processor and the main loop, each with the mode's instruction step expanded in place.
  void (*Step)();  // one instruction with its after-instruction work (CpuStep)
  bool (*Turn)();  // one turn of the main loop (RunTurn)
  void (*Loop)();  // turns until a quit request (RunMainLoop)
  void (*TakeInterrupt)(uint8_t pendingInterrupts);  // the dispatch of the highest-priority request
  // The timer's part of a batch of quiet HALT steps (core/halt_batch.h).
  uint64_t (*QuietTimerCycles)();           // cycles the timer may run with nothing but counting
  void (*RunTimerCycles)(uint32_t cycles);  // DIV and TIMA advanced by that many cycles at once
  // The I/O page: what reads of 0xFF00-0xFF7F give, and what writes to DIV and TAC do.
  const uint8_t* IoReadMask;        // 128 bytes: the bits forced to 1 when 0xFF00 + index is read
  uint8_t (*ReadNr52)();            // NR52 (0xFF26) as read
  void (*WriteDiv)();               // any write to DIV (0xFF04)
  void (*WriteTac)(uint8_t value);  // a write to TAC (0xFF07)
  // The cartridge: its type read from the header into Cart (the header's offset in the ROM
  // back), and the controllers' routines, indexed by MbcKind (0..8).
  uint32_t (*DecodeCartType)();
  const MbcRoutines* Controllers;
  // The renderer's three layers of a line, called in this order.
  LineRoutine BackgroundLine, WindowLine, SpriteLine;
  // Whether the sound unit, without an output, still follows the channels (NR52 reads them back).
  bool FollowChannels;
};

// The record in use: the default one at program start, then the one SelectMode chose.
extern ModeRecord Mode;
