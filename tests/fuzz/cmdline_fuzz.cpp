// Fuzz target: a command line and input names. The input is split at zero bytes into at most
// MaxArguments arguments for ParseCommandLine, and the whole input is also handed to
// ParseInputName as one name. Checked on every input: the settings stay inside their ranges,
// the file names are arguments as typed, every binding is a record that the input mapping can
// produce, and an unknown name leaves its record untouched.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "frontend/cmdline.h"
#include "frontend/frame_end.h"
#include "frontend/input.h"
#include "tests/fuzz/fuzz_support.h"
#include "video/present.h"

namespace {

bool BindingIsWellFormed(const InputBinding& b) {
  switch (b.Kind) {
    case InputNothing:
      return b.KeyCode == 0 && b.Joystick == 0 && b.ButtonMask == 0 && b.Axis == 0 && b.Direction == 0;
    case InputKeyboard:
      return b.KeyCode >= 1 && b.KeyCode <= 127 && b.Joystick == 0 && b.ButtonMask == 0 && b.Axis == 0 &&
             b.Direction == 0;
    case InputJoystick:
      if (b.Joystick > 1 || b.KeyCode != 0) return false;
      if (b.ButtonMask != 0) return (b.ButtonMask & (b.ButtonMask - 1)) == 0 && b.ButtonMask <= 0x8000 && b.Axis == 0;
      return b.Axis >= 1 && b.Axis <= 4 && (b.Direction == 1 || b.Direction == -1);
    default:
      return false;
  }
}

bool ArgumentsHold(const std::vector<std::string>& arguments, const std::string& text) {
  for (const std::string& argument : arguments)
    if (argument == text) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> arguments;
  size_t start = 0;
  while (start <= text.size() && arguments.size() < size_t(MaxArguments)) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  ParseCommandLine(arguments);
  FUZZ_CHECK(Screen.ScreenScale >= 1 && Screen.ScreenScale <= 7, "scale out of range");
  FUZZ_CHECK(Screen.RowStep == 1 || Screen.RowStep == 2, "row step out of range");
  FUZZ_CHECK(Frames.FrameSkip >= 1 && Frames.FrameSkip <= 10, "frame skip out of range");
  FUZZ_CHECK(Screen.ColorDepth == 0 || Screen.ColorDepth == 4 || Screen.ColorDepth == 8 || Screen.ColorDepth == 16 || Screen.ColorDepth == 32,
             "colour depth out of range");
  FUZZ_CHECK(Cart.RomFileName.empty() || ArgumentsHold(arguments, Cart.RomFileName), "the ROM name is no argument");
  FUZZ_CHECK(Settings.PaletteFileName.empty() || ArgumentsHold(arguments, Settings.PaletteFileName), "the palette name is no argument");
  for (const InputBinding& binding : Mapping.ButtonBindings) FUZZ_CHECK(BindingIsWellFormed(binding), "a button binding is malformed");
  for (const InputBinding& binding : Mapping.FunctionBindings)
    FUZZ_CHECK(BindingIsWellFormed(binding), "a function binding is malformed");

  InputBinding record;
  std::memset(&record, 0xA5, sizeof record);
  InputBinding untouched = record;
  const int result = ParseInputName(text, record);
  FUZZ_CHECK(result == 0 || result == 1, "ParseInputName gave neither 0 nor 1");
  if (result == 1)
    FUZZ_CHECK(std::memcmp(&record, &untouched, sizeof record) == 0, "an unknown name changed its record");
  else
    FUZZ_CHECK(BindingIsWellFormed(record), "a known name gave a malformed record");
  return 0;
}
