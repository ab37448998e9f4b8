#include "tests/support/cartbuilder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cart/battery.h"
#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/speed.h"
#include "core/stop.h"
#include "host/file_faults.h"
#include "frontend/cmdline.h"
#include "frontend/comforts.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "host/headless.h"
#include "rewind/rewind.h"
#include "sound/sound.h"
#include "tools/gbasm/gbasm.h"
#include "video/blend.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"

TestCart::TestCart(uint32_t size, uint8_t type, uint8_t romSizeCode, uint8_t ramSizeCode) : Rom(size, 0x00) {
  Rom[0x0100] = 0x00;  // NOP
  Rom[0x0101] = 0xC3;  // JP 0x0150
  Rom[0x0102] = Lo(TestCodeStart);
  Rom[0x0103] = Hi(TestCodeStart);
  for (int i = 0; i < 48; i++) Rom[HeaderLogo + i] = CartridgeLogo[i];
  Rom[HeaderCartType] = type;
  Rom[HeaderRomSizeCode] = romSizeCode;
  Rom[HeaderRamSizeCode] = ramSizeCode;
  Rom[HeaderOldLicensee] = 0x01;
}

TestCart& TestCart::At(uint32_t address) {
  Here = address;
  return *this;
}

TestCart& TestCart::Emit(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) {
    if (Here < Rom.size()) Rom[Here] = b;
    Here++;
  }
  return *this;
}

TestCart& TestCart::Title(const std::string& title) {
  for (size_t i = 0; i < 16; i++) Rom[HeaderTitleStart + i] = i < title.size() ? uint8_t(title[i]) : 0;
  return *this;
}

std::vector<uint8_t> TestCart::Build() {
  FixChecksums(Rom);
  return Rom;
}

void FixChecksums(std::vector<uint8_t>& image) { FixCartridgeChecksums(image); }

void ResetEmulatorForTest() {
  StopSound();
  InitMachineState();
  ResetHeadlessHost();
  ResetHostFileFaults();
  StopBatteryTracking();
  QuitRequest = QuitNone;
  LastStopMessage.clear();
  OsdMessage.clear();
  Input = InputLatches{};
  FrameSkip = 1;
  SkipCounter = 1;
  FramesPresented = 0;
  NoSpeedLimit = 0;
  ScreenshotRequest = 0;
  AutoScreenshot = 0;
  LastScreenshotTime = 0;
  BackgroundOff = 0;
  SpritesOff = 0;
  ResetPresentationState();
  SetDefaultDisplayColors();
  ResetBlend();
  ResetSpeed();
}

void ResetSettingsForTest() {
  ScreenScale = 4;
  RowStep = 1;
  ColorDepth = 0;
  FullScreen = 0;
  PaletteFileName.clear();
  ShowRomInfo = 0;
  ShowFps = 0;
  HiscoreMemory = 0;
  AccurateMode = 0;
  SelectMachineMode();
  NoSound = 0;
  WindowMode = 0;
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
  ResetComforts();
  StopRewind();
  CyclesSetBack = 0;
}

void InstallCart(const std::vector<uint8_t>& image) {
  ResetEmulatorForTest();
  RomImage = image;
  RomFileName = "test.gb";
  RomCrc32 = ComputeCrc32(RomImage.data(), RomImage.size());
  DecodeCartridgeHeader();
  SelectMbcRoutines();
  ResetMachine();
}

void WriteImageFile(const std::string& path, const std::vector<uint8_t>& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (!image.empty()) std::fwrite(image.data(), 1, image.size(), file);
  std::fclose(file);
}
