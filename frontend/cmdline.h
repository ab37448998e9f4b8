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

// Where ParseArguments found a fault: the numbers (from 1) of the argument that begins the
// faulty option and of the argument found wrong (the same for a word that is no option, one
// past the last argument for a missing value); both 0 when there is none.
struct ArgumentFault {
  size_t Option;
  size_t Word;
};

// Reads the arguments (argument 1 first) into the settings; a fault empties RomFileName.
void ParseCommandLine(const std::vector<std::string>& arguments);
// The same with a limit on the number of arguments looked at; with romAllowed false, a word
// that is no option is a fault too (an options file). Returns where the fault was found.
ArgumentFault ParseArguments(const std::vector<std::string>& arguments, size_t limit, bool romAllowed);
// "--help" or "-h" as argument 1 prints the help text on the console, "--version" the name and
// version ("lumo 0.11"); either then ends the program with exit code 0, before any screen is
// opened. False, and nothing done, for any other command line, and when a file of that name
// exists (it is then the ROM).
bool AnswerInformationRequest(const std::vector<std::string>& arguments);
// The option words in upper case, in the parser's order.
std::vector<std::string> OptionWordList();
// The whole program: defaults, options file, command line, screen, ROM (or the game picker),
// checks, saves, reset, main loop.
// Returns only with a host whose exit returns.
void RunProgram(const std::vector<std::string>& arguments);
