// Battery RAM files and the directory that holds every per-game file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/machine.h"

constexpr uint32_t CartRamFileStart = 0xA000;  // file byte k is CartRam index 0xA000 + k

// A folder that holds the per-game files in place of the current directory's "\battmem\"
// (the user's data folder for a start from the desktop's menu), ending in "/"; empty at start.
extern std::string PerGameFolder;

// The current directory followed by "\battmem\", or PerGameFolder when set.
std::string BatteryDirectory();
// BatteryDirectory + the CRC-32 as eight upper-case hex digits + extension (".ram", ".sav", ".hi").
std::string PerGameFileName(const std::string& extension);
bool DirectoryExists(std::string path);
// Whether start-up reads a battery file and the exit writes it: a battery, and RAM or a clock
// that runs (cart/rtc.h).
bool CartKeepsBatteryFile();
// Reads the file into cartridge RAM when it fits (and a clock's trailer into the clock), then
// starts the saving while the game runs.
void LoadBatteryRam();
void SaveBatteryRam();
// The cartridge RAM bytes the file holds; 0 when the cartridge has none.
size_t BatteryRamBytes();
// Whether the file holds anything: RAM bytes, or a clock's trailer.
bool BatteryFileHasContent();
// Writes the file (making the directory first when missing); false when it was not written.
bool WriteBatteryRamFile();

// ---- Saving while the game runs (cart/battery_autosave.cpp)
// Once cartridge RAM has been stored into, the file is written when no store has come for
// BatteryQuietCycles, and at the latest BatteryLongestCycles after the first store it does not
// hold yet, so that a killed process loses only the last seconds of play. Time is emulated
// time: at real speed it is the player's, and a paused game makes nothing due.
constexpr uint64_t BatteryQuietCycles = 2 * uint64_t(CyclesPerSecond);
constexpr uint64_t BatteryLongestCycles = 30 * uint64_t(CyclesPerSecond);

struct BatteryTrackingState {
  uint8_t CartRamStored;         // 0 or 1: set by every store into cartridge RAM (or clock register), cleared by the check
  uint8_t Tracking;              // 0 or 1: 1 once LoadBatteryRam ran for a cartridge with battery RAM
  uint8_t Unsaved;               // 0 or 1: RAM stored into since the file was last written or read
  uint8_t WriteFailed;           // 0 or 1: the last write failed; its notice has been shown
  uint8_t RtcWritten;            // 0 or 1: the game wrote a clock register since the file was last written
  uint64_t QuietFor;             // cycles since the last check that found a store
  uint64_t UnsavedFor;           // cycles since Unsaved became 1, or since the failed write
  uint64_t CheckMark;            // TotalCycles at the last check
  std::vector<uint8_t> OnDisk;   // the RAM bytes as the file last held them (BatteryRamBytes long)
};
extern BatteryTrackingState Battery;

// Records the RAM as the file holds it and starts tracking stores.
void StartBatteryTracking();
// Ends tracking and forgets its state (a new cartridge, tests).
void StopBatteryTracking();
// Run at every input poll: counts the cycles since the last check, and writes the file when a
// quiet or longest time has passed. A write that changes nothing is skipped; a failed one
// keeps everything in memory, shows one notice until a write succeeds again, and is tried
// again BatteryLongestCycles later.
void CheckBatteryRam();
// Writes at once what CheckBatteryRam would write later (for a pause, or the window losing
// the focus): nothing when no store is waiting.
void WriteUnsavedBatteryRam();
