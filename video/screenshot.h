// Screenshots: LcdBuffer as a 160 x 144 PCX file with a 256-entry palette, or as a PNG file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How and where the screenshots of the function keys go; both off at start.
struct ScreenshotSettings {
  uint8_t Png;         // 0 or 1: PNG files (".png" in place of ".pcx") instead of PCX (--png)
  std::string Folder;  // empty: the current directory; else a folder, ending in "/"
};
extern ScreenshotSettings Screenshots;

// Writes the file; false when it could not be written.
bool WriteScreenshot(const std::string& fileName);
// LcdBuffer as an RGB PNG in the display colours, undrawn pixels black; false when encoding failed.
bool EncodeScreenshotPng(std::vector<uint8_t>& file);
bool WriteScreenshotPng(const std::string& fileName);
// A screenshot of the function keys, by its PCX name: written as that PCX file unless
// Screenshots asks for PNG or another folder. False when it could not be written.
bool TakeScreenshot(const std::string& pcxName);
