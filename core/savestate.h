// Save states: the whole machine as the bytes of one file (the file itself: frontend/state_file.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr char StateMagic[17] = "Lumo v0.11 SAVE.";  // 16 characters, stored without terminator
constexpr uint32_t StateMagicSize = 16;
constexpr uint32_t StateFixedSize = 82392;            // file size without cartridge RAM
constexpr uint32_t StateMinimumSize = 65535;          // shorter files are refused
constexpr uint32_t StateCartRamOffset = 8419;         // where the cartridge RAM bytes begin

// After the layout's last field a file may carry blocks: a 4-character tag, a 32-bit
// little-endian length, then that many bytes. A reader of the layout alone stops before them;
// blocks with other tags are passed over. A cartridge whose controller keeps more than the
// layout holds (cart/mbc.h: a clock, MMM01, HuC1) saves one block tagged StateControllerTag.
constexpr char StateControllerTag[5] = "CTRL";
constexpr uint32_t StateBlockHeaderSize = 8;
constexpr uint32_t StateBlocksLimit = 4096;           // bytes read past the layout

// StateFixedSize + the cartridge RAM bytes of this cartridge: the layout, without blocks.
uint32_t StateFileSize();

// The file's bytes for the machine as it stands (StateFileSize bytes, and the controller's
// block), after the mode has settled what it holds beyond the fields (Mode.Settle).
std::vector<uint8_t> EncodeState();
// The same bytes handed out in pieces, in file order, without copying the memory areas: visit
// gets the numbers between two areas (magic and CRC included, and a block's header) gathered in
// a small buffer, and each area where it lies in the machine. Laid end to end, the pieces are
// EncodeState's bytes, except that the published mode's pending work is not settled here (a
// rewind's history takes them while the game runs on): its components are only brought to the
// clock, and a DMA or serial transfer under way restarts from the fields as a loaded state does.
using StatePieceVisitor = void (*)(const uint8_t* data, uint32_t size, void* context);
void ForEachStatePiece(StatePieceVisitor visit, void* context);
// The length of EncodeState's bytes for this cartridge: StateFileSize and the controller's
// block, whose length the cartridge sets.
uint32_t EncodedStateSize();
// Checks magic, CRC and length and then reads every field (and the blocks it knows) into the
// machine; false (machine untouched) when refused. PaceReference is left as the file has it.
// The mode in use then takes its state from the fields (Mode.Restart), so a state saved in
// either mode loads in both, and Hooks.StateLoaded is told.
bool DecodeState(const std::vector<uint8_t>& image);
// The same for size bytes at image.
bool DecodeState(const uint8_t* image, size_t size);
