// Licensee names by the header's old licensee code; code 0x33 points to the two-character
// new code, which is shown as numbers.
#include <cstdio>

#include "cart/info.h"
#include "cart/rom.h"

namespace {

constexpr uint8_t NewLicenseeMarker = 0x33;  // old code that selects the new licensee code

// One name per old licensee code; a name can stand under several codes, as Nintendo under 0x01 and
// 0x31.
struct LicenseeRow {
  uint8_t Code;
  const char* Name;
};

// Searched in order for the first matching code; 0x33 has no row, since the marker is handled
// before the search.
constexpr LicenseeRow Licensees[] = {
    {0x00, "none"}, {0x01, "Nintendo"}, {0x08, "Capcom"},
    {0x09, "HOT-B"}, {0x0A, "Jaleco"}, {0x0B, "Coconuts"},
    {0x0C, "Elite Systems"}, {0x13, "Electronic Arts"}, {0x18, "Hudson Soft"},
    {0x19, "ITC Entertainment"}, {0x1A, "Yanoman"}, {0x1D, "Clary"},
    {0x1F, "Virgin"}, {0x24, "PCM Complete"}, {0x25, "San-X"},
    {0x28, "Kotobuki Systems"}, {0x29, "Seta"}, {0x30, "Infogrames"},
    {0x31, "Nintendo"}, {0x32, "Bandai"}, {0x34, "Konami"},
    {0x35, "Hector"}, {0x38, "Capcom"}, {0x39, "Banpresto"},
    {0x3C, "Entertainment I (?)"}, {0x3E, "Gremlin"}, {0x41, "Ubi Soft"},
    {0x42, "Atlus"}, {0x44, "Malibu"}, {0x46, "Angel"},
    {0x47, "Spectrum Holoby"}, {0x49, "Irem"}, {0x4A, "Virgin"},
    {0x4D, "Malibu"}, {0x4F, "U.S. Gold"}, {0x50, "Absolute"},
    {0x51, "Acclaim"}, {0x52, "Activision"}, {0x53, "American Sammy"},
    {0x54, "Gametek"}, {0x55, "Park Place"}, {0x56, "LJN"},
    {0x57, "Matchbox"}, {0x59, "Milton Bradley"}, {0x5A, "Mindscape"},
    {0x5B, "Romstar"}, {0x5C, "Naxat Soft"}, {0x5D, "Tradewest"},
    {0x60, "Titus"}, {0x61, "Virgin"}, {0x67, "Ocean"},
    {0x69, "Electronic Arts"}, {0x6E, "Elite Systems"}, {0x6F, "Electro Brain"},
    {0x70, "Infogrames"}, {0x71, "Interplay"}, {0x72, "Broderbund"},
    {0x73, "Sculptered Soft"}, {0x75, "The Sales Curve"}, {0x78, "T*HQ"},
    {0x79, "Accolade"}, {0x7A, "Triffix Entertainment"}, {0x7C, "Microprose"},
    {0x7F, "Kemco"}, {0x80, "Misawa Entertainment"}, {0x83, "Lozc"},
    {0x86, "Tokuma Shoten I (?)"}, {0x8B, "Bullet-Proof Software"}, {0x8C, "Vic Tokai"},
    {0x8E, "Ape"}, {0x8F, "I'Max"}, {0x91, "Chun Soft"},
    {0x92, "Video System"}, {0x93, "Tsuburava"}, {0x95, "Varie"},
    {0x96, "Yonezawa/s'pal"}, {0x97, "Kaneko"}, {0x99, "Arc"},
    {0x9A, "Nihon Bussan"}, {0x9B, "Tecmo"}, {0x9C, "Imagineer"},
    {0x9D, "Banpresto"}, {0x9F, "Nova"}, {0xA1, "Hori Electric"},
    {0xA2, "Bandai"}, {0xA4, "Konami"}, {0xA6, "Kawada"},
    {0xA7, "Takara"}, {0xA9, "Technos Japan"}, {0xAA, "Broderbund"},
    {0xAC, "Toei Animation"}, {0xAD, "Toho"}, {0xAF, "Namco"},
    {0xB0, "Acclaim"}, {0xB1, "Ascii / Nexoft"}, {0xB2, "Bandai"},
    {0xB4, "Enix"}, {0xB6, "Hal"}, {0xB7, "SNK"},
    {0xB9, "Pony Canyon"}, {0xBA, "Culture Brain O (?)"}, {0xBB, "Sunsoft"},
    {0xBD, "Sony Imagesoft"}, {0xBF, "Sammy"}, {0xC0, "Taito"},
    {0xC2, "Kemco"}, {0xC3, "Squaresoft"}, {0xC4, "Tokuma Shoten I (?)"},
    {0xC5, "Data East"}, {0xC6, "Tonkin House"}, {0xC8, "Koei"},
    {0xC9, "UFL"}, {0xCA, "Ultra"}, {0xCB, "Vap"},
    {0xCC, "Use"}, {0xCD, "Meldac"}, {0xCE, "Pony Canyon Or (?)"},
    {0xCF, "Angel"}, {0xD0, "Taito"}, {0xD1, "Sofel"},
    {0xD2, "Quest"}, {0xD3, "Sigma Enterprises"}, {0xD4, "Ask Kodansha"},
    {0xD6, "Naxat Soft"}, {0xD7, "Copya Systems"}, {0xD9, "Banpresto"},
    {0xDA, "Tomy"}, {0xDB, "LJN"}, {0xDD, "NCS"},
    {0xDE, "Human"}, {0xDF, "Altron"}, {0xE0, "Jaleco"},
    {0xE1, "Towachiki"}, {0xE2, "Uutaka"}, {0xE3, "Varie"},
    {0xE5, "Epoch"}, {0xE7, "Athena"}, {0xE8, "Asmik"},
    {0xE9, "Natsume"}, {0xEA, "King Records"}, {0xEB, "Atlus"},
    {0xEC, "Epic / Sony Records"}, {0xEE, "IGS"}, {0xF0, "A Wave"},
    {0xF3, "Extreme Entertainment"}, {0xFF, "LJN"},
};
// A row dropped or added by mistake changes the count and fails the build.
static_assert(sizeof Licensees / sizeof Licensees[0] == 146);

// Formats one value with the given printf format; sixteen characters hold any unsigned value in
// the hex formats used here.
std::string Hex(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// Reads the old code from the header; the marker switches to the two new-code bytes, any other
// code is looked up in the table, and a code with no row is shown in hex.
std::string DecodeLicenseeName(uint32_t header) {
  uint8_t code = RomByte(header + HeaderOldLicensee);
  if (code == NewLicenseeMarker) {
    uint8_t first = RomByte(header + HeaderNewLicensee);
    uint8_t second = RomByte(header + HeaderNewLicensee + 1);
    // The two bytes print without padding, then the high four bits of the first joined to the low
    // four of the second; bytes 0x33 and 0x31 give "unknown [33h/31h] -> 31h", and bytes 0x05 and
    // 0x07 give "unknown [5h/7h] -> 07h".
    return "unknown [" + Hex("%X", first) + "h/" + Hex("%X", second) + "h] -> " +
           Hex("%02X", (first & 0xF0u) | (second & 0x0Fu)) + "h";
  }
  for (const LicenseeRow& row : Licensees)
    if (row.Code == code) return row.Name;
  // A code with no row, such as 0x02, gives "unknown [02h]".
  return "unknown [" + Hex("%02X", code) + "h]";
}
