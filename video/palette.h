// JASC-PAL palette files with 16 colours.
#pragma once
#include <string>

// Replaces both display colour tables from the file. False when it stopped with a message.
bool LoadPalette(const std::string& fileName);
