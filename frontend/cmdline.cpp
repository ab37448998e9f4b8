#include "frontend/cmdline.h"

const char* const UsageText =
    "\n  *** LUMO V0.11 ***\n\nUSAGE: LUMO FILE.GB\n\nSEE LUMO.TXT FOR DETAILED INSTRUCTIONS.";

std::string PaletteFileName;
uint8_t ShowRomInfo = 0;
uint8_t ShowFps = 0;
uint8_t HiscoreMemory = 0;

void ParseCommandLine(const std::vector<std::string>&) {}
void RunProgram(const std::vector<std::string>&) {}
