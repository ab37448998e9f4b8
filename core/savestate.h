// Save states: the whole machine in one file per cartridge.
#pragma once
#include <cstdint>
#include <string>

constexpr char StateMagic[17] = "Lumo v0.11 SAVE.";  // 16 characters, stored without terminator
constexpr uint32_t StateFixedSize = 82392;            // file size without cartridge RAM
constexpr uint32_t StateMinimumSize = 65535;          // shorter files are refused

std::string StateFileName();
// Writes the state file (atomically) and sets OsdMessage to "GAME SAVED".
void SaveState();
// Reads the state file into the machine, or refuses it with "LOADING GAME STATE FAILED!".
void LoadState();
