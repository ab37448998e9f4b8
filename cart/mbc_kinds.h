// The read and write routines of each controller kind, gathered by SelectMbcRoutines, and
// the pieces they share.
#pragma once
#include <cstdint>
#include <string>

#include "cart/rom.h"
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

// The controllers that run only with --accurate, and the published wirings of MBC1 and MBC3.
// MBC1 on a multi-game board: BANK1 bit 4 unconnected, BANK2 gives ROM bank bits 5-4.
uint8_t Mbc1MulticartRead(uint16_t address);
void Mbc1MulticartWrite(uint16_t address, uint8_t value);
void MapMbc1MulticartLowBank();
// MBC3 with its clock (cart/rtc.h): the RAM bank register also selects the clock's registers.
uint8_t Mbc3ClockRead(uint16_t address);
void Mbc3ClockWrite(uint16_t address, uint8_t value);
// ROM and up to 8 KB of RAM without a controller: the RAM is always open.
uint8_t RomRamRead(uint16_t address);
void RomRamWrite(uint16_t address, uint8_t value);
// MMM01: a multi-game controller that acts as an MBC1 towards each game.
uint8_t Mmm01Read(uint16_t address);
void Mmm01Write(uint16_t address, uint8_t value);
void MapMmm01LowBank();
// HuC1: MBC1-like banking, with an infrared port in place of the RAM enable.
uint8_t Huc1Read(uint16_t address);
void Huc1Write(uint16_t address, uint8_t value);

// Latches of the published controllers. Bank numbers keep the bits of RomBankMask, RAM
// offsets those of CartRamMask: the ROM and RAM have address lines for no others.
struct PublishedMbcLatches {
  uint8_t CartRamOpen = 0;   // 0 or 1; 1: the cartridge has RAM (or a clock) and its enable holds 0xA in the low nibble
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

// ---- Pieces of the published controllers.
constexpr uint8_t OpenBusByte = 0xFF;     // what absent or disabled RAM reads as
constexpr uint8_t RamEnableValue = 0x0A;  // in the low nibble of a write to the enable register

inline bool InBankedRom(uint16_t address) { return address >= 0x4000 && address <= 0x7FFF; }
inline bool InCartRam(uint16_t address) { return address >= CartRamStart && address <= 0xBFFF; }
inline bool IsRamEnableValue(uint8_t value) { return (value & 0x0F) == RamEnableValue; }

// The byte at console address 0x0000-0x3FFF or 0x4000-0x7FFF of a ROM bank, wrapped at the
// ROM size; past the end of a file shorter than its header says, 0xFF.
inline uint8_t BankedRomByte(uint32_t bank, uint16_t address) {
  return RomByte((bank & PublishedMbc.RomBankMask) * RomBankSize + (address & (RomBankSize - 1)));
}

// The cell of console address 0xA000-0xBFFF in a RAM bank, wrapped at the RAM size. With
// CartRamMask below the 2 MB from 0xA000 on, the index stays inside CartRam.
static_assert(0x1FFFFF + CartRamStart < CartRamArraySize);
inline uint8_t& RamCell(uint32_t bank, uint16_t address) {
  return Machine.CartRam[CartRamStart + ((bank * CartRamBankSize + (address - CartRamStart)) & PublishedMbc.CartRamMask)];
}

// Every published controller's enable register ends here: CartRamOpen as the write leaves it.
void OpenCartRam(bool open);
// A store into cartridge RAM, counted for the battery file written while the game runs.
void StoreRamCell(uint32_t bank, uint16_t address, uint8_t value);
// Reads and stores behind CartRamOpen.
inline uint8_t ReadRam(uint32_t bank, uint16_t address) { return PublishedMbc.CartRamOpen ? RamCell(bank, address) : OpenBusByte; }
inline void WriteRam(uint32_t bank, uint16_t address, uint8_t value) {
  if (PublishedMbc.CartRamOpen) StoreRamCell(bank, address, value);
}

// What a banked read at or past HeaderRomSize yields, after its message.
constexpr uint8_t InvalidRomByte = 0xFF;
// "INVALID ROM ADDRESS!\nCURBANK=" and RomBank in decimal: the start of every bound message.
std::string InvalidRomAddressMessage();
// Ends the program with the message through FatalStop and yields InvalidRomByte. Once the
// program has ended, further reads of the same instruction yield it without a message.
uint8_t StopAtInvalidRomAddress(const std::string& message);
// The banked read of MBC2 and MBC3: RomBank 0, or a 32 KB cartridge, shows bank 1.
uint8_t Mbc2BankedRead(uint16_t address);

// Where the switchable bank lies in RomImage (Bus.BankedRomOffset, core/bus.h), per kind.
int64_t MbcNoneBankedOffset();
int64_t Mbc1BankedOffset();
int64_t Mbc2BankedOffset();  // MBC2 and MBC3
int64_t Mbc5BankedOffset();
// The offset of a bank that starts there, when the whole bank lies inside the file and, with
// checkHeader, inside the header's ROM size; -1 otherwise.
int64_t WholeBankOffset(uint64_t offset, bool checkHeader);
