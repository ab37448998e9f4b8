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
  ScreenScale = 4;
  RowStep = 1;
  ColorDepth = 0;
  FullScreen = 0;
  PaletteFileName.clear();
  ShowRomInfo = 0;
  ShowFps = 0;
  HiscoreMemory = 0;
  RomFileName.clear();
  RomImage.clear();
  Cart = CartridgeInfo{};
  Joystick1Used = 0;
  Joystick2Used = 0;
  for (int j = 0; j < 2; j++) {
    JoyButtons[j] = 0;
    for (float& axis : JoyAxes[j]) axis = 0;
  }
  std::string buttons[ButtonSlots], functions[FunctionSlots];
  for (int i = 0; i < ButtonSlots; i++) buttons[i] = DefaultButtonNames[i];
  for (int i = 0; i < FunctionSlots; i++) functions[i] = DefaultFunctionNames[i];
  SetButtonBindings(buttons);
  SetFunctionBindings(functions);
  TurboMark[0] = TurboMark[1] = 0;
  OsdExpiry = 0;
  CloseKeyCheckMark = 0;
  LastFpsUpdate = 0;
  FpsClockMark = 0;
}

bool ProcessorRuns() {
  InstallCart(TestCart().LdA(0x42).LoopForever().Build());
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
  return ComputeCrc32(digits, sizeof digits) == 0xCBF43926u;
}
