/*
 * Gives front-end tests one reset that clears the emulator, the cartridge record and the settings,
 * and three self-checks that report whether the processor, the joypad composition and the CRC-32
 * routine work, each leaving the program reset behind it.
 */
#include "tests/support/front_support.h"

#include "cart/rom.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "frontend/cmdline.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "tests/support/cartbuilder.h"
#include "video/present.h"

void ResetFrontEndForTest() {
  ResetEmulatorForTest();
  Cart = CartridgeInfo{};
  ResetSettingsForTest();
}

bool ProcessorRuns() {
  InstallCart(TestCart().LdA(0x42).LoopForever().Build());
  // Three steps cover the LD A,d8 and then spin on the JR -2 loop, so A holds its final value.
  RunSteps(3);
  bool runs = Machine.A == 0x42;
  ResetFrontEndForTest();
  return runs;
}

bool JoypadComposes() {
  ResetFrontEndForTest();
  Machine.IoRegs[RegP1] = 0x10;
  Input.ButtonState[ButtonA] = 1;
  ComposeJoypad();
  bool composes = Machine.IoRegs[RegP1] == 0x1E;
  ResetFrontEndForTest();
  return composes;
}

bool RomLoaderRuns() {
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // 0xCBF43926 is the standard CRC-32 check value of the ASCII digits 1 to 9, so no file is
  // needed.
  return ComputeCrc32(digits, sizeof digits) == 0xCBF43926u;
}
