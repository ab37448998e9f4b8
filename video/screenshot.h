// Screenshots: LcdBuffer as a 160 x 144 PCX file with a 256-entry palette.
#pragma once
#include <string>

// Writes the file; false when it could not be written.
bool WriteScreenshot(const std::string& fileName);
