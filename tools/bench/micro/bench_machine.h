// What the micro-benchmarks share: a machine with a cartridge loaded, a picture in video
// memory, and an open headless screen of the default mode.
#pragma once
#include <cstdint>
#include <string>

// Loads a cartridge file as start-up does (checks, controller, reset) on the headless host;
// false when it was refused.
bool LoadBenchCartridge(const std::string& path);
// Fills video memory with varied tiles, the two maps with varied tile numbers and OAM with
// sprites of every kind, and sets the LCD registers for a picture with background, window and
// sprites on every line; bgp is the background palette.
void SetUpPicture(uint8_t bgp);
// Opens the host screen at the default scale 4 and 8 bits, as start-up does.
void OpenDefaultScreen();
