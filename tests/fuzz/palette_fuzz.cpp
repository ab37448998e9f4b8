// Fuzz target: a palette file. The bytes become the file that LoadPalette reads. Checked on
// every input: the loader either stops the program with a message or returns with every
// colour of the 32-bit table opaque.
#include <cstddef>
#include <cstdint>

#include "core/quit.h"
#include "host/headless.h"
#include "tests/fuzz/fuzz_support.h"
#include "video/palette.h"
#include "video/present.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  SetDefaultDisplayColors();
  FuzzInput input{data, size};
  WriteFuzzFile("colors.pal", input.Rest());
  const bool loaded = LoadPalette("colors.pal");
  FUZZ_CHECK(loaded == (Emulation.QuitRequest == QuitNone), "a palette load disagreed with its own stop");
  FUZZ_CHECK(loaded != Headless.Exited, "a refused palette did not end the program");
  if (loaded)
    for (uint32_t color : Screen.DisplayColors32) FUZZ_CHECK((color >> 24) == 0xFF, "a loaded colour is not opaque");
  return 0;
}
