/*
 * Builds cartridge images for the tests and installs them into a freshly reset emulator. A
 * TestCart starts from a zero-filled image with a header and an entry jump to TestCodeStart. At
 * and Emit place code at the cursor Here, and Build fills in the checksums, so it belongs after
 * the last byte is written. ResetEmulatorForTest and ResetSettingsForTest return the shared state
 * to its defaults, and InstallCart runs the first of these before it loads an image.
 */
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
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/console.h"
#include "frontend/controllers.h"
#include "frontend/frame_end.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "frontend/options_file.h"
#include "frontend/pause_window.h"
#include "frontend/picker.h"
#include "frontend/session.h"
#include "frontend/speed.h"
#include "host/file_faults.h"
#include "host/headless.h"
#include "rewind/rewind.h"
#include "sound/sound.h"
#include "tools/gbasm/gbasm.h"
#include "video/blend.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"
#include "video/screenshot.h"

// The header writes are not bounds-checked, so size must reach past every header field. The jump's
// address is stored low byte first.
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
    // Bytes past the image's end are dropped but still advance Here, so code that overruns the
    // image shows up as a cursor beyond Rom.size().
    if (Here < Rom.size()) Rom[Here] = b;
    Here++;
  }
  return *this;
}

TestCart& TestCart::Title(const std::string& title) {
  // Titles longer than 16 bytes are cut off, and shorter ones are padded with zero bytes.
  for (size_t i = 0; i < 16; i++) Rom[HeaderTitleStart + i] = i < title.size() ? uint8_t(title[i]) : 0;
  return *this;
}

std::vector<uint8_t> TestCart::Build() {
  FixChecksums(Rom);
  return Rom;
}

void FixChecksums(std::vector<uint8_t>& image) { FixCartridgeChecksums(image); }

void ResetEmulatorForTest() {
  InstallConsoleHooks();
  // The mode comes from the current Settings, so settings reset before this call carry into the
  // emulator.
  SelectMode(Settings.Mode);
  StopSound();
  InitMachineState();
  ResetHeadlessHost();
  ResetHostFileFaults();
  StopBatteryTracking();
  Emulation = EmulationState{};
  OsdMessage.clear();
  Input = InputLatches{};
  Frames = FrameEndState{};
  Picture = PictureState{};
  ResetPresentationState();
  SetDefaultDisplayColors();
  Pace = PaceState{};
  Blend = BlendState{};
  Screenshots = ScreenshotSettings{};
  PerGameFolder.clear();
}

void ResetSettingsForTest() {
  Screen.ScreenScale = 4;
  Screen.RowStep = 1;
  Screen.ColorDepth = 0;
  Screen.FullScreen = 0;
  Settings = CommandLineSettings{};
  SelectMode(Settings.Mode);
  Mapping = InputMapping{};
  std::string buttons[ButtonSlots], functions[FunctionSlots];
  for (int i = 0; i < ButtonSlots; i++) buttons[i] = DefaultButtonNames[i];
  for (int i = 0; i < FunctionSlots; i++) functions[i] = DefaultFunctionNames[i];
  SetButtonBindings(buttons);
  SetFunctionBindings(functions);
  Marks = MainLoopMarks{};
  Pause = PauseState{};
  Pace = PaceState{};
  Rewind = RewindState{};
  // The desktop's folders: none of the user's own files is read or written by a test.
  setenv("XDG_CONFIG_HOME", "/nonexistent/lumo-test/config", 1);
  setenv("XDG_STATE_HOME", "/nonexistent/lumo-test/state", 1);
  setenv("XDG_DATA_HOME", "/nonexistent/lumo-test/data", 1);
  Session = SessionSettings{};
  OptionsFile = OptionsFileState{};
  Picker = PickerState{};
  Controllers = ControllerState{};
}

void InstallCart(const std::vector<uint8_t>& image) {
  ResetEmulatorForTest();
  Cart.RomImage = image;
  Cart.RomFileName = "test.gb";
  // The machine is reset only after the header has been decoded and the mapper routines chosen for
  // the new image.
  Cart.RomCrc32 = ComputeCrc32(Cart.RomImage.data(), Cart.RomImage.size());
  DecodeCartridgeHeader();
  SelectMbcRoutines();
  ResetMachine();
}

void WriteImageFile(const std::string& path, const std::vector<uint8_t>& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // A file that cannot be opened aborts the test run, and an empty image leaves an empty file.
  if (!file) std::abort();
  if (!image.empty()) std::fwrite(image.data(), 1, image.size(), file);
  std::fclose(file);
}
