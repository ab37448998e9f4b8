#include "frontend/state_file.h"

#include <cstring>
#include <vector>

#include "cart/battery.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "host/host.h"
#include "video/message.h"

std::string StateFileName() { return PerGameFileName(".sav"); }

// Failures to create the directory or write the file are not reported; an earlier state file
// stays whole when the new one cannot be written.
void SaveState() {
  const std::string directory = BatteryDirectory();
  if (!HostDirectoryExists(directory)) HostCreateDirectory(directory);
  const std::vector<uint8_t> image = EncodeState();
  // A save that did not reach the disk says so: the player must not rely on it.
  const bool saved = HostWriteFileAtomic(StateFileName(), image.data(), image.size());
  OsdMessage = saved ? "GAME SAVED" : "SAVING GAME STATE FAILED!";
}

// A load without an earlier save leaves an empty state file behind (when the directory
// exists), which the next save replaces. The loaded PaceReference is replaced so that the
// speed limiter continues from now instead of catching up on the time since the save.
// The function keys' release latches in the file are those of the keys held at the time of
// the save: restored, a latch of 1 would run that key's action at the next poll (a state saved
// while the load key was held would load itself again at every poll, one saved while the quit
// key was held would end the program). They are read but not kept: the latches stay as the
// keys held now have set them.
void LoadState() {
  const std::string fileName = StateFileName();
  if (!HostFileExists(fileName) && HostDirectoryExists(BatteryDirectory())) HostTouchFile(fileName);
  std::vector<uint8_t> image;
  uint8_t heldLatches[FunctionLatchCount];
  std::memcpy(heldLatches, Input.FunctionLatch, sizeof heldLatches);
  if (!HostReadFile(fileName, image, StateFileSize() + StateBlocksLimit) || !DecodeState(image)) {
    OsdMessage = "LOADING GAME STATE FAILED!";
    return;
  }
  std::memcpy(Input.FunctionLatch, heldLatches, sizeof heldLatches);
  Machine.PaceReference = HostClockSeconds() - double(Machine.TotalCycles) / CyclesPerSecond;
  Battery.CartRamStored = 1;  // the state brought its own cartridge RAM
  OsdMessage = "GAME LOADED";
}
