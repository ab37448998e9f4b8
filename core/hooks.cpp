/*
 * Fills every console hook with a stand-by that does nothing, so the core runs before the program
 * installs its own hooks.
 */
#include "core/hooks.h"

namespace {

void NoLine(uint8_t) {}
void NoColumns(uint8_t, uint32_t, uint32_t) {}
void Nothing() {}
void NoSoundWrite(uint16_t, uint8_t) {}
// Answers 0, as if no sound channel were playing.
uint8_t NoChannels() { return 0; }
void NoStep(uint64_t) {}
void NoByte(uint8_t) {}
void NoText(const std::string&) {}
void NoExit(int) {}

}  // namespace

// Positional: the thirteen entries must keep the field order of ConsoleHooks.
ConsoleHooks Hooks = {NoLine,     NoColumns, Nothing, Nothing, NoSoundWrite, NoChannels, NoStep,
                      NoByte,     NoText,    Nothing, Nothing, NoText,       NoExit};
