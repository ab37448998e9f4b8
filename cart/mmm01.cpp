// MMM01 (--accurate): a multi-game controller that acts as an MBC1 towards each game. At
// power-up it is unmapped: the last 32 KB of the ROM (the menu, with the cartridge's header)
// answer at 0x0000-0x7FFF whatever the registers hold, and every register bit is writable.
// The menu selects a game through the extra bits and sets the map bit; from then on only the
// MBC1 bits that the masks leave to the game can change.
//
// Register 0 (0x0000-0x1FFF): bits 3-0 RAM enable, 5-4 RAM bank mask, 6 map.
// Register 1 (0x2000-0x3FFF): bits 4-0 ROM bank low (MBC1's BANK1), 6-5 ROM bank mid.
// Register 2 (0x4000-0x5FFF): bits 1-0 RAM bank low (MBC1's BANK2), 3-2 RAM bank high,
//                             5-4 ROM bank high, 6 locks the mode bit.
// Register 3 (0x6000-0x7FFF): bit 0 MBC1 mode, 5-1 ROM bank mask, 6 multiplex.
// A mask bit set makes the bank bit under it a game-select bit: written only while unmapped,
// and kept in the game's bank 0. Multiplex swaps the roles of ROM bank mid and RAM bank low,
// as a large MBC1 ROM wires them.
#include "cart/mbc_kinds.h"
#include "core/bus.h"

namespace {

constexpr uint8_t AllBits = 0x7F;
constexpr uint8_t MapBit = 0x40;               // register 0
constexpr uint8_t RamEnableBits = 0x0F;        // register 0
constexpr uint8_t RomLowBits = 0x1F;           // register 1
constexpr uint8_t RamLowBits = 0x03;           // register 2
constexpr uint8_t ModeLockBit = 0x40;          // register 2
constexpr uint8_t ModeBit = 0x01;              // register 3
constexpr uint8_t MultiplexBit = 0x40;         // register 3
constexpr uint32_t MenuSize = 0x8000;

const uint8_t* Registers() { return Machine.Mmm01Registers; }
bool Mapped() { return Machine.Mmm01Mapped != 0; }
bool Mode1() { return Registers()[3] & ModeBit; }
bool Multiplexed() { return Registers()[3] & MultiplexBit; }

// The ROM bank mask covers bank-low bits 4-1; bit 0 is never a game-select bit.
uint8_t RomMask() { return (Registers()[3] >> 1) & 0x1E; }
uint8_t RamMask() { return (Registers()[0] >> 4) & 0x03; }
uint8_t RomLow() { return Registers()[1] & RomLowBits; }
uint8_t RomMidField() { return (Registers()[1] >> 5) & 0x03; }
uint8_t RamLowField() { return Registers()[2] & RamLowBits; }
uint32_t RomHigh() { return (Registers()[2] >> 4) & 0x03; }
uint32_t RamHigh() { return (Registers()[2] >> 2) & 0x03; }

// With multiplex the RAM bank low bits drive ROM bits 20-19 (at 0x0000-0x3FFF in mode 1 only)
// and the mid bits select the RAM bank.
uint32_t RomMid(bool lowArea) {
  if (!Multiplexed()) return RomMidField();
  return lowArea && !Mode1() ? 0 : RamLowField();
}
uint8_t RamLow() { return Multiplexed() ? RomMidField() : RamLowField(); }

uint32_t GameBank(bool lowArea, uint32_t low) { return RomHigh() << 7 | RomMid(lowArea) << 5 | low; }

// 0x4000-0x7FFF: MBC1's 0 -> 1 rule on the bits the game owns.
uint32_t UpperBank() {
  uint8_t low = RomLow();
  if ((low & ~RomMask()) == 0) low |= 1;
  return GameBank(false, low);
}

uint32_t LowerBank() { return GameBank(true, RomLow() & RomMask()); }

uint32_t RamBank() {
  const uint8_t low = Mode1() ? RamLow() : RamLow() & RamMask();
  return RamHigh() << 2 | low;
}

// The menu: the last 32 KB of the file, or its start when it is shorter.
uint8_t MenuByte(uint16_t address) {
  const uint32_t size = uint32_t(Cart.RomImage.size());
  return RomByte((size > MenuSize ? size - MenuSize : 0) + address);
}

// Bits of a register a write may change once mapped.
uint8_t MappedWritableBits(uint32_t reg) {
  switch (reg) {
    case 0: return RamEnableBits;
    case 1: return RomLowBits & ~RomMask();
    case 2: return RamLowBits & ~RamMask();
    default: return Registers()[2] & ModeLockBit ? 0 : ModeBit;
  }
}

}  // namespace

// Every read of 0x0000-0x3FFF comes here: FixedRomEnd stays 0.
void MapMmm01LowBank() { Bus.FixedRomEnd = 0; }

uint8_t Mmm01Read(uint16_t address) {
  if (address <= 0x00FF && Machine.BootImageMapped) return StartupImage[address];
  if (address <= 0x7FFF) {
    if (!Mapped()) return MenuByte(address);
    return BankedRomByte(address < RomBankSize ? LowerBank() : UpperBank(), address);
  }
  if (InCartRam(address)) return ReadRam(RamBank(), address);
  return SharedMbcRead(address);
}

void Mmm01Write(uint16_t address, uint8_t value) {
  if (address <= 0x7FFF) {
    const uint32_t reg = address >> 13;
    uint8_t& field = Machine.Mmm01Registers[reg];
    const uint8_t writable = Mapped() ? MappedWritableBits(reg) : AllBits;
    field = uint8_t((field & ~writable) | (value & writable));
    if (reg == 0) {
      OpenCartRam(IsRamEnableValue(field) && Cart.CartRamSize > 0);
      if (field & MapBit) Machine.Mmm01Mapped = 1;
    }
    return;
  }
  if (InCartRam(address)) return WriteRam(RamBank(), address, value);
  SharedMbcWrite(address, value);
}
