/*
 * Switches the behaviour mode and turns assembly source into a test cartridge: a register include
 * and ORG $0150 go in front of the source, and the assembled bytes are laid over a blank test
 * image whose checksums are then fixed again.
 */
#include "tests/support/modes.h"

#include <gtest/gtest.h>

#include "core/lcd.h"
#include "core/mode.h"
#include "frontend/cmdline.h"
#include "frontend/console.h"
#include "frontend/frame_end.h"
#include "tests/support/cartbuilder.h"
#include "tools/gbasm/gbasm.h"

constexpr size_t HeaderStart = 0x0100;  // the test header covers 0x0100-0x014F

const char* ModeName(TestMode mode) { return mode == Published ? "published" : "default"; }

void UseMode(TestMode mode) {
  Settings.Mode = MachineMode(mode);
  SelectMode(Settings.Mode);
}

std::vector<uint8_t> AssembleCart(const std::string& source) {
  std::vector<uint8_t> image = TestCart().Build();
  const std::string text = "        INCLUDE \"" LUMO_INCLUDE_DIR "/registers.inc\"\n        ORG $0150\nStart:\n" + source;
  // On failure the test is marked failed with every assembler error and the full text, and the
  // blank cartridge is still returned.
  if (!AssembleText(text, "test.asm", AsmOptions{})) {
    std::string errors;
    for (const std::string& error : Asm.Errors) errors += error + "\n";
    ADD_FAILURE() << errors << text;
    return image;
  }
  // Only bytes the assembler wrote are copied, and none in 0x0100-0x014F, so the entry jump and
  // header survive any ORG; bytes past the image end are dropped.
  for (size_t i = 0; i < Asm.Image.size() && i < image.size(); i++)
    if (Asm.Written[i] && (i < HeaderStart || i >= TestCodeStart)) image[i] = Asm.Image[i];
  FixChecksums(image);
  return image;
}

void StartModeProgram(const std::string& source, TestMode mode) {
  InstallCart(AssembleCart(source));
  UseMode(mode);
  Frames.NoSpeedLimit = 1;
}
