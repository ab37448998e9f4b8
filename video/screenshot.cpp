// Screenshots: LcdBuffer as an 8-bit run-length-encoded PCX file with a 256-entry palette.
#include "video/screenshot.h"

#include <cstdint>
#include <vector>

#include "host/host.h"
#include "video/present.h"
#include "video/render.h"

namespace {

constexpr uint32_t PcxHeaderSize = 128;
constexpr uint8_t PcxRunMark = 0xC0;      // a byte above 0xC0 is a run count + 0xC0
constexpr uint32_t PcxLongestRun = 63;
constexpr uint8_t PcxLiteralLimit = 191;  // values above it always go as a run
constexpr uint8_t PcxPaletteMark = 0x0C;
constexpr uint32_t PcxPaletteEntries = 256;
constexpr uint32_t PcxShadeEntries = 4;   // entries 0..3 carry the shades; the rest are black

void PutWord(std::vector<uint8_t>& out, uint32_t offset, uint16_t value) {
  out[offset] = uint8_t(value);
  out[offset + 1] = uint8_t(value >> 8);
}

void PutHeader(std::vector<uint8_t>& out) {
  out.assign(PcxHeaderSize, 0);
  out[0] = 0x0A;  // maker mark
  out[1] = 5;     // version
  out[2] = 1;     // run-length encoding
  out[3] = 8;     // bits per pixel and plane
  PutWord(out, 4, 0);                   // left
  PutWord(out, 6, 0);                   // top
  PutWord(out, 8, LcdWidth - 1);        // right
  PutWord(out, 10, LcdHeight - 1);      // bottom
  PutWord(out, 12, 10);                 // horizontal dots per inch
  PutWord(out, 14, 10);                 // vertical dots per inch
  out[65] = 1;                          // planes
  PutWord(out, 66, LcdWidth);           // bytes per line
  PutWord(out, 68, 1);                  // palette information
}

void PutRun(std::vector<uint8_t>& out, uint8_t value, uint32_t count) {
  if (count > 1 || value > PcxLiteralLimit) out.push_back(uint8_t(PcxRunMark + count));
  out.push_back(value);
}

// Runs of at most 63 equal values, never continued into the next line.
void PutLine(std::vector<uint8_t>& out, uint32_t y) {
  uint8_t value = LcdPixel(0, y);
  uint32_t count = 1;
  for (uint32_t x = 1; x < LcdWidth; x++) {
    const uint8_t next = LcdPixel(x, y);
    if (next == value && count < PcxLongestRun) {
      count++;
      continue;
    }
    PutRun(out, value, count);
    value = next;
    count = 1;
  }
  PutRun(out, value, count);
}

void PutPalette(std::vector<uint8_t>& out) {
  out.push_back(PcxPaletteMark);
  for (uint32_t i = 0; i < PcxPaletteEntries; i++) {
    const uint32_t color = i < PcxShadeEntries ? Screen.DisplayColors32[i] : 0;
    out.push_back(uint8_t(color >> 16));
    out.push_back(uint8_t(color >> 8));
    out.push_back(uint8_t(color));
  }
}

}  // namespace

bool WriteScreenshot(const std::string& fileName) {
  std::vector<uint8_t> file;
  file.reserve(PcxHeaderSize + 2 * LcdWidth * LcdHeight + 1 + 3 * PcxPaletteEntries);
  PutHeader(file);
  for (uint32_t y = 0; y < LcdHeight; y++) PutLine(file, y);
  PutPalette(file);
  return HostWriteFile(fileName, file.data(), file.size());
}
