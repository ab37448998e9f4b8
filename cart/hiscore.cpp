// Hiscore memory: the few bytes of work or high RAM in which a fixed list of games keeps its
// scores, restored at start-up, guarded while the game starts, and saved at the end.
#include "cart/hiscore.h"

#include <vector>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/machine.h"
#include "host/host.h"

namespace {

// Guard entries first, first + 1, ... hold address, address + 1, ... (entries numbered 1-32).
struct GuardSpan {
  uint8_t FirstEntry;  // 1..32, 0 = unused span
  uint16_t Address;
  uint8_t Count;
};

struct HiscoreGroup {
  uint32_t Crcs[2];     // the games of the group; 0 = unused
  uint16_t First;       // saved range, console addresses, one file byte each
  uint8_t Count;        // bytes in the range and in the file
  GuardSpan Guards[2];  // set by LoadHiscores
};

constexpr HiscoreGroup HiscoreGroups[] = {
    {{0x0509069C, 0xB681E243}, 0xFF8C, 3, {{3, 0xFF8C, 3}, {0, 0, 0}}},
    {{0xF59CEDEA, 0},          0xC212, 27, {{1, 0xC212, 27}, {0, 0, 0}}},
    {{0x2C27EC70, 0x90776841}, 0xC0C0, 4, {{1, 0xC0A0, 4}, {5, 0xC0C0, 4}}},  // the guard reaches 4 bytes further
};

constexpr bool InWorkRam(uint32_t first, uint32_t count) { return first >= 0xC000 && first + count <= 0xC000 + WorkRamSize; }
constexpr bool InHighRam(uint32_t first, uint32_t count) { return first >= 0xFF80 && first + count <= 0xFF80 + HighRamSize; }

constexpr bool GroupsFitTheirAreas() {
  for (const HiscoreGroup& group : HiscoreGroups) {
    if (!InWorkRam(group.First, group.Count) && !InHighRam(group.First, group.Count)) return false;
    for (const GuardSpan& span : group.Guards)
      if (span.FirstEntry != 0 && (span.FirstEntry < 1 || uint32_t(span.FirstEntry) + span.Count - 1 > HiscoreGuardEntries))
        return false;
  }
  return true;
}
static_assert(GroupsFitTheirAreas());

const HiscoreGroup* FindHiscoreGroup(uint32_t crc) {
  for (const HiscoreGroup& group : HiscoreGroups)
    for (uint32_t groupCrc : group.Crcs)
      if (groupCrc != 0 && groupCrc == crc) return &group;
  return nullptr;
}

// The memory cell of a saved address, straight in the array and not through the bus.
uint8_t& HiscoreCell(uint16_t address) {
  if (address >= 0xFF80) return Machine.HighRam[address - 0xFF80];
  return Machine.WorkRam[address - 0xC000];
}

}  // namespace

// A file shorter than its range restores the bytes it holds; the addresses beyond its end
// keep their content and are not guarded, and neither are guard addresses outside the range
// (so the game initialises them as on a first run). A longer file's extra bytes are ignored.
void LoadHiscores() {
  const HiscoreGroup* group = FindHiscoreGroup(Cart.RomCrc32);
  if (group == nullptr) return;
  std::string path = PerGameFileName(".hi");
  if (!HostFileExists(path)) return;
  std::vector<uint8_t> data;
  if (!HostReadFile(path, data, group->Count)) return;

  for (size_t i = 0; i < data.size(); i++) HiscoreCell(uint16_t(group->First + i)) = data[i];
  bool whole = data.size() == group->Count;
  uint32_t restoredEnd = group->First + uint32_t(data.size());
  for (const GuardSpan& span : group->Guards)
    for (uint32_t i = 0; i < span.Count; i++) {
      uint32_t address = span.Address + i;
      if (whole || (address >= group->First && address < restoredEnd))
        Machine.HiscoreGuardTable[span.FirstEntry - 1 + i] = address;
    }
}

// Written through a temporary file, so that a failed write keeps the previous file whole.
// The directory is not created here: without it nothing is saved.
void SaveHiscores() {
  const HiscoreGroup* group = FindHiscoreGroup(Cart.RomCrc32);
  if (group == nullptr) return;
  std::vector<uint8_t> data;
  for (uint32_t i = 0; i < group->Count; i++) data.push_back(HiscoreCell(uint16_t(group->First + i)));
  HostWriteFileAtomic(PerGameFileName(".hi"), data.data(), data.size());
}
