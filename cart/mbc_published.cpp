// The controllers as the published console has them (--accurate): cartridge RAM answers only
// after its enable value and reads 0xFF otherwise; bank numbers keep only the bits for which
// the ROM and RAM have address lines, so that every bank lies inside them; MBC1 in mode 1
// maps its upper bits at 0x0000-0x3FFF too. The registers are the default controllers' fields
// with the same meaning, and their register writes are the default ones, so that a state
// file loads in either mode.
#include <algorithm>
#include <bit>

#include "cart/battery.h"
#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"

PublishedMbcLatches PublishedMbc;

namespace {

constexpr uint16_t Mbc2BankSelect = 0x0100;  // address bit 8 picks MBC2's bank register over its RAM enable
constexpr uint8_t Mbc2CellMask = 0x0F;       // the cells hold four bits
constexpr uint8_t Mbc2OpenBits = 0xF0;       // and the other four read as 1
constexpr uint32_t CartRamCapacity = CartRamArraySize - 1 - CartRamStart;  // 2 MB from index 0xA000

bool InRom(uint16_t address) { return address <= 0x7FFF; }

void SetRamEnable(uint8_t value) { OpenCartRam(IsRamEnableValue(value) && Cart.CartRamSize > 0); }

// MBC1: the two upper bits extend the bank at 0x4000-0x7FFF in both modes; in mode 1
// (Mbc1Model 2) they also select the bank at 0x0000-0x3FFF and the RAM bank.
uint32_t Mbc1UpperBank() { return uint32_t(Machine.Mbc1HighBits) << 5; }
bool Mbc1Mode1() { return Machine.Mbc1Model == 2; }
uint32_t Mbc1LowBank() { return Mbc1Mode1() ? Mbc1UpperBank() & PublishedMbc.RomBankMask : 0; }
uint32_t Mbc1RamBank() { return Mbc1Mode1() ? Machine.Mbc1HighBits : 0; }

// MBC1 on a multi-game board: the two upper bits are ROM bank bits 5-4, and BANK1's bit 4 has
// no line (BANK1 = 0x10 still counts as not 0, and maps the game's bank 0).
uint32_t MulticartUpperBank() { return uint32_t(Machine.Mbc1HighBits) << 4; }
uint32_t MulticartLowBank() { return Mbc1Mode1() ? MulticartUpperBank() & PublishedMbc.RomBankMask : 0; }
constexpr uint32_t MulticartBank1Bits = 0x0F;

// MBC2 and MBC3 map bank 0 to bank 1.
uint32_t NonZeroBank() { return Machine.RomBank == 0 ? 1 : Machine.RomBank; }

}  // namespace

// An MMM01 header describes its menu, not always the whole ROM: there the file counts too.
void PreparePublishedMbc() {
  uint32_t romSize = Cart.HeaderRomSize ? Cart.HeaderRomSize : uint32_t(Cart.RomImage.size());
  if (Cart.MbcKind == MbcMmm01) romSize = std::max(romSize, uint32_t(Cart.RomImage.size()));
  const uint32_t banks = std::max<uint32_t>((romSize + RomBankSize - 1) / RomBankSize, 2);
  PublishedMbc.RomBankMask = std::bit_ceil(banks) - 1;
  const uint32_t ramSize = uint32_t(std::clamp<int64_t>(Cart.CartRamSize, 1, CartRamCapacity));
  PublishedMbc.CartRamMask = std::bit_floor(ramSize) - 1;
}

void OpenCartRam(bool open) {
  PublishedMbc.CartRamOpen = open;
  StoreShadowByte(RamClosedCell, open ? 0 : 1);
}

void StoreRamCell(uint32_t bank, uint16_t address, uint8_t value) {
  RamCell(bank, address) = value;
  Battery.CartRamStored = 1;  // for the battery file written while the game runs
}

void MapPublishedMbc1LowBank() { Bus.FixedRomEnd = Mbc1LowBank() == 0 ? RomBankSize : 0; }

void ClosePublishedRam() { OpenCartRam(false); }

// ---- No controller: ROM only, no cartridge RAM.

uint8_t PublishedNoneRead(uint16_t address) {
  if (InCartRam(address)) return OpenBusByte;
  return MbcNoneRead(address);
}

void PublishedNoneWrite(uint16_t address, uint8_t value) {
  if (InCartRam(address)) return;
  MbcNoneWrite(address, value);
}

// ---- MBC1

// Reached for 0x0000-0x3FFF only while FixedRomEnd is 0; the start-up image still comes first.
uint8_t PublishedMbc1Read(uint16_t address) {
  if (address < RomBankSize && !(address <= 0x00FF && Machine.BootImageMapped))
    return BankedRomByte(Mbc1LowBank(), address);
  if (InBankedRom(address)) return BankedRomByte(Mbc1UpperBank() | Machine.RomBank, address);
  if (InCartRam(address)) return ReadRam(Mbc1RamBank(), address);
  return SharedMbcRead(address);
}

void PublishedMbc1Write(uint16_t address, uint8_t value) {
  if (address <= 0x1FFF) return SetRamEnable(value);
  if (InRom(address)) {
    Mbc1Write(address, value);
    return MapPublishedMbc1LowBank();
  }
  if (InCartRam(address)) return WriteRam(Mbc1RamBank(), address, value);
  SharedMbcWrite(address, value);
}

// ---- MBC1 on a multi-game board

void MapMbc1MulticartLowBank() { Bus.FixedRomEnd = MulticartLowBank() == 0 ? RomBankSize : 0; }

uint8_t Mbc1MulticartRead(uint16_t address) {
  if (address < RomBankSize && !(address <= 0x00FF && Machine.BootImageMapped))
    return BankedRomByte(MulticartLowBank(), address);
  if (InBankedRom(address)) return BankedRomByte(MulticartUpperBank() | (Machine.RomBank & MulticartBank1Bits), address);
  if (InCartRam(address)) return ReadRam(Mbc1RamBank(), address);
  return SharedMbcRead(address);
}

void Mbc1MulticartWrite(uint16_t address, uint8_t value) {
  if (address <= 0x1FFF) return SetRamEnable(value);
  if (InRom(address)) {
    Mbc1Write(address, value);
    return MapMbc1MulticartLowBank();
  }
  if (InCartRam(address)) return WriteRam(Mbc1RamBank(), address, value);
  SharedMbcWrite(address, value);
}

// ---- MBC2: 512 four-bit cells, repeated over 0xA000-0xBFFF.

uint8_t PublishedMbc2Read(uint16_t address) {
  if (InBankedRom(address)) return BankedRomByte(NonZeroBank(), address);
  if (InCartRam(address)) return PublishedMbc.CartRamOpen ? uint8_t(RamCell(0, address) | Mbc2OpenBits) : OpenBusByte;
  return SharedMbcRead(address);
}

void PublishedMbc2Write(uint16_t address, uint8_t value) {
  if (address <= 0x3FFF) {
    if (address & Mbc2BankSelect)
      Machine.RomBank = value & 0x0Fu;
    else
      SetRamEnable(value);
    return;
  }
  if (InCartRam(address)) return WriteRam(0, address, value & Mbc2CellMask);
  SharedMbcWrite(address, value);
}

// ---- MBC3 (without its clock)

uint8_t PublishedMbc3Read(uint16_t address) {
  if (InBankedRom(address)) return BankedRomByte(NonZeroBank(), address);
  if (InCartRam(address)) return ReadRam(Machine.RamBank, address);
  return SharedMbcRead(address);
}

void PublishedMbc3Write(uint16_t address, uint8_t value) {
  if (address <= 0x1FFF) return SetRamEnable(value);
  if (InCartRam(address)) return WriteRam(Machine.RamBank, address, value);
  Mbc3Write(address, value);
}

// ---- MBC5

uint8_t PublishedMbc5Read(uint16_t address) {
  if (InBankedRom(address)) return BankedRomByte(Machine.RomBank, address);
  if (InCartRam(address)) return ReadRam(Machine.RamBank, address);
  return SharedMbcRead(address);
}

void PublishedMbc5Write(uint16_t address, uint8_t value) {
  if (address <= 0x1FFF) return SetRamEnable(value);
  if (InCartRam(address)) return WriteRam(Machine.RamBank, address, value);
  Mbc5Write(address, value);
}
