#include "core/savestate.h"

std::string StateFileName() { return ""; }
void SaveState() {}
void LoadState() {}
