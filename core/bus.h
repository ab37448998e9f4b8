// The memory bus: every access of the processor and of the interrupt dispatch, by console
// address. Fixed regions first; everything else goes to the cartridge controller's routines.
#pragma once
#include <cstdint>

constexpr uint64_t GuardWindowCycles = 4000000;  // the hiscore guard is active below this TotalCycles
constexpr uint8_t DmaSourceLimit = 0xF1;         // highest accepted OAM DMA source page

// A controller kind's pair of routines; each handles any address 0x0000-0xFFFF.
using MbcReadRoutine = uint8_t (*)(uint16_t address);
using MbcWriteRoutine = void (*)(uint16_t address, uint8_t value);

// The current cartridge's pair, chosen once by SelectMbcRoutines (cart/mbc.h).
extern MbcReadRoutine MbcRead;
extern MbcWriteRoutine MbcWrite;

// The address bus is 16 bits wide: an address past 0xFFFF (an operand fetched after an
// instruction at 0xFFFE or 0xFFFF, the high byte of LD (0xFFFF),SP) wraps around to 0x0000.
uint8_t ReadByte(uint16_t address);
void WriteByte(uint16_t address, uint8_t value);

// The rules every controller kind applies to the addresses its own ranges do not claim:
// the fixed areas, the I/O side effects (STAT, LY, DMA, DIV, 0xFF50) and the shadow memory.
uint8_t SharedMbcRead(uint16_t address);
void SharedMbcWrite(uint16_t address, uint8_t value);

// Stores into a guarded area (work RAM, high RAM): dropped while TotalCycles is below the
// guard window and the address is in HiscoreGuardTable.
void GuardedStore(uint8_t& cell, uint16_t address, uint8_t value);
