// Save states: the whole machine in one file per cartridge.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr char StateMagic[17] = "Lumo v0.11 SAVE.";  // 16 characters, stored without terminator
constexpr uint32_t StateMagicSize = 16;
constexpr uint32_t StateFixedSize = 82392;            // file size without cartridge RAM
constexpr uint32_t StateMinimumSize = 65535;          // shorter files are refused
constexpr uint32_t StateCartRamOffset = 8419;         // where the cartridge RAM bytes begin

// BatteryDirectory + the CRC-32 as eight hex digits + ".sav".
std::string StateFileName();
// StateFixedSize + the cartridge RAM bytes of this cartridge.
uint32_t StateFileSize();
// Writes the state file (atomically) and sets OsdMessage to "GAME SAVED".
void SaveState();
// Reads the state file into the machine, or refuses it with "LOADING GAME STATE FAILED!". The
// function keys' latches keep their values: the keys held now own them, not the file.
void LoadState();

// The file's bytes for the machine as it stands (StateFileSize bytes), after the mode has settled
// what it holds beyond the fields (Processor.Settle).
std::vector<uint8_t> EncodeState();
// Checks magic, CRC and length and then reads every field into the machine; false (machine
// untouched) when refused. PaceReference is left as the file has it. The mode in use then takes
// its state from the fields (Processor.Restart), so a state saved in either mode loads in both.
bool DecodeState(const std::vector<uint8_t>& image);
