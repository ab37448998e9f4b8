// Writing battery RAM while the game runs: a store into cartridge RAM sets a flag, and the
// check at every input poll turns the flag into times and, when one is due, a file.
#include <algorithm>

#include "cart/battery.h"
#include "cart/rtc.h"
#include "core/machine.h"
#include "video/message.h"

BatteryTrackingState Battery;

void StartBatteryTracking() {
  size_t size = BatteryRamBytes();
  if (!BatteryFileHasContent()) return StopBatteryTracking();
  const uint8_t* ram = Machine.CartRam + CartRamFileStart;
  Battery.OnDisk.assign(ram, ram + size);
  Battery.Tracking = 1;
  Battery.CartRamStored = 0, Battery.Unsaved = 0, Battery.WriteFailed = 0, Battery.RtcWritten = 0;
  Battery.QuietFor = 0, Battery.UnsavedFor = 0;
  Battery.CheckMark = Machine.TotalCycles;
}

void StopBatteryTracking() {
  Battery.Tracking = 0;
  Battery.CartRamStored = 0, Battery.Unsaved = 0, Battery.WriteFailed = 0;
  Battery.QuietFor = 0, Battery.UnsavedFor = 0, Battery.CheckMark = 0;
  Battery.OnDisk.clear();
}

namespace {

// Writes the RAM when it differs from the file, or the clock when the game set it; the failure
// notice once per run of failures. A clock left to run needs no write: the file's time stamp
// carries it on.
void WriteIfChanged() {
  const uint8_t* ram = Machine.CartRam + CartRamFileStart;
  if (!Battery.RtcWritten && Battery.OnDisk.size() == BatteryRamBytes() &&
      std::equal(Battery.OnDisk.begin(), Battery.OnDisk.end(), ram)) {
    Battery.Unsaved = 0, Battery.WriteFailed = 0;  // stores that put back what the file holds
    return;
  }
  if (WriteBatteryRamFile()) {
    Battery.OnDisk.assign(ram, ram + BatteryRamBytes());
    Battery.Unsaved = 0, Battery.WriteFailed = 0, Battery.RtcWritten = 0;
    return;
  }
  Battery.UnsavedFor = 0;
  if (!Battery.WriteFailed) OsdMessage = "SAVING BATTERY RAM FAILED!";
  Battery.WriteFailed = 1;
}

// Turns the store flag into unsaved RAM; true when the game stored since the last look.
bool TakeStores() {
  if (!Battery.CartRamStored) return false;
  Battery.CartRamStored = 0;
  if (!Battery.Unsaved) Battery.Unsaved = 1, Battery.UnsavedFor = 0;
  return true;
}

}  // namespace

void CheckBatteryRam() {
  if (!Battery.Tracking) return;
  // A reset or a loaded state moves TotalCycles back: that check counts no time.
  const uint64_t now = Machine.TotalCycles;
  const uint64_t elapsed = now >= Battery.CheckMark ? now - Battery.CheckMark : 0;
  Battery.CheckMark = now;
  if (TakeStores())
    Battery.QuietFor = 0;
  else
    Battery.QuietFor += elapsed;
  if (!Battery.Unsaved) return;
  Battery.UnsavedFor += elapsed;
  // After a failed write only the longest time brings the next try, not every quiet spell.
  const bool quiet = !Battery.WriteFailed && Battery.QuietFor >= BatteryQuietCycles;
  if (!quiet && Battery.UnsavedFor < BatteryLongestCycles) return;
  WriteIfChanged();
}

void WriteUnsavedBatteryRam() {
  if (!Battery.Tracking) return;
  TakeStores();
  if (Battery.Unsaved) WriteIfChanged();
}
