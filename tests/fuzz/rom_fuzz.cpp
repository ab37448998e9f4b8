// Fuzz target: a ROM image. The file is loaded and checked as at start-up, its header decoded
// and described, and when the cartridge can run, the machine is reset and runs up to
// RomFuzzTurns main-loop turns (instruction, serial, joypad, interrupt dispatch), until a
// fatal stop or a quit request ends it. The machine as the run left it must then survive a
// save state and load state unchanged.
//
// Input: mode, options, buttons, then the image bytes.
//   mode bit 7 set: the bytes are the file as they stand.
//   mode bit 7 clear: the file is repaired so that it passes the loader's checks more often:
//     its size is 32 KB, 16 KB, 128 KB or 24 KB + 1 (bits 4-5), filled by repeating the bytes;
//     the logo is put in place; the type byte becomes a runnable type (bits 0-3 below 12,
//     otherwise the type byte of the bytes stays); bit 6 set fixes both checksums.
//   options bit 0: the start-up image is mapped at the reset.
//   buttons: one bit per console button held during the run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cart/info.h"
#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "core/quit.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/cartbuilder.h"

namespace {

constexpr uint32_t RomFuzzTurns = 200000;
constexpr uint8_t RawImage = 0x80;
constexpr uint8_t FixSums = 0x40;

constexpr uint8_t RunnableTypes[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x11, 0x12, 0x13, 0x19, 0x1A, 0x1B};
constexpr uint32_t RepairedSizes[] = {0x8000, 0x4000, 0x20000, 0x6001};

std::vector<uint8_t> RepairedImage(uint8_t mode, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> image(RepairedSizes[(mode >> 4) & 3], 0x00);
  if (!bytes.empty())
    for (size_t i = 0; i < image.size(); i++) image[i] = bytes[i % bytes.size()];
  for (uint32_t i = 0; i < sizeof CartridgeLogo; i++) image[HeaderLogo + i] = CartridgeLogo[i];
  if ((mode & 0x0F) < sizeof RunnableTypes) image[HeaderCartType] = RunnableTypes[mode & 0x0F];
  if (mode & FixSums) FixChecksums(image);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  FuzzInput input{data, size};
  const uint8_t mode = input.Byte();
  const uint8_t options = input.Byte();
  const uint8_t buttons = input.Byte();
  std::vector<uint8_t> bytes = input.Rest();
  WriteFuzzFile("game.gb", (mode & RawImage) ? bytes : RepairedImage(mode, bytes));

  if (!LoadRom("game.gb")) return 0;
  DecodeCartridgeHeader();
  CartridgeInfoText();
  ShowCartridgeInfo();
  if (!CheckCartridgeSupported()) return 0;

  Machine.BootImageMapped = options & 1;
  for (int i = 0; i < ButtonCount; i++) Input.ButtonState[i] = (buttons >> i) & 1;
  SelectMbcRoutines();
  ResetMachine();
  RunTurns(RomFuzzTurns);
  CheckStateRoundTrip();
  return 0;
}
