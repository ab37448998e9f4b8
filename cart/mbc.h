// The memory bank controllers: one pair of read and write routines per kind and behaviour mode.
#pragma once
#include <cstdint>

#include "core/bus.h"

// Chooses MbcRead and MbcWrite (core/bus.h) for Cart.MbcKind from the mode's controllers
// (Mode.Controllers).
void SelectMbcRoutines();
// At a reset, after ResetMachine's register values: the controller latches that no state
// file holds go to their power-up values, and the published MBC5 starts with ROM bank 1.
void ResetMbcLatches();
// After a loaded state: the same latches, derived from the loaded registers and, for the RAM
// enable, from its cell in the shadow memory (RamClosedCell in cart/mbc_kinds.h).
void MbcStateLoaded();

// What a kind's controller does, in one mode.
constexpr uint32_t KeepRomBank = 0xFFFFFFFF;  // FirstRomBank: RomBank stays as ResetMachine sets it
struct MbcRoutines {
  MbcReadRoutine Read;
  MbcWriteRoutine Write;
  uint32_t FirstRomBank;     // RomBank after a reset, or KeepRomBank
  void (*MapLowBank)();      // sets FixedRomEnd from the registers; nullptr: bank 0 stays there
  void (*CloseRam)();        // at a reset: the RAM enable as at power-up; nullptr: the RAM stays open
};
// By MbcKind (0..5; kind 4 is never chosen), for each mode.
extern const MbcRoutines DefaultControllers[6];
extern const MbcRoutines PublishedControllers[6];
