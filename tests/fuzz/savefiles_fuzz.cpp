// Fuzz target: a battery RAM file and a hiscore file of any length and kind, for a cartridge
// whose type, RAM size and hiscore group the input chooses; clock cartridges (run with
// --accurate) read a trailer of any length after their RAM. Checked on every input:
// - loading battery RAM changes CartRam only with a file of exactly the RAM size (for a clock
//   cartridge, at least the RAM size), and then to the file's bytes; a clock takes only the
//   bits its registers have, its latched copy as the trailer holds it, and starts at zero
//   without a trailer of 48 or 44 bytes; loading hiscores changes only the group's saved
//   range, to the file's bytes, and sets only the group's guard entries; nothing else in
//   memory changes;
// - saving writes files that hold exactly what memory holds (the clock's 48 bytes after the
//   RAM), leaves no temporary file, and never replaces a directory; what was saved loads
//   back unchanged.
//
// Input: cartridge, RAM size code, hiscore group, battery file shape, hiscore file shape, tail
// length, then the bytes that fill the files (repeated as needed).
//   cartridge: one of CartTypes (the type byte). group: 0 none, 1..3 a CRC of that group.
//   shapes: 0 no file, 1 exact length, 2 one byte short, 3 one byte long, 4 empty,
//           5 a directory, 6 a FIFO, 7 as long as the filling bytes, 8 the exact length and a
//           tail of the tail length (0..255 bytes).
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/battery.h"
#include "cart/hiscore.h"
#include "cart/rom.h"
#include "cart/rtc.h"
#include "core/machine.h"
#include "core/mode.h"
#include "frontend/cmdline.h"
#include "frontend/console.h"
#include "host/host.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/cartbuilder.h"

namespace {

constexpr uint8_t CartTypes[] = {0x03, 0x06, 0x13, 0x1B, 0x02, 0x09, 0x00, 0x10, 0x0F};
constexpr uint8_t FirstClockType = 7;  // CartTypes from here on have a clock and run with --accurate
constexpr uint32_t CartRamStartIndex = 0xA000;

// The hiscore groups as the file format defines them: CRCs, saved range, guard entries.
struct GroupFacts {
  uint32_t Crcs[2];
  uint16_t First;
  uint8_t Count;
  uint32_t Guard[HiscoreGuardEntries];  // by entry index, 0 = not set by the group
};

GroupFacts Group(uint32_t crc0, uint32_t crc1, uint16_t first, uint8_t count,
                 std::initializer_list<std::pair<int, uint16_t>> spans) {
  GroupFacts facts{{crc0, crc1}, first, count, {}};
  for (auto [entry, address] : spans) facts.Guard[entry - 1] = address;
  return facts;
}

const GroupFacts Groups[3] = {
    Group(0x0509069C, 0xB681E243, 0xFF8C, 3, {{3, 0xFF8C}, {4, 0xFF8D}, {5, 0xFF8E}}),
    Group(0xF59CEDEA, 0xF59CEDEA, 0xC212, 27,
          {{1, 0xC212}, {2, 0xC213}, {3, 0xC214}, {4, 0xC215}, {5, 0xC216}, {6, 0xC217}, {7, 0xC218},
           {8, 0xC219}, {9, 0xC21A}, {10, 0xC21B}, {11, 0xC21C}, {12, 0xC21D}, {13, 0xC21E}, {14, 0xC21F},
           {15, 0xC220}, {16, 0xC221}, {17, 0xC222}, {18, 0xC223}, {19, 0xC224}, {20, 0xC225}, {21, 0xC226},
           {22, 0xC227}, {23, 0xC228}, {24, 0xC229}, {25, 0xC22A}, {26, 0xC22B}, {27, 0xC22C}}),
    Group(0x2C27EC70, 0x90776841, 0xC0C0, 4,
          {{1, 0xC0A0}, {2, 0xC0A1}, {3, 0xC0A2}, {4, 0xC0A3}, {5, 0xC0C0}, {6, 0xC0C1}, {7, 0xC0C2}, {8, 0xC0C3}}),
};

enum Shape : uint8_t { NoFile, Exact, OneShort, OneLong, Empty, Directory, Fifo, FillLength, WithTail, ShapeCount };

uint8_t& MemoryCell(uint16_t address) {
  return address >= 0xFF80 ? Machine.HighRam[address - 0xFF80] : Machine.WorkRam[address - 0xC000];
}

// Makes the file (or what stands in its place); returns the bytes of a regular file.
std::vector<uint8_t> MakeFile(const std::string& name, Shape shape, size_t exact, const std::vector<uint8_t>& fill,
                              size_t tail = 0) {
  const std::string path = NativeFuzzPath(name);
  size_t length = 0;
  switch (shape) {
    case NoFile:
      return {};
    case Directory:
      std::filesystem::create_directory(path);
      return {};
    case Fifo:
      ::mkfifo(path.c_str(), 0666);
      return {};
    case Exact: length = exact; break;
    case OneShort: length = exact > 0 ? exact - 1 : 0; break;
    case OneLong: length = exact + 1; break;
    case Empty: length = 0; break;
    case FillLength: length = fill.size(); break;
    case WithTail: length = exact + tail; break;
    case ShapeCount: break;
  }
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; i++) bytes[i] = fill.empty() ? uint8_t(i) : fill[i % fill.size()];
  WriteFuzzFile(name, bytes);
  return bytes;
}

bool IsDirectory(const std::string& name) { return std::filesystem::is_directory(NativeFuzzPath(name)); }

bool NoTemporaryFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(NativeFuzzPath(BatteryDirectory())))
    if (entry.path().extension() == ".tmp") return false;
  return true;
}

// Copies of the memory areas that the files touch; kept in static storage, since they are
// taken several times for every input.
struct Memory {
  uint8_t CartRam[CartRamArraySize];
  uint8_t WorkRam[WorkRamSize];
  uint8_t HighRam[HighRamSize];
  uint32_t Guard[HiscoreGuardEntries];
};
Memory Before, After, Expected, Saved;

void Snapshot(Memory& copy) {
  const MachineState& m = Machine;
  std::memcpy(copy.CartRam, m.CartRam, sizeof copy.CartRam);
  std::memcpy(copy.WorkRam, m.WorkRam, sizeof copy.WorkRam);
  std::memcpy(copy.HighRam, m.HighRam, sizeof copy.HighRam);
  std::memcpy(copy.Guard, m.HiscoreGuardTable, sizeof copy.Guard);
}

template <typename Area> bool Same(const Area& a, const Area& b) { return std::memcmp(a, b, sizeof a) == 0; }

size_t BatterySize() { return Cart.CartRamSize > 0 ? size_t(Cart.CartRamSize) : 0; }

bool RegularFile(Shape shape) { return shape != NoFile && shape != Directory && shape != Fifo; }

// The clock after a load: its registers keep only their bits, the latched copy is the trailer's,
// and anything but a trailer of 48 or 44 bytes starts it at zero.
void CheckClockLoad(Shape shape, const std::vector<uint8_t>& file) {
  const RtcState& rtc = Machine.Rtc;
  for (int reg = 0; reg < RtcRegisterCount; reg++)
    FUZZ_CHECK((rtc.Running[reg] & ~RtcKeptBits[reg]) == 0 && (rtc.Latched[reg] & ~RtcKeptBits[reg]) == 0,
               "a clock register holds bits it does not have");
  const size_t size = BatterySize();
  if (!RegularFile(shape) || file.size() < size) return;
  const size_t tail = file.size() - size;
  for (int reg = 0; reg < RtcRegisterCount; reg++) {
    const bool trailer = tail == RtcFileSize || tail == RtcOldFileSize;
    const uint8_t latched = trailer ? file[size + 20 + 4 * reg] & RtcKeptBits[reg] : 0;
    FUZZ_CHECK(rtc.Latched[reg] == latched, "the latched clock is not the trailer's");
    if (!trailer) FUZZ_CHECK(rtc.Running[reg] == 0, "a clock without a trailer did not start at zero");
  }
}

void CheckBatteryLoad(Shape shape, const std::vector<uint8_t>& file) {
  Snapshot(After);
  FUZZ_CHECK(Same(After.WorkRam, Before.WorkRam) && Same(After.HighRam, Before.HighRam) && Same(After.Guard, Before.Guard),
             "loading battery RAM changed other memory");
  const size_t size = BatterySize();
  const bool fits = Cart.ClockRuns ? file.size() >= size : file.size() == size;
  const bool loads = size > 0 && RegularFile(shape) && fits;
  if (Cart.ClockRuns) CheckClockLoad(shape, file);
  std::memcpy(Expected.CartRam, Before.CartRam, sizeof Expected.CartRam);
  if (loads) std::memcpy(Expected.CartRam + CartRamStartIndex, file.data(), size);
  FUZZ_CHECK(Same(After.CartRam, Expected.CartRam), loads ? "a battery file of the right length did not load"
                                                         : "a battery file that must be ignored changed the RAM");
}

void CheckHiscoreLoad(const GroupFacts* group, Shape shape, const std::vector<uint8_t>& file) {
  Snapshot(After);
  FUZZ_CHECK(Same(After.CartRam, Before.CartRam), "loading hiscores changed cartridge RAM");
  const bool reads = group != nullptr && shape != NoFile && shape != Directory && shape != Fifo;
  const size_t restored = reads ? std::min(file.size(), size_t(group->Count)) : 0;
  std::memcpy(Expected.WorkRam, Before.WorkRam, sizeof Expected.WorkRam);
  std::memcpy(Expected.HighRam, Before.HighRam, sizeof Expected.HighRam);
  for (size_t i = 0; i < restored; i++) {
    const uint16_t address = uint16_t(group->First + i);
    if (address >= 0xFF80)
      Expected.HighRam[address - 0xFF80] = file[i];
    else
      Expected.WorkRam[address - 0xC000] = file[i];
  }
  FUZZ_CHECK(Same(After.WorkRam, Expected.WorkRam) && Same(After.HighRam, Expected.HighRam),
             "loading hiscores wrote other bytes than the file's");
  for (uint32_t e = 0; e < HiscoreGuardEntries; e++) {
    if (After.Guard[e] == Before.Guard[e]) continue;
    FUZZ_CHECK(reads && After.Guard[e] == group->Guard[e], "a guard entry outside the group was set");
  }
  if (reads && file.size() >= group->Count)
    for (uint32_t e = 0; e < HiscoreGuardEntries; e++)
      if (group->Guard[e] != 0) FUZZ_CHECK(After.Guard[e] == group->Guard[e], "a whole hiscore file left a guard entry empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  FuzzInput input{data, size};
  const uint8_t typeChoice = input.Byte() % sizeof CartTypes;
  const uint8_t type = CartTypes[typeChoice];
  const uint8_t ramCode = input.Byte();
  const uint8_t groupChoice = input.Byte();
  const Shape batteryShape = Shape(input.Byte() % ShapeCount);
  const Shape hiscoreShape = Shape(input.Byte() % WithTail);  // a tail means nothing for hiscores
  const size_t tail = input.Byte();
  const std::vector<uint8_t> fill = input.Rest();

  Settings.Mode = typeChoice >= FirstClockType ? MachineMode::Published : MachineMode::Default;
  SelectMode(Settings.Mode);
  InstallFuzzCart(TestCart(0x8000, type, 0x00, ramCode).Build());
  const GroupFacts* group = nullptr;
  if (groupChoice % 4 != 0) {
    group = &Groups[groupChoice % 4 - 1];
    Cart.RomCrc32 = group->Crcs[(groupChoice >> 2) & 1];
  }
  HostCreateDirectory(BatteryDirectory());
  static const std::vector<uint8_t> pattern = [] {
    std::vector<uint8_t> bytes(CartRamArraySize);
    for (uint32_t i = 0; i < CartRamArraySize; i++) bytes[i] = uint8_t(i * 7 + 1);
    return bytes;
  }();
  std::memcpy(Machine.CartRam, pattern.data(), CartRamArraySize);
  for (uint32_t i = 0; i < WorkRamSize; i++) Machine.WorkRam[i] = uint8_t(i * 5 + 3);
  for (uint32_t i = 0; i < HighRamSize; i++) Machine.HighRam[i] = uint8_t(i * 3 + 2);

  const std::string ramName = PerGameFileName(".ram"), hiName = PerGameFileName(".hi");
  const std::vector<uint8_t> ramFile = MakeFile(ramName, batteryShape, BatterySize(), fill, tail);
  const std::vector<uint8_t> hiFile = MakeFile(hiName, hiscoreShape, group ? group->Count : 3, fill);

  Snapshot(Before);
  LoadBatteryRam();
  CheckBatteryLoad(batteryShape, ramFile);
  Snapshot(Before);
  LoadHiscores();
  CheckHiscoreLoad(group, hiscoreShape, hiFile);

  // The game changes its saves; they are written and must come back whole.
  for (size_t k = 0; k < BatterySize(); k++) Machine.CartRam[CartRamStartIndex + k] ^= 0x5A;
  if (group)
    for (uint32_t i = 0; i < group->Count; i++) MemoryCell(uint16_t(group->First + i)) ^= 0xA5;
  Snapshot(Saved);
  SaveBatteryRam();
  SaveHiscores();
  FUZZ_CHECK(NoTemporaryFiles(), "a save left a temporary file behind");
  FUZZ_CHECK(IsDirectory(ramName) == (batteryShape == Directory), "a save replaced a directory or made one");
  FUZZ_CHECK(IsDirectory(hiName) == (hiscoreShape == Directory), "a save replaced a directory or made one");

  if ((BatterySize() > 0 || Cart.ClockRuns) && batteryShape != Directory) {
    const std::vector<uint8_t> written = ReadFuzzFile(NativeFuzzPath(ramName));
    const size_t trailer = Cart.ClockRuns ? RtcFileSize : 0;
    FUZZ_CHECK(written.size() == BatterySize() + trailer &&
                   std::memcmp(written.data(), Saved.CartRam + CartRamStartIndex, BatterySize()) == 0,
               "the battery file does not hold the RAM");
    const RtcState clock = Machine.Rtc;
    for (int reg = 0; reg < RtcRegisterCount && trailer; reg++)
      FUZZ_CHECK(written[BatterySize() + 4 * reg] == clock.Running[reg] &&
                     written[BatterySize() + 20 + 4 * reg] == clock.Latched[reg],
                 "the battery file does not hold the clock");
    for (size_t k = 0; k < BatterySize(); k++) Machine.CartRam[CartRamStartIndex + k] = 0;
    Machine.Rtc = RtcState{};
    LoadBatteryRam();
    Snapshot(After);
    FUZZ_CHECK(Same(After.CartRam, Saved.CartRam), "saved battery RAM did not load back");
    FUZZ_CHECK(std::memcmp(clock.Running, Machine.Rtc.Running, RtcRegisterCount) == 0 &&
                   std::memcmp(clock.Latched, Machine.Rtc.Latched, RtcRegisterCount) == 0,
               "the saved clock did not load back");
  }
  if (group && hiscoreShape != Directory) {
    const std::vector<uint8_t> written = ReadFuzzFile(NativeFuzzPath(hiName));
    FUZZ_CHECK(written.size() == group->Count, "the hiscore file has the wrong length");
    for (uint32_t i = 0; i < group->Count; i++) {
      FUZZ_CHECK(written[i] == MemoryCell(uint16_t(group->First + i)), "the hiscore file does not hold the memory");
      MemoryCell(uint16_t(group->First + i)) = 0;
    }
    LoadHiscores();
    Snapshot(After);
    FUZZ_CHECK(Same(After.WorkRam, Saved.WorkRam) && Same(After.HighRam, Saved.HighRam), "saved hiscores did not load back");
  }
  return 0;
}
