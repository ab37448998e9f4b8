// Fuzz target: the rewind history's decoder with damaged data. A cartridge's history of
// HistoryFrames frames (two groups) is damaged in place and then stepped back through; or
// one record is applied to one of its frames.
//
// Input: control byte, then
//   control bit 3 clear: the number of frames to step back, then patches of
//     [group: 1 byte][offset: 3 bytes][length][bytes] written into that group's records
//     (group and offset taken modulo what there is);
//   control bit 3 set: the rest is one record, applied to the history's newest frame.
//   control bits 0-2: the cartridge (FuzzCartKinds).
// Checked on every input: a refused record leaves its frame unchanged, and a difference that
// is accepted gives the frame back when applied twice; a step back that fails leaves the
// machine untouched and the history empty; after one that succeeds the machine runs
// FollowTurns turns and survives save state and load state unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "core/machine.h"
#include "frontend/mainloop.h"
#include "rewind/rewind.h"
#include "tests/fuzz/fuzz_carts.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/cartbuilder.h"

namespace {

constexpr uint32_t HistorySeconds = 3;
constexpr uint64_t HistoryFrames = RewindGroupFrames + 40;
constexpr uint32_t FollowTurns = 2000;
constexpr uint8_t OneRecord = 0x08;

MachineState Before;

// The history a cartridge kind records over HistoryFrames frames (built once per kind).
const RewindState& TemplateHistory(uint8_t kindIndex, const std::vector<uint8_t>& image) {
  static std::map<uint8_t, RewindState> templates;
  auto found = templates.find(kindIndex);
  if (found != templates.end()) return found->second;
  InstallFuzzCart(image);
  Rewind.Seconds = HistorySeconds;
  StartRewind();
  while (Rewind.Frames < HistoryFrames && RunTurn()) {
  }
  return templates[kindIndex] = Rewind;
}

void CheckOneRecord(const std::vector<uint8_t>& record) {
  std::vector<uint8_t> frame = Rewind.Newest;
  const std::vector<uint8_t> original = frame;
  if (!UnpackRecord(record.data(), record.size(), frame.data(), Rewind.FrameSize, Rewind.Plain.data())) {
    FUZZ_CHECK(frame == original, "a refused record changed the frame");
    return;
  }
  if ((record[0] & ~RecordStored) != RecordDifference) return;
  FUZZ_CHECK(UnpackRecord(record.data(), record.size(), frame.data(), Rewind.FrameSize, Rewind.Plain.data()),
             "a difference accepted once was refused the second time");
  FUZZ_CHECK(frame == original, "a difference applied twice did not give the frame back");
}

void Damage(FuzzInput& input) {
  while (input.Left() > 0) {
    RewindGroup& group = Rewind.Groups[input.Byte() % Rewind.Groups.size()];
    size_t offset = input.Bytes(3) % group.Records.size();
    for (uint8_t count = input.Byte(); count > 0 && input.Left() > 0 && offset < group.Records.size(); count--)
      group.Records[offset++] = input.Byte();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  FuzzInput input{data, size};
  const uint8_t control = input.Byte();
  const uint8_t kindIndex = control & 7;
  const std::vector<uint8_t>& image = FuzzCartOfControl(control);
  const RewindState& history = TemplateHistory(kindIndex, image);

  InstallFuzzCart(image);
  Rewind = history;
  if (Rewind.Groups.empty()) return 0;
  if (control & OneRecord) {
    CheckOneRecord(input.Rest());
    return 0;
  }
  const uint32_t steps = input.Byte();
  Damage(input);
  std::memcpy(&Before, &Machine, sizeof Machine);
  if (!StepBack(steps)) {
    FUZZ_CHECK(std::memcmp(&Before, &Machine, sizeof Machine) == 0, "a failed step back changed the machine");
    FUZZ_CHECK(Rewind.Frames == 0 && Rewind.Groups.empty(), "a failed step back kept the history");
    return 0;
  }
  RunTurns(FollowTurns);
  CheckStateRoundTrip();
  return 0;
}
