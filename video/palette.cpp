// Palette files: four header lines checked, then one colour line per display colour.
#include "video/palette.h"

#include <cmath>
#include <vector>

#include "core/quit.h"
#include "host/host.h"
#include "host/number_text.h"
#include "video/present.h"

namespace {

// The stop messages, one for each way a load can fail, in the order LoadPalette checks for them.
constexpr const char* PaletteNotFound =
    "ERROR: THE SPECIFIED PALETTE FILE COULD NOT BE FOUND!\n\nPRESS ANY KEY TO QUIT...";
constexpr const char* PaletteNotOpened =
    "ERROR: THE SPECIFIED PALETTE FILE COULD NOT BE OPENED FOR SOME UNKNOWN REASONS.\n\nPRESS ANY KEY TO QUIT...";
constexpr const char* PaletteNotJasc =
    "ERROR: THE SPECIFIED PALETTE FILE IS NOT A VALID JASC PALETTE!\n\nPRESS ANY KEY TO QUIT...";
constexpr const char* PaletteBadVersion =
    "ERROR: THE SPECIFIED PALETTE FILE VERSION IS NOT SUPPORTED!\n\nLUMO SUPPORTS ONLY JASC PALETTES IN "
    "VERSION 0100.\n\nPRESS ANY KEY TO QUIT...";
constexpr const char* PaletteBadCount =
    "ERROR: THE PALETTE FILE CONTAINS AN UNSUPPORTED NUMBER OF COLORS!\n\nLUMO SUPPORTS ONLY JASC PALETTES "
    "WITH 16 COLORS.\n\nPRESS ANY KEY TO QUIT...";

// The magic line must match exactly, with no trimming, so a trailing space or a leading byte-order
// mark fails it.
constexpr std::string_view JascMagic = "JASC-PAL";
constexpr std::string_view JascVersion = "0100";
// This is a double because it is compared with the result of LeadingNumber, so "16", " 16.0",
// "1.6e1" and "16 colours" all pass.
constexpr double JascColorCount = 16;

// Lines of a text held in memory; each ends at CR, LF or CR LF. Past the end, lines are empty.
struct LineReader {
  std::string_view Text;
  size_t Position = 0;

  // For "A\r\nB" the calls return "A", then "B", then empty views; clamping start keeps reads past
  // the end inside Text.
  std::string_view Next() {
    const size_t start = Position < Text.size() ? Position : Text.size();
    size_t end = start;
    while (end < Text.size() && Text[end] != '\r' && Text[end] != '\n') end++;
    Position = end;
    // CR LF counts as one break, so CR LF files yield no empty lines between colours.
    if (Position < Text.size() && Text[Position] == '\r') {
      Position++;
      if (Position < Text.size() && Text[Position] == '\n') Position++;
    } else if (Position < Text.size()) {
      Position++;  // a line feed
    }
    return Text.substr(start, end - start);
  }
};

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Splits at the first space: the text before it, and everything after it. Without a space the
// part before is empty and the whole text is the rest.
void SplitAtSpace(std::string_view text, std::string_view& before, std::string_view& rest) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) {
    before = {};
    rest = text;
    return;
  }
  before = text.substr(0, space);
  rest = text.substr(space + 1);
}

// Fields are split at single spaces, so "255 128 0" gives 0xFFFF8000, and keeping the top 5, 6 and
// 5 bits gives 0xFC00. An empty line gives opaque black.
void StoreColor(uint32_t index, std::string_view line) {
  std::string_view red, greenAndBlue, green, blue;
  SplitAtSpace(line, red, greenAndBlue);
  SplitAtSpace(greenAndBlue, green, blue);
  const uint32_t r = ColorChannel(LeadingNumber(red));
  const uint32_t g = ColorChannel(LeadingNumber(green));
  const uint32_t b = ColorChannel(LeadingNumber(blue));
  Screen.DisplayColors32[index] = 0xFF000000u | r << 16 | g << 8 | b;
  Screen.DisplayColors16[index] = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// It returns false so that each failed check in LoadPalette ends the load in one return statement.
bool Stop(const char* message) {
  FatalStop(message, 0);
  return false;
}

}  // namespace

double LeadingNumber(std::string_view text) { return DecimalPrefix(SkipSpaces(text)); }

// For example, 2.5 gives 2, 3.5 gives 4, 255.6 rounds to 256 and gives 0, and -1 gives 255.
uint8_t ColorChannel(double value) {
  if (!std::isfinite(value)) return 0;
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  // fmod keeps the sign of whole, so -1 stays -1 here and becomes 255 once 256 is added.
  double low = std::fmod(whole, 256.0);
  if (low < 0) low += 256;
  return uint8_t(low);
}

bool LoadPalette(const std::string& fileName) {
  // This is checked before reading, so a missing file and an unreadable one stop with different
  // messages.
  if (!HostFileExists(fileName)) return Stop(PaletteNotFound);
  std::vector<uint8_t> data;
  if (!HostReadFile(fileName, data, PaletteFileCap)) return Stop(PaletteNotOpened);
  // The view borrows the bytes of data, which lives until this call returns.
  LineReader lines{std::string_view(reinterpret_cast<const char*>(data.data()), data.size())};
  if (lines.Next() != JascMagic) return Stop(PaletteNotJasc);
  // Only the version line is trimmed of spaces at both ends.
  if (TrimSpaces(lines.Next()) != JascVersion) return Stop(PaletteBadVersion);
  if (LeadingNumber(lines.Next()) != JascColorCount) return Stop(PaletteBadCount);
  // If the file ends early, the remaining colours come from empty lines and become opaque black;
  // text after the sixteenth colour line is never read.
  for (uint32_t i = 0; i < DisplayColorCount; i++) StoreColor(i, lines.Next());
  return true;
}
