// The memory bank controllers: one pair of read and write routines per kind and behaviour mode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Chooses MbcRead and MbcWrite (core/bus.h) for Cart.MbcKind and AccurateMode (core/mode.h),
// and starts a clock's counting at the host's now.
void SelectMbcRoutines();
// At a reset, after ResetMachine's register values: the controller latches that no state
// file holds go to their power-up values, and the published MBC5 starts with ROM bank 1.
void ResetMbcLatches();
// After a loaded state: the same latches, derived from the loaded registers. No state holds
// the RAM enable value, so cartridge RAM (and a clock) counts as enabled.
void MbcStateLoaded();

// What a state file keeps of the controllers beyond the fields of its layout (cart/mbc_state.cpp):
// a clock's counters, MMM01's registers, HuC1's port; empty for every other cartridge.
std::vector<uint8_t> EncodeControllerExtras();
// Reads them back from a state file; too few bytes change nothing. A clock counts on by the
// time since the save, as after a battery file.
void DecodeControllerExtras(const uint8_t* bytes, size_t size);
