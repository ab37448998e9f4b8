// Writing battery RAM while the game runs: a store into cartridge RAM sets a flag, and the
// check at every input poll turns the flag into times and, when one is due, a file.
#include <algorithm>

#include "cart/battery.h"
#include "cart/rtc.h"
#include "core/machine.h"
#include "video/message.h"

uint8_t CartRamStored = 0;
uint8_t BatteryTracking = 0;
uint8_t BatteryUnsaved = 0;
uint8_t BatteryWriteFailed = 0;
uint64_t BatteryQuietFor = 0;
uint64_t BatteryUnsavedFor = 0;
uint64_t BatteryCheckMark = 0;
std::vector<uint8_t> BatteryOnDisk;

void StartBatteryTracking() {
  size_t size = BatteryRamBytes();
  if (!BatteryFileHasContent()) return StopBatteryTracking();
  const uint8_t* ram = Machine.CartRam + CartRamFileStart;
  BatteryOnDisk.assign(ram, ram + size);
  BatteryTracking = 1;
  CartRamStored = 0, BatteryUnsaved = 0, BatteryWriteFailed = 0, RtcWritten = 0;
  BatteryQuietFor = 0, BatteryUnsavedFor = 0;
  BatteryCheckMark = Machine.TotalCycles;
}

void StopBatteryTracking() {
  BatteryTracking = 0;
  CartRamStored = 0, BatteryUnsaved = 0, BatteryWriteFailed = 0;
  BatteryQuietFor = 0, BatteryUnsavedFor = 0, BatteryCheckMark = 0;
  BatteryOnDisk.clear();
}

namespace {

// Writes the RAM when it differs from the file, or the clock when the game set it; the failure
// notice once per run of failures. A clock left to run needs no write: the file's time stamp
// carries it on.
void WriteIfChanged() {
  const uint8_t* ram = Machine.CartRam + CartRamFileStart;
  if (!RtcWritten && BatteryOnDisk.size() == BatteryRamBytes() &&
      std::equal(BatteryOnDisk.begin(), BatteryOnDisk.end(), ram)) {
    BatteryUnsaved = 0, BatteryWriteFailed = 0;  // stores that put back what the file holds
    return;
  }
  if (WriteBatteryRamFile()) {
    BatteryOnDisk.assign(ram, ram + BatteryRamBytes());
    BatteryUnsaved = 0, BatteryWriteFailed = 0, RtcWritten = 0;
    return;
  }
  BatteryUnsavedFor = 0;
  if (!BatteryWriteFailed) OsdMessage = "SAVING BATTERY RAM FAILED!";
  BatteryWriteFailed = 1;
}

// Turns the store flag into unsaved RAM; true when the game stored since the last look.
bool TakeStores() {
  if (!CartRamStored) return false;
  CartRamStored = 0;
  if (!BatteryUnsaved) BatteryUnsaved = 1, BatteryUnsavedFor = 0;
  return true;
}

}  // namespace

void CheckBatteryRam() {
  if (!BatteryTracking) return;
  // A reset or a loaded state moves TotalCycles back: that check counts no time.
  const uint64_t now = Machine.TotalCycles;
  const uint64_t elapsed = now >= BatteryCheckMark ? now - BatteryCheckMark : 0;
  BatteryCheckMark = now;
  if (TakeStores())
    BatteryQuietFor = 0;
  else
    BatteryQuietFor += elapsed;
  if (!BatteryUnsaved) return;
  BatteryUnsavedFor += elapsed;
  // After a failed write only the longest time brings the next try, not every quiet spell.
  const bool quiet = !BatteryWriteFailed && BatteryQuietFor >= BatteryQuietCycles;
  if (!quiet && BatteryUnsavedFor < BatteryLongestCycles) return;
  WriteIfChanged();
}

void WriteUnsavedBatteryRam() {
  if (!BatteryTracking) return;
  TakeStores();
  if (BatteryUnsaved) WriteIfChanged();
}
