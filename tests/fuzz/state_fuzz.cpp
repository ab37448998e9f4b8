// Fuzz target: a state file for a given cartridge. The bytes become the cartridge's state
// file, LoadState reads it, and the machine runs StateFuzzTurns main-loop turns from there.
// Checked on every input: a refused file leaves the machine untouched, and a state saved
// after the run loads back and saves again to the same bytes (only the pace reference, which
// loading recomputes, may differ).
//
// Input: control byte, then
//   control bit 3 set: the rest is the whole file;
//   control bit 3 clear: the file is the state the cartridge saves after a short run, cut to
//     a length chosen by the next byte (below 8: one of LengthChoices), then patched by
//     records of [offset: 3 bytes][length][bytes]; an offset with bit 23 set counts from the
//     end of the file.
//   control bits 0-2: the cartridge (FuzzCartKinds).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "frontend/state_file.h"
#include "tests/fuzz/fuzz_carts.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/cartbuilder.h"
#include "video/message.h"

namespace {

constexpr uint32_t StateFuzzTurns = 5000;
constexpr uint32_t WarmUpTurns = 30000;
constexpr uint8_t RawFile = 0x08;
constexpr char LoadFailed[] = "LOADING GAME STATE FAILED!";

MachineState Before;

// The state file of a cartridge kind after WarmUpTurns turns (built once per kind).
const std::vector<uint8_t>& TemplateState(uint8_t kindIndex, const std::vector<uint8_t>& image) {
  static std::map<uint8_t, std::vector<uint8_t>> templates;
  auto found = templates.find(kindIndex);
  if (found != templates.end()) return found->second;
  InstallFuzzCart(image);
  RunTurns(WarmUpTurns);
  SaveState();
  std::vector<uint8_t> state = ReadFuzzFile(NativeFuzzPath(StateFileName()));
  return templates[kindIndex] = state;
}

std::vector<uint8_t> TemplateFile(FuzzInput& input, std::vector<uint8_t> file) {
  const uint8_t lengthChoice = input.Byte();
  const size_t full = file.size();
  const size_t lengthChoices[8] = {0, 16, 20, StateMinimumSize - 1, StateMinimumSize, StateMinimumSize + 1,
                                   full ? full - 1 : 0, full + 1};
  if (lengthChoice < 8) file.resize(lengthChoices[lengthChoice], 0x5A);
  while (input.Left() > 0 && !file.empty()) {
    const uint32_t where = input.Bytes(3);
    const uint32_t distance = (where & 0x7FFFFF) % file.size();
    size_t offset = (where & 0x800000) ? file.size() - 1 - distance : distance;
    for (uint8_t count = input.Byte(); count > 0 && input.Left() > 0 && offset < file.size(); count--)
      file[offset++] = input.Byte();
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  FuzzInput input{data, size};
  const uint8_t control = input.Byte();
  const uint8_t kindIndex = control & 7;
  const std::vector<uint8_t>& image = FuzzCartOfControl(control);
  std::vector<uint8_t> file = (control & RawFile) ? input.Rest() : TemplateFile(input, TemplateState(kindIndex, image));

  InstallFuzzCart(image);
  RunTurns(100);
  SaveState();  // makes the directory
  WriteFuzzFile(NativeFuzzPath(StateFileName()), file);
  OsdMessage.clear();
  std::memcpy(&Before, &Machine, sizeof Machine);
  LoadState();
  if (OsdMessage == LoadFailed) {
    FUZZ_CHECK(std::memcmp(&Before, &Machine, sizeof Machine) == 0, "a refused state file changed the machine");
    return 0;
  }
  if (OsdMessage.empty()) return 0;  // no state files yet

  RunTurns(StateFuzzTurns);
  CheckStateRoundTrip();
  return 0;
}
