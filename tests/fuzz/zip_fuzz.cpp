// Fuzz target: a zipped ROM. The bytes become the file game.zip, which the loader opens as at
// start-up. Checked on every input: the loader either stops the program with one of its
// messages or returns with an image inside the size limits whose CRC-32 is RomCrc32 and whose
// length is what its archive entry declares; the image never holds more than that.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/quit.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string LoadMessages[] = {
    "ERROR: THE ZIP FILE IS DAMAGED OR CANNOT BE READ!",
    "ERROR: THE ZIP FILE HOLDS NO GAMEBOY ROM!",
    "ERROR: THE FILE IS TOO SMALL TO BE A VALID GAMEBOY ROM!",
    "ERROR: THE FILE IS TOO BIG TO BE A VALID GAMEBOY ROM!",
    "ERROR: THE FILE IS NOT A VALID GAMEBOY ROM!",
};

bool IsLoadMessage(const std::string& text) {
  for (const std::string& message : LoadMessages)
    if (text == message) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  FuzzInput input{data, size};
  WriteFuzzFile("game.zip", input.Rest());
  const bool zipped = IsZipArchive("game.zip");
  const bool loaded = LoadRom("game.zip");
  FUZZ_CHECK(loaded == (Emulation.QuitRequest == QuitNone), "a ROM load disagreed with its own stop");
  FUZZ_CHECK(loaded != Headless.Exited, "a refused ROM did not end the program");
  if (!loaded) {
    FUZZ_CHECK(IsLoadMessage(Emulation.LastStopMessage), "an unknown refusal: " + Emulation.LastStopMessage);
    return 0;
  }
  FUZZ_CHECK(Cart.RomImage.size() >= RomMinimumSize && Cart.RomImage.size() <= RomMaximumSize, "a loaded image out of size");
  FUZZ_CHECK(Cart.RomCrc32 == ComputeCrc32(Cart.RomImage.data(), Cart.RomImage.size()), "RomCrc32 is not the image's");
  if (!zipped) return 0;
  std::vector<HostZipEntry> entries;
  FUZZ_CHECK(HostListZip("game.zip", entries), "a loaded archive cannot be listed");
  bool declared = false;
  for (const HostZipEntry& entry : entries) declared |= entry.Size == Cart.RomImage.size();
  FUZZ_CHECK(declared, "the image is not as long as any entry declares");
  return 0;
}
