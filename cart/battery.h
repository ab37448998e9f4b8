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
// Reads the file into cartridge RAM when it fits, then starts the saving while the game runs.
void LoadBatteryRam();
void SaveBatteryRam();
// The cartridge RAM bytes the file holds; 0 when the cartridge has none.
size_t BatteryRamBytes();
// Writes the file (making the directory first when missing); false when it was not written.
bool WriteBatteryRamFile();

// ---- Saving while the game runs (cart/battery_autosave.cpp)
// Once cartridge RAM has been stored into, the file is written when no store has come for
// BatteryQuietCycles, and at the latest BatteryLongestCycles after the first store it does not
// hold yet, so that a killed process loses only the last seconds of play. Time is emulated
// time: at real speed it is the player's, and a paused game makes nothing due.
constexpr uint64_t BatteryQuietCycles = 2 * uint64_t(CyclesPerSecond);
constexpr uint64_t BatteryLongestCycles = 30 * uint64_t(CyclesPerSecond);

extern uint8_t CartRamStored;             // 0 or 1: set by every store into cartridge RAM, cleared by the check
extern uint8_t BatteryTracking;           // 0 or 1: 1 once LoadBatteryRam ran for a cartridge with battery RAM
extern uint8_t BatteryUnsaved;            // 0 or 1: RAM stored into since the file was last written or read
extern uint8_t BatteryWriteFailed;        // 0 or 1: the last write failed; its notice has been shown
extern uint64_t BatteryQuietFor;          // cycles since the last check that found a store
extern uint64_t BatteryUnsavedFor;        // cycles since BatteryUnsaved became 1, or since the failed write
extern uint64_t BatteryCheckMark;         // TotalCycles at the last check
extern std::vector<uint8_t> BatteryOnDisk;  // the RAM bytes as the file last held them (BatteryRamBytes long)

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
