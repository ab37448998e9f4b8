// The published processor's bus: every access in an M-cycle of its own. Each of ReadCycle,
// WriteCycle and IdleCycle first moves the clock by 4 (core/clock.h) and runs the events that
// are due; the access is then made at the new clock, the end of its M-cycle, with the component
// it reaches caught up. The regions are those of ReadByte and WriteByte (core/bus.h); the I/O
// page, VRAM and OAM go to the components that own them, and a running OAM DMA transfer has its
// say first (core/dma.h).
#pragma once
#include <cstdint>

#include "cart/rom.h"
#include "core/bus.h"
#include "core/clock.h"
#include "core/dma.h"
#include "core/lcd_dots.h"
#include "core/machine.h"

// The I/O page 0xFF00-0xFF7F at the clock: the register's component is caught up first (the
// timer for DIV, TIMA, TMA and TAC, the serial port for SB and SC, every component for IF, the
// LCD for its registers); writes to the timer, serial, IF and LCD registers take effect by their
// published rules, the others as WriteByte stores them.
uint8_t ReadIoCycle(uint16_t address);
void WriteIoCycle(uint16_t address, uint8_t value);

// The bus at the clock without the clock's move, and without OAM DMA.
[[gnu::always_inline]] inline uint8_t ReadPublishedBus(uint16_t address) {
  MachineState& m = Machine;
  if (address <= 0x00FF && m.BootImageMapped == 1) [[unlikely]] return StartupImage[address];  // start-up image
  if (address < Bus.FixedRomEnd) return Cart.RomImage[address];                                            // ROM bank 0
  if (address >= 0xC000 && address <= 0xFDFF) return m.WorkRam[address & (WorkRamSize - 1)];     // work RAM, mirror
  if (address >= 0xFF80) return m.HighRam[address - 0xFF80];                                      // high RAM, IE
  if (address >= 0xFF00) return ReadIoCycle(address);                                             // I/O registers
  if (address >= 0x8000 && address <= 0x9FFF) return ReadVideoRamCycle(address);
  if (address >= 0xFE00 && address <= 0xFE9F) return ReadOamCycle(address);
  return Bus.MbcRead(address);  // banked ROM, cartridge RAM, unmapped ranges
}

[[gnu::always_inline]] inline void WritePublishedBus(uint16_t address, uint8_t value) {
  MachineState& m = Machine;
  if (address >= 0xC000 && address <= 0xDFFF) return GuardedStore(m.WorkRam[address - 0xC000], address, value);
  if (address >= 0xE000 && address <= 0xFDFF) {  // the mirror is not guarded
    m.WorkRam[address - 0xE000] = value;
    return;
  }
  if (address >= 0xFF80) return GuardedStore(m.HighRam[address - 0xFF80], address, value);
  if (address >= 0xFF00) return WriteIoCycle(address, value);
  if (address >= 0x8000 && address <= 0x9FFF) return WriteVideoRamCycle(address, value);
  if (address >= 0xFE00 && address <= 0xFE9F) return WriteOamCycle(address, value);
  Bus.MbcWrite(address, value);  // controller registers, cartridge RAM, unmapped ranges
}

// ---- The three kinds of M-cycle

[[gnu::always_inline]] inline uint8_t ReadCycle(uint16_t address) {
  AdvanceClock();
  if (Machine.TotalCycles <= Dma.BusyUntil) [[unlikely]] return ReadDuringDma(address);
  return ReadPublishedBus(address);
}

[[gnu::always_inline]] inline void WriteCycle(uint16_t address, uint8_t value) {
  AdvanceClock();
  if (Machine.TotalCycles <= Dma.BusyUntil) [[unlikely]] return WriteDuringDma(address, value);
  WritePublishedBus(address, value);
}

// An M-cycle without an access: the processor works inside.
[[gnu::always_inline]] inline void IdleCycle() { AdvanceClock(); }
