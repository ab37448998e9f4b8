// The command line and the start-up sequence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/mode.h"

constexpr int MaxArguments = 64;
extern const char* const UsageText;

// Settings that the command line writes and no other part owns.
struct CommandLineSettings {
  std::string PaletteFileName;
  uint8_t ShowRomInfo;  // 0 or 1
  uint8_t ShowFps;      // 0 or 1
  uint8_t HiscoreMemory;  // 0 or 1
  uint8_t NoSound;      // 0 or 1; 1 with --nosound: no sound output
  uint8_t WindowMode;   // 0 or 1; 1 with --window: a resizable desktop window instead of full screen
  MachineMode Mode;     // Published with --accurate
};
extern CommandLineSettings Settings;

// Reads the arguments (argument 1 first) into the settings; a fault empties RomFileName.
void ParseCommandLine(const std::vector<std::string>& arguments);
// "--help" or "-h" as argument 1 prints the usage text on the console, "--version" the name and
// version ("lumo 0.11"); either then ends the program with exit code 0, before any screen is
// opened. False, and nothing done, for any other command line, and when a file of that name
// exists (it is then the ROM).
bool AnswerInformationRequest(const std::vector<std::string>& arguments);
// The whole program: defaults, command line, screen, ROM, checks, saves, reset, main loop.
// Returns only with a host whose exit returns.
void RunProgram(const std::vector<std::string>& arguments);
