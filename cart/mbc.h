// The memory bank controllers: one pair of read and write routines per kind.
#pragma once
#include <cstdint>

// Chooses MbcRead and MbcWrite (core/bus.h) for Cart.MbcKind.
void SelectMbcRoutines();
