// The memory bank controllers: one pair of read and write routines per kind and behaviour mode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bus.h"

// Chooses MbcRead and MbcWrite (core/bus.h) for Cart.MbcKind from the mode's controllers
// (Mode.Controllers), or for the published wirings Cart names, and starts a clock's counting
// at the host's now.
void SelectMbcRoutines();
// At a reset, after ResetMachine's register values: the controller latches that no state
// file holds go to their power-up values, and the published MBC5 starts with ROM bank 1.
void ResetMbcLatches();
// After a loaded state: the same latches, derived from the loaded registers and, for the RAM
// enable (and a clock's), from its cell in the shadow memory (RamClosedCell in cart/mbc_kinds.h).
void MbcStateLoaded();

// What a state file keeps of the controllers beyond the fields of its layout (cart/mbc_state.cpp):
// a clock's counters, MMM01's registers, HuC1's port; empty for every other cartridge.
std::vector<uint8_t> EncodeControllerExtras();
// Reads them back from a state file; too few bytes change nothing. A clock counts on by the
// time since the save, as after a battery file.
void DecodeControllerExtras(const uint8_t* bytes, size_t size);

// What a kind's controller does, in one mode.
constexpr uint32_t KeepRomBank = 0xFFFFFFFF;  // FirstRomBank: RomBank stays as ResetMachine sets it
struct MbcRoutines {
  MbcReadRoutine Read;
  MbcWriteRoutine Write;
  uint32_t FirstRomBank;     // RomBank after a reset, or KeepRomBank
  void (*MapLowBank)();      // sets FixedRomEnd from the registers; nullptr: bank 0 stays there
  void (*CloseRam)();        // at a reset: the RAM enable as at power-up; nullptr: the RAM stays open
  int64_t (*BankedRomOffset)();  // Bus.BankedRomOffset (core/bus.h); nullptr: never a whole bank
};
// By MbcKind (0..8; kind 4 is never chosen, nor kinds 6 and up in the default mode), for each mode.
extern const MbcRoutines DefaultControllers[MbcKindCount];
extern const MbcRoutines PublishedControllers[MbcKindCount];
