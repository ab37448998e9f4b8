// The memory bank controllers: one pair of read and write routines per kind and behaviour mode.
#pragma once
#include <cstdint>

// Chooses MbcRead and MbcWrite (core/bus.h) for Cart.MbcKind and AccurateMode (core/mode.h).
void SelectMbcRoutines();
// At a reset, after ResetMachine's register values: the controller latches that no state
// file holds go to their power-up values, and the published MBC5 starts with ROM bank 1.
void ResetMbcLatches();
// After a loaded state: the same latches, derived from the loaded registers and, for the RAM
// enable, from its cell in the shadow memory (RamClosedCell in cart/mbc_kinds.h).
void MbcStateLoaded();
