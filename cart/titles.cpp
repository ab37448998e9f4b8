// The cartridge's display title: from the CRC-32, from the header title, or the header
// title in title case.

#include "cart/info.h"
#include "cart/rom.h"

namespace {

constexpr uint32_t TitleLength = 16;  // bytes of the header's title area

// Pairs a ROM CRC-32 with a display title; DecodeGameTitle checks these rows before anything in
// the header.
struct CrcTitle {
  uint32_t Crc;
  const char* Title;
};

// Cartridges whose header title is no help.
constexpr CrcTitle TitlesByCrc[] = {
    {0x1D0F279C, "2nd Space"},           {0x3D4E1779, "Black Forest Tale"},
    {0x3F47ED05, "Dan Laser"},           {0x66130A7A, "Worm Visitor"},
    {0x6B4FEFB0, "Captain Knick-Knack"}, {0x776D03DC, "A-Force"},
    {0xB1ACBD28, "Magic Maze"},          {0xB4A5936E, "Ant Soldiers"},
    {0xCD6E3136, "Crazy Burger"},        {0xD25F3B3C, "Duck Adventures"},
    {0xF157AE9E, "Magical Tower"},
};
// Pins the row count, so adding or removing a row in TitlesByCrc must also change the number here.
static_assert(sizeof TitlesByCrc / sizeof TitlesByCrc[0] == 11);

struct HeaderTitleRow {
  const char* HeaderTitle;  // compared whole, with exact case
  const char* Title;
};

// Consulted only when no CRC row matched and the header title is not empty; the first row equal to
// the title wins.
constexpr HeaderTitleRow TitlesByHeader[] = {
    {"ADVENTUREISLAND2", "Adventure Island II"},
    {"ARTHUR AFD", "Arthur's Absolutely Fun Day!"},
    {"ASTEROIDS/MISCMD", "Asteroids & Missile Command"},
    {"BEAVIS & BUTTHE", "Beavis & Butt-Head"},
    {"BATMAN ROJ", "Batman - Return of the Joker"},
    {"BONKSREVENGE", "Bonk's Revenge"},
    {"BUBBLEBOBBLE2", "Bubble Bobble 2"},
    {"CASTLEVANIA ADVE", "The Castlevania Adventure"},
    {"CONTRA ALIEN WAR", "Contra - The Alien Wars"},
    {"DARK WING DUCK", "Darkwing Duck"},
    {"ELMO IN GROAELE", "Elmo in Grouchland"},
    {"EVEL KNIEVLAEVE", "Evel Knievel"},
    {"FIFA 2000", "FIFA 2000"},
    {"GALAGA&GALAXIAN", "Galaga & Galaxian"},
    {"GBWARS2", "Gameboy Wars 2"},
    {"GHOSTSNGOBLAG9E", "Ghosts'N Goblins"},
    {"HELLO KITTYAF4E", "Hello Kitty Cube Frenzy"},
    {"JURASSIC PARK II", "Jurassic Park II"},
    {"LAZLOS LEAP", "Lazlo's Leap"},
    {"MAGICMUSEUMAHKJ", "Hello Kitty Magical Museum"},
    {"NASCARFASTTRACKS", "Nascar Fast Tracks"},
    {"PA BINGO", "Panel Action Bingo"},
    {"PAC-MAN SCEAACE", "Pac-Man Special Color Edition"},
    {"PAINTERMOMOPIE", "Painter Momo Pie"},
    {"PERSONAL ORGANIZ", "Personal Organizer"},
    {"PINBALL FANTASIE", "Pinball Fantasies"},
    {"POKE MISSION97", "Poke Mission 97"},
    {"POKEBOM", "Pocket Bomberman"},
    {"PUZZLEX", "Puzzle X"},
    {"SPY VS SPY", "Spy vs Spy"},
    {"SUPERMARIOLAND3", "Warioland - Super Mario Land 3"},
    {"TETRIS DX", "Tetris DX"},
    {"TIGER_A_DRAGON", "Tiger A Dragon"},
    {"TINY BUSTERBUSE", "Tiny Toons - Buster Saves the Day"},
    {"TINY TOON 2 MMM", "Tiny Toon Adventures 2 - Montana's Movie Madness"},
    {"TINY TOON ADVENT", "Tiny Toon Adventures"},
    {"TINY TOON WACKY", "Tiny Toon Adventures - Wacky Sports"},
    {"WEREBACK BC", "We're Back!"},
};
static_assert(sizeof TitlesByHeader / sizeof TitlesByHeader[0] == 38);

// Changes ASCII letters only, so other bytes pass through unchanged whatever the C locale is.
char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char LowerCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Each word starts in upper case, the rest is lower case; a "." or "," directly followed
// by another character gets a space after it.
std::string TitleCase(const std::string& title) {
  std::string result;
  for (size_t i = 0; i < title.size(); i++) {
    // The piece is one character, or two when a space is added. "TEST.ONE" gives "Test", then ".
    // ", then "One": "Test. One".
    std::string piece(1, title[i]);
    if (i + 1 < title.size() && (title[i] == '.' || title[i] == ',') && title[i + 1] != ' ') piece += ' ';
    // Decided once per piece from what is already written, so an added space never upper-cases its
    // own dot. A hyphen also starts a word: "PAC-MAN" becomes "Pac-Man".
    bool wordStart = result.empty() || result.back() == ' ' || result.back() == '-';
    for (char c : piece) result += wordStart ? UpperCase(c) : LowerCase(c);
  }
  return result;
}

}  // namespace

// header is added to the title's offset. Reads go through RomByte, so bytes past the image read as
// 0xFF and end the title.
std::string DecodeHeaderTitle(uint32_t header) {
  std::string title;
  for (uint32_t i = 0; i < TitleLength; i++) {
    uint8_t byte = RomByte(header + HeaderTitleStart + i);
    // The title ends at the first 0 or non-ASCII byte, or after 16 bytes.
    if (byte == 0 || byte >= 0x80) break;
    title += char(byte);
  }
  // Leading and trailing spaces are trimmed: "  ABC " gives first 2, last 4, and so "ABC". An
  // empty or all-space title gives "".
  size_t first = title.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = title.find_last_not_of(' ');
  return title.substr(first, last - first + 1);
}

// A CRC match wins even when headerTitle is empty. Otherwise an empty title gives "Unknown game",
// then the header table is tried, and the title-cased header title comes last.
std::string DecodeGameTitle(uint32_t crc, const std::string& headerTitle) {
  for (const CrcTitle& row : TitlesByCrc)
    if (row.Crc == crc) return row.Title;
  if (headerTitle.empty()) return "Unknown game";
  for (const HeaderTitleRow& row : TitlesByHeader)
    if (headerTitle == row.HeaderTitle) return row.Title;
  return TitleCase(headerTitle);
}
