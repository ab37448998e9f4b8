#include "video/palette.h"

bool LoadPalette(const std::string&) { return true; }
