#include "core/hooks.h"

namespace {

void NoLine(uint8_t) {}
void Nothing() {}
void NoSoundWrite(uint16_t, uint8_t) {}
uint8_t NoChannels() { return 0; }
void NoByte(uint8_t) {}
void NoText(const std::string&) {}
void NoExit(int) {}

}  // namespace

ConsoleHooks Hooks = {NoLine, Nothing, Nothing, NoSoundWrite, NoChannels, NoByte, NoText, Nothing, Nothing, NoText, NoExit};
