// OAM DMA of the published mode at M-cycle grain, a clocked component (core/clock.h). A write
// of page XX to FF46 in the M-cycle that ends at clock W copies XX00 + i to FE00 + i in the
// M-cycle that ends at W + 8 + 4 i, for i = 0..159; from W + 8 to the last byte OAM is busy.
// Every page has a source: 0x00-0x7F ROM as mapped, 0x80-0x9F VRAM, 0xA0-0xBF cartridge RAM,
// 0xC0-0xDF work RAM, 0xE0-0xFF work RAM again as through its echo (address - 0x2000). A new
// write during a transfer lets the old one go on through the write's M-cycle and the next,
// then starts afresh. While OAM is busy the processor reads 0xFF from OAM and loses its
// writes there, and on the bus that the transfer reads (VRAM for 0x80-0x9F, the cartridge and
// work RAM bus for all others) it reads the byte being copied in that M-cycle and loses its
// writes; high RAM and the I/O registers stay usable. (The default mode copies all 160 bytes at
// the write, in core/bus.cpp.)
#pragma once
#include <cstdint>

struct DmaState {
  uint64_t BusyUntil;  // last clock at which a transfer holds OAM; 0 when none has run
};
extern DmaState Dma;

void CatchUpDma();  // every byte whose M-cycle has ended is in OAM
void RestartDma();  // no transfer
uint64_t OldestDmaCycle();  // the start of a transfer not wholly copied; NoEvent: none
void SetBackDma(uint64_t cycles);
// A write to FF46 at the clock: stored (FF46 reads it back) and a transfer from that page begun.
void WriteDmaCycle(uint8_t page);
// The processor's read and write at the clock while Dma.BusyUntil has not passed.
uint8_t ReadDuringDma(uint16_t address);
void WriteDuringDma(uint16_t address, uint8_t value);
// Before a save: every byte of a running transfer copied now and the transfer ended.
void SettleDma();
// Whether a transfer copies a byte in the M-cycle that ends at the clock (the LCD's OAM scan
// then finds no sprite).
bool DmaHoldsOam(uint64_t clock);
