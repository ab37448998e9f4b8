// The console's doors to the program around it: what it tells (a line is due, a frame ended, a
// sound register was written, ...) and the little it asks (the host clock at a reset, the
// channels the sound unit plays). The program installs them once at start-up
// (InstallConsoleHooks, frontend/console.h); until then each does nothing and asks nothing.
// They run at events, never per instruction, so a call through them costs nothing that counts.
#pragma once
#include <cstdint>
#include <string>

struct ConsoleHooks {
  // The LCD timing
  void (*LineDue)(uint8_t line);  // 0..143: a visible line has entered its drawing period
  // The published LCD: columns from..to-1 (0..160) of a visible line are due, with the registers
  // as they stand; a run from column 0 starts the line (core/lcd_dots.h).
  void (*ColumnsDue)(uint8_t line, uint32_t from, uint32_t to);
  void (*FrameEnded)();           // V-blank has begun (every frame, drawn or skipped)
  void (*PictureCleared)();       // the published STOP or LCD has blanked the picture
  // The bus and the serial port
  void (*SoundWritten)(uint16_t address, uint8_t value);  // a write to 0xFF10-0xFF3F, stored already
  uint8_t (*SoundChannels)();     // NR52 bits 3-0: the channels that play now (0 with no sound unit)
  void (*DividerFell)(uint64_t cycle);  // the published timer: the system counter's bit 12 fell then
  void (*SerialSent)(uint8_t byte);         // SB as a transfer with the internal clock starts
  void (*Notice)(const std::string& text);  // a notice for the player (an LY write on MBC3 cartridges)
  // Reset and loaded states
  void (*MachineReset)();  // end of ResetMachine: PaceReference and the listeners start from now
  void (*StateLoaded)();   // a state file's fields are in the machine
  // The ends of emulation (FatalStop, StopEmulation)
  void (*ShowEnd)(const std::string& message);  // shows the message on a blank screen until a key
  void (*Exit)(int code);                       // ends the program (returns with the headless host)
};
extern ConsoleHooks Hooks;
