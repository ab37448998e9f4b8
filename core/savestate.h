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

// The file's bytes for the machine as it stands (StateFileSize bytes).
std::vector<uint8_t> EncodeState();
// The same bytes written to out, which holds StateFileSize bytes; nothing is allocated.
void EncodeStateTo(uint8_t* out);
// The same bytes handed out in pieces, in file order, without copying the memory areas: visit
// gets the numbers between two areas (magic and CRC included) gathered in a small buffer, and
// each area where it lies in the machine. Laid end to end, the pieces are EncodeState's bytes.
using StatePieceVisitor = void (*)(const uint8_t* data, uint32_t size, void* context);
void ForEachStatePiece(StatePieceVisitor visit, void* context);
// Checks magic, CRC and length and then reads every field into the machine; false (machine
// untouched) when refused. PaceReference is left as the file has it.
bool DecodeState(const std::vector<uint8_t>& image);
// The same for size bytes at image.
bool DecodeState(const uint8_t* image, size_t size);
