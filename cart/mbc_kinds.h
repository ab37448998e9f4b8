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
