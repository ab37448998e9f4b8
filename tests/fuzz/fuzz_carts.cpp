#include "tests/fuzz/fuzz_carts.h"

#include <map>

#include "tests/support/cartbuilder.h"

std::vector<uint8_t> FuzzCartImage(const FuzzCartKind& kind) {
  TestCart cart(kind.ImageSize, kind.Type, kind.RomSizeCode, kind.RamSizeCode);
  for (uint16_t vector : {0x40, 0x48, 0x50, 0x58, 0x60}) cart.At(vector).Emit({0x14, 0xD9});  // INC D; RETI
  cart.At(TestCodeStart)
      .LdSp(0xDFF0)
      .Emit({0x3E, 0x1F, 0xE0, 0xFF})   // LD A,0x1F; LDH (IE),A
      .Emit({0x3E, 0x05, 0xE0, 0x07})   // LD A,0x05; LDH (TAC),A
      .Emit({0x3E, 0x48, 0xE0, 0x41})   // LD A,0x48; LDH (STAT),A: LYC and mode 0 requests
      .Emit({0x3E, 0x20, 0xE0, 0x45})   // LD A,0x20; LDH (LYC),A
      .Emit({0x3E, 0xF3, 0xE0, 0x40})   // LD A,0xF3; LDH (LCDC),A: everything on
      .Emit({0x3E, 0x20, 0xE0, 0x00})   // LD A,0x20; LDH (P1),A: button row
      .StoreByte(0x6000, 0x01)          // MBC1: the high bits select the RAM bank
      .Ei();
  const uint32_t loop = cart.Here;
  cart.Emit({0x04})                    // INC B
      .Emit({0x78, 0xE6, 0x03})        // LD A,B; AND 0x03
      .LdMemA(0x2000)                  // ROM bank 0..3
      .LdMemA(0x4000)                  // RAM bank
      .LdAMem(0x4000)                  // a banked ROM byte
      .Emit({0x78}).LdMemA(0xA000 + 0x123)  // LD A,B; into cartridge RAM
      .LdHl(0x8000)
      .Emit({0x70, 0x2C, 0x70})        // LD (HL),B; INC L; LD (HL),B: video RAM
      .Emit({0x3E, 0xC0, 0xE0, 0x46})  // LD A,0xC0; LDH (DMA),A
      .Emit({0xF0, 0x00})              // LDH A,(P1)
      .Emit({0xC5, 0xF1, 0x27})        // PUSH BC; POP AF; DAA
      .Emit({0xCB, 0x37, 0xCB, 0x11})  // SWAP A; RL C
      .Halt()
      .Jp(uint16_t(loop));
  return cart.Build();
}

const std::vector<uint8_t>& FuzzCartOfControl(uint8_t control) {
  static std::map<uint8_t, std::vector<uint8_t>> images;
  const uint8_t kindIndex = control & 7;
  auto found = images.find(kindIndex);
  if (found == images.end()) found = images.emplace(kindIndex, FuzzCartImage(FuzzCartKinds[kindIndex])).first;
  return found->second;
}
