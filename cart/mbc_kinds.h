// The read and write routines of each controller kind, gathered by SelectMbcRoutines, and
// the pieces they share.
#pragma once
#include <cstdint>
#include <string>

#include "core/machine.h"

uint8_t MbcNoneRead(uint16_t address);
void MbcNoneWrite(uint16_t address, uint8_t value);
uint8_t Mbc1Read(uint16_t address);
void Mbc1Write(uint16_t address, uint8_t value);
uint8_t Mbc2Read(uint16_t address);
void Mbc2Write(uint16_t address, uint8_t value);
uint8_t Mbc3Read(uint16_t address);
void Mbc3Write(uint16_t address, uint8_t value);
uint8_t Mbc5Read(uint16_t address);
void Mbc5Write(uint16_t address, uint8_t value);

// The published console's controllers (--accurate): RAM behind its enable value, bank numbers
// masked to the ROM and RAM sizes, MBC1's upper bits also at 0x0000-0x3FFF in mode 1.
uint8_t PublishedNoneRead(uint16_t address);
void PublishedNoneWrite(uint16_t address, uint8_t value);
uint8_t PublishedMbc1Read(uint16_t address);
void PublishedMbc1Write(uint16_t address, uint8_t value);
uint8_t PublishedMbc2Read(uint16_t address);
void PublishedMbc2Write(uint16_t address, uint8_t value);
uint8_t PublishedMbc3Read(uint16_t address);
void PublishedMbc3Write(uint16_t address, uint8_t value);
uint8_t PublishedMbc5Read(uint16_t address);
void PublishedMbc5Write(uint16_t address, uint8_t value);
// Closes the RAM as a power-up does, and notes it in RamClosedCell.
void ClosePublishedRam();
// Sets the masks below from the cartridge header; called once by SelectMbcRoutines.
void PreparePublishedMbc();
// FixedRomEnd (core/bus.h) for the published MBC1's registers as they stand.
void MapPublishedMbc1LowBank();

// Latches of the published controllers. Bank numbers keep the bits of RomBankMask, RAM
// offsets those of CartRamMask: the ROM and RAM have address lines for no others.
struct PublishedMbcLatches {
  uint8_t CartRamOpen = 0;   // 0 or 1; 1: the cartridge has RAM and its enable holds 0xA in the low nibble
  uint32_t RomBankMask = 1;  // 1..255, the ROM size in banks rounded up to a power of two, minus 1
  uint32_t CartRamMask = 0;  // 0x1FF..0x1FFFF, CartRamSize (a power of two) minus 1; 0 without RAM
};
extern PublishedMbcLatches PublishedMbc;

// The RAM enable travels in state files as one byte of the shadow memory at the enable
// register's own address, which a cartridge with a controller never reads or writes
// otherwise: the published controllers keep 1 there while their RAM is closed and 0 while it
// is open; the default controllers leave it alone (their RAM is always open), so a state
// they saved opens the RAM.
constexpr uint16_t RamClosedCell = 0x0000;

constexpr uint16_t CartRamStart = 0xA000;  // 0xA000-0xBFFF: the selected RAM bank
constexpr uint32_t CartRamBankSize = 0x2000;

// The CartRam cell of console address 0xA000-0xBFFF in a RAM bank. Every 8-bit bank number
// fits the array, so no bank value a controller or a state file holds can reach past it.
static_assert(255 * CartRamBankSize + 0xBFFF < CartRamArraySize);
inline uint8_t& CartRamCell(uint8_t bank, uint16_t address) { return Machine.CartRam[bank * CartRamBankSize + address]; }

// What a banked read at or past HeaderRomSize yields, after its message.
constexpr uint8_t InvalidRomByte = 0xFF;
// "INVALID ROM ADDRESS!\nCURBANK=" and RomBank in decimal: the start of every bound message.
std::string InvalidRomAddressMessage();
// Ends the program with the message through FatalStop and yields InvalidRomByte. Once the
// program has ended, further reads of the same instruction yield it without a message.
uint8_t StopAtInvalidRomAddress(const std::string& message);
// The banked read of MBC2 and MBC3: RomBank 0, or a 32 KB cartridge, shows bank 1.
uint8_t Mbc2BankedRead(uint16_t address);
