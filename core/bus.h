// The memory bus: every access of the processor and of the interrupt dispatch, by console
// address. Fixed regions first; everything else goes to the cartridge controller's routines.
#pragma once
#include <cstdint>

#include "cart/rom.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/pages.h"
#include "core/quiet_stretch.h"

constexpr uint64_t GuardWindowCycles = 4000000;  // the hiscore guard is active below this TotalCycles
constexpr uint8_t DmaSourceLimit = 0xF1;         // highest accepted OAM DMA source page

// A controller kind's pair of routines; each handles any address 0x0000-0xFFFF.
using MbcReadRoutine = uint8_t (*)(uint16_t address);
using MbcWriteRoutine = void (*)(uint16_t address, uint8_t value);

// Where the bus sends what its fixed regions do not take: the current cartridge's pair, chosen
// once by SelectMbcRoutines (cart/mbc.h).
struct BusRoutes {
  MbcReadRoutine MbcRead;
  MbcWriteRoutine MbcWrite;
  // 0x4000 (RomBankSize); 0 while the controller maps another bank than 0 at 0x0000-0x3FFF
  // (the published MBC1 in mode 1 on a large ROM), whose reads then go to MbcRead.
  uint16_t FixedRomEnd;
  // Where in RomImage the bank that the controller shows at 0x4000-0x7FFF begins, when it
  // reads every byte of it from there without a check or message; -1 otherwise. nullptr:
  // never (the published controllers).
  int64_t (*BankedRomOffset)();
};
extern BusRoutes Bus;

// The address bus is 16 bits wide: an address past 0xFFFF (an operand fetched after an
// instruction at 0xFFFE or 0xFFFF, the high byte of LD (0xFFFF),SP) wraps around to 0x0000.
// Both are defined below and expanded at every access, the processor's hottest path.
[[gnu::always_inline]] inline uint8_t ReadByte(uint16_t address);
// The chain of regions: every read where no page is mapped (core/pages.h), and so every read
// outside the default mode's loop.
[[gnu::always_inline]] inline uint8_t ReadChain(uint16_t address);
[[gnu::always_inline]] inline void WriteByte(uint16_t address, uint8_t value);

// The rules every controller kind applies to the addresses its own ranges do not claim:
// the fixed areas, the I/O side effects (STAT, LY, DMA, DIV, 0xFF50) and the shadow memory.
uint8_t SharedMbcRead(uint16_t address);
void SharedMbcWrite(uint16_t address, uint8_t value);

// The read-back of the I/O page (core/io_readback.cpp), by mode (Mode.IoReadMask, Mode.ReadNr52).
constexpr uint32_t IoPageSize = 0x80;   // 0xFF00-0xFF7F
constexpr uint16_t Nr52Address = 0xFF26;
constexpr uint16_t DivAddress = 0xFF04;
constexpr uint16_t BootImageOffAddress = 0xFF50;  // a write unmaps the start-up image
constexpr uint16_t IeAddress = 0xFFFF;
constexpr uint8_t Nr52Power = 0x80;     // NR52 bit 7, the sound unit's switch
extern const uint8_t DefaultIoReadMask[IoPageSize];    // all 0: every byte reads as stored
extern const uint8_t PublishedIoReadMask[IoPageSize];  // unused bits 1, no register 0xFF
uint8_t ReadNr52Default();    // NR52 as stored
uint8_t ReadNr52Published();  // bit 7 as stored, bits 6-4 1, bits 3-0 the channels that play

// Stores into a guarded area (work RAM, high RAM): dropped while TotalCycles is below the
// guard window and the address is in HiscoreGuardTable.
[[gnu::always_inline]] inline void GuardedStore(uint8_t& cell, uint16_t address, uint8_t value);
// Whether HiscoreGuardTable holds the address.
bool IsGuarded(uint16_t address);

// ---- The two routines of every access, as one chain of regions each.

// RomImage always holds at least one 16 KB bank once a ROM is loaded, so bank 0 reads
// need no bound check.
inline uint8_t ReadChain(uint16_t address) {
  MachineState& m = Machine;
  if (address <= 0x00FF && m.BootImageMapped == 1) [[unlikely]] return StartupImage[address];  // start-up image
  if (address < Bus.FixedRomEnd) return Cart.RomImage[address];                        // ROM bank 0
  if (address >= 0xC000 && address <= 0xDFFF) return m.WorkRam[address - 0xC000];
  if (address >= 0xE000 && address <= 0xFDFF) return m.WorkRam[address - 0xE000];  // work RAM mirror
  if (address >= 0xFE00 && address <= 0xFE9F) return m.Oam[address - 0xFE00];
  if (address >= 0xFF80) return m.HighRam[address - 0xFF80];  // high RAM, IE last
  if (address >= 0xFF00 && address <= 0xFF4B) {  // I/O registers, through the mode's read-back
    if (address == Nr52Address) [[unlikely]] return Mode.ReadNr52();
    if (address == DivAddress) BeforeDividerRead();
    return m.IoRegs[address - 0xFF00] | Mode.IoReadMask[address - 0xFF00];
  }
  if (address >= 0x8000 && address <= 0x9FFF) return m.VideoRam[address - 0x8000];
  return Bus.MbcRead(address);  // banked ROM, cartridge RAM, unmapped ranges
}

// A read through a mapped page, or else through the chain.
inline uint8_t ReadByte(uint16_t address) {
  if (const uint8_t* page = ReadPages.Page[address >> PageShift]) return page[address & 0xFF];
  return ReadChain(address);
}

inline void WriteByte(uint16_t address, uint8_t value) {
  MachineState& m = Machine;
  if (address >= 0xC000 && address <= 0xDFFF) return GuardedStore(m.WorkRam[address - 0xC000], address, value);
  if (address >= 0xE000 && address <= 0xFDFF) {  // the mirror is not guarded
    m.WorkRam[address - 0xE000] = value;
    return;
  }
  if (address >= 0xFE00 && address <= 0xFE9F) {
    m.Oam[address - 0xFE00] = value;
    return;
  }
  if (address >= 0xFF80) {
    if (address == IeAddress) BeforeIoWrite();  // the dispatch looks at IE
    return GuardedStore(m.HighRam[address - 0xFF80], address, value);
  }
  if (address >= 0x8000 && address <= 0x9FFF) {
    m.VideoRam[address - 0x8000] = value;
    return;
  }
  if (address >= 0xFF00) BeforeIoWrite();  // the after-instruction work reads the I/O registers
  Bus.MbcWrite(address, value);  // controller registers, cartridge RAM, I/O registers
  if (address < 0x8000 || address == BootImageOffAddress) RomPagesChanged();  // a bank switch, the start-up image unmapped
}

// The table is looked at only during the guard window.
inline void GuardedStore(uint8_t& cell, uint16_t address, uint8_t value) {
  if (Machine.TotalCycles < GuardWindowCycles && IsGuarded(address)) return;
  cell = value;
}
