// Screenshots: LcdBuffer as a 160 x 144 PCX file with a 256-entry palette.
#pragma once
#include <string>

// Writes the file; failures are silent.
void WriteScreenshot(const std::string& fileName);
