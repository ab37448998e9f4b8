// The state file of the save and load function keys: the machine's state bytes
// (core/savestate.h) in one file per cartridge.
#pragma once
#include <string>

// BatteryDirectory + the CRC-32 as eight hex digits + ".sav".
std::string StateFileName();
// Writes the state file (atomically) and sets OsdMessage to "GAME SAVED".
void SaveState();
// Reads the state file into the machine, or refuses it with "LOADING GAME STATE FAILED!". The
// function keys' latches keep their values: the keys held now own them, not the file.
void LoadState();
