#include "core/bus.h"

#include "cart/rom.h"
#include "core/hooks.h"
#include "core/machine.h"
#include "core/quit.h"

// Until a cartridge's controller is chosen, the bus has only the rules all controllers share.
BusRoutes Bus = {SharedMbcRead, SharedMbcWrite, RomBankSize, nullptr};

// All 32 entries are compared, without an early exit, so that the loop runs in a few wide
// comparisons.
bool IsGuarded(uint16_t address) {
  bool guarded = false;
  for (uint32_t entry : Machine.HiscoreGuardTable) guarded |= entry == address;
  return guarded;
}

uint8_t SharedMbcRead(uint16_t address) {
  MachineState& m = Machine;
  if (address <= 0x00FF && m.BootImageMapped == 1) return StartupImage[address];
  if (address < 0x4000) return Cart.RomImage[address];
  if (address >= 0xC000 && address <= 0xDFFF) return m.WorkRam[address - 0xC000];
  if (address >= 0xE000 && address <= 0xFDFF) return m.WorkRam[address - 0xE000];
  if (address >= 0xFE00 && address <= 0xFE9F) return m.Oam[address - 0xFE00];
  if (address >= 0xFF80) return m.HighRam[address - 0xFF80];
  if (address >= 0xFF00 && address <= 0xFF4B) return ReadByte(address);  // with the mode's read-back
  if (address >= 0x8000 && address <= 0x9FFF) return m.VideoRam[address - 0x8000];
  if (address >= 0xFF4C && address <= 0xFF7F) return m.ShadowMemory[address] | Mode.IoReadMask[address - 0xFF00];
  return m.ShadowMemory[address];
}

namespace {

void StartOamDma(uint8_t page) {
  if (page > DmaSourceLimit) {
    if (Cart.MbcKind == Mbc5)
      FatalStop("MMU FATAL ERROR! TRIED TO RUN LCD OAM DMA TRANSFER USING AN INVALID RANGE!", 0);
    else
      FatalStop("MMU FATAL ERROR!\nTRIED TO RUN LCD OAM DMA TRANSFER USING AN INVALID RANGE!", 0);
    return;
  }
  uint16_t source = uint16_t(page << 8);
  for (uint32_t i = 0; i < OamSize; i++) Machine.Oam[i] = ReadByte(uint16_t(source + i));
}

bool IsUnmapped(uint16_t address) {
  return (address >= 0xFEA0 && address <= 0xFEFF) || (address >= 0xFF4C && address <= 0xFF7F);
}

}  // namespace

void SharedMbcWrite(uint16_t address, uint8_t value) {
  MachineState& m = Machine;
  if (address >= 0xC000 && address <= 0xDFFF) {
    m.WorkRam[address - 0xC000] = value;
  } else if (address >= 0xE000 && address <= 0xFDFF) {
    m.WorkRam[address - 0xE000] = value;
  } else if (address >= 0xFE00 && address <= 0xFE9F) {
    m.Oam[address - 0xFE00] = value;
  } else if (address >= 0xFF80) {
    m.HighRam[address - 0xFF80] = value;
  } else if (address == 0xFF41) {  // STAT: the mode bits stay
    m.IoRegs[RegSTAT] = uint8_t((m.IoRegs[RegSTAT] & 0x03) | (value & 0xFC));
  } else if (address == 0xFF44) {  // LY: any write clears it
    m.IoRegs[RegLY] = 0;
    if (Cart.MbcKind == Mbc3) Hooks.Notice("LY RESET");
  } else if (address == 0xFF46) {  // DMA: copies 160 bytes; the value itself is not stored
    StartOamDma(value);
  } else if (address == 0xFF04) {  // DIV: cleared, by the mode's rule
    Mode.WriteDiv();
  } else if (address == 0xFF07) {  // TAC: stored, by the mode's rule
    Mode.WriteTac(value);
  } else if (address >= 0xFF00 && address <= 0xFF4B) {
    m.IoRegs[address - 0xFF00] = value;
    if (address >= SoundFirstAddress && address <= SoundLastAddress) Hooks.SoundWritten(address, value);
  } else if (address == 0xFF50) {  // unmaps the start-up image
    m.BootImageMapped = 0;
  } else if (address >= 0x8000 && address <= 0x9FFF) {
    m.VideoRam[address - 0x8000] = value;
  } else if ((Cart.MbcKind == Mbc2 || Cart.MbcKind == Mbc3) && IsUnmapped(address)) {
    // MBC2 and MBC3 drop writes to the unmapped ranges.
  } else {
    StoreShadowByte(address, value);
  }
}
