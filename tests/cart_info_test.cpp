// The cartridge's titles, licensee texts and the information screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "cart/info.h"
#include "cart/rom.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"

namespace {

// Decodes an image whose 16-byte title area holds the given bytes (shorter: zero-filled).
void DecodeWithTitleBytes(const std::string& bytes, uint8_t byteAfterTitle = 0) {
  // Only the 16 title bytes and the byte after them are set. Every other header byte keeps the
  // TestCart default.
  TestCart cart;
  for (size_t i = 0; i < 16; i++) cart.Rom[HeaderTitleStart + i] = i < bytes.size() ? uint8_t(bytes[i]) : 0;
  cart.Rom[HeaderTitleStart + 16] = byteAfterTitle;
  Cart.RomImage = cart.Build();
  // The CRC is recomputed because DecodeCartridgeHeader also consults a CRC table when it chooses
  // the display title.
  Cart.RomCrc32 = ComputeCrc32(Cart.RomImage.data(), Cart.RomImage.size());
  DecodeCartridgeHeader();
}

TEST(TitleTest, HeaderTitleAndDisplayTitle) {
  struct Case {
    std::string Bytes;
    const char* HeaderTitle;
    const char* GameTitle;
  };
  // HeaderTitle drops surrounding spaces and stops at a 0xFF or leading 0 byte. GameTitle
  // title-cases each word, keeps some all-capital words such as "FIFA" and "DX" only when the
  // source is upper case, and inserts a space after "." or "," only when another character
  // follows: "DR.ABC" becomes "Dr. Abc", but "END." stays "End.". A title with nothing left
  // becomes "Unknown game".
  const Case cases[] = {
      {"SUPER GAME", "SUPER GAME", "Super Game"},
      {"X-WING", "X-WING", "X-Wing"},
      {"DR.ABC", "DR.ABC", "Dr. Abc"},
      {"A,B. C,", "A,B. C,", "A, B. C,"},  // a space is added only before another character
      {"END.", "END.", "End."},
      {"  SPACED  ", "SPACED", "Spaced"},
      {"hello WORLD", "hello WORLD", "Hello World"},
      {"FIFA 2000", "FIFA 2000", "FIFA 2000"},
      {"fifa 2000", "fifa 2000", "Fifa 2000"},
      {"TETRIS DX", "TETRIS DX", "Tetris DX"},
      {"GHOSTSNGOBLAG9E\x80", "GHOSTSNGOBLAG9E", "Ghosts'N Goblins"},
      {"CASTLEVANIA ADVE", "CASTLEVANIA ADVE", "The Castlevania Adventure"},
      {"ABC\x01" "DEF", "ABC\x01" "DEF", "Abc\x01" "def"},
      {"ABC\xFF" "DEF", "ABC", "Abc"},
      {std::string("\0ABC", 4), "", "Unknown game"},
      {"    ", "", "Unknown game"},
  };
  for (const Case& c : cases) {
    // The 'X' sits just past the 16 title bytes, so any case that picked it up would show an extra
    // X.
    DecodeWithTitleBytes(c.Bytes, 'X');  // the byte after the title area is never part of it
    EXPECT_EQ(Cart.HeaderTitle, c.HeaderTitle) << c.Bytes;
    EXPECT_EQ(Cart.GameTitle, c.GameTitle) << c.Bytes;
  }
}

// A CRC listed in the table decides the title whatever the header says, as the second case shows.
// An unlisted CRC with an empty title falls back to "Unknown game".
TEST(TitleTest, CrcTableComesFirst) {
  EXPECT_EQ(DecodeGameTitle(0x1D0F279C, ""), "2nd Space");
  EXPECT_EQ(DecodeGameTitle(0xF157AE9E, "TETRIS DX"), "Magical Tower");
  EXPECT_EQ(DecodeGameTitle(0x776D03DC, "ANY"), "A-Force");
  EXPECT_EQ(DecodeGameTitle(0x12345678, ""), "Unknown game");
}

// The CRC is not recomputed here, since only the licensee name is checked.
void DecodeWithLicensee(uint8_t oldCode, uint8_t new0, uint8_t new1) {
  TestCart cart;
  cart.Rom[HeaderOldLicensee] = oldCode;
  cart.Rom[HeaderNewLicensee] = new0;
  cart.Rom[HeaderNewLicensee + 1] = new1;
  Cart.RomImage = cart.Build();
  DecodeCartridgeHeader();
}

TEST(LicenseeTest, OldAndNewCodes) {
  struct Case {
    uint8_t Old, New0, New1;
    const char* Name;
  };
  // Old code 0x33 switches to the two new-code bytes. An unknown pair prints both bytes in
  // unpadded hex, then the high nibble of the first joined to the low nibble of the second: 0xA5
  // and 0xFF give 0xA0 | 0x0F = AFh.
  const Case cases[] = {
      {0x00, 0, 0, "none"},
      {0x01, 0, 0, "Nintendo"},
      {0x02, 0, 0, "unknown [02h]"},
      {0x3C, 0, 0, "Entertainment I (?)"},
      {0x96, 0, 0, "Yonezawa/s'pal"},
      {0xEC, 0, 0, "Epic / Sony Records"},
      {0xF3, 0, 0, "Extreme Entertainment"},
      {0xF4, 0, 0, "unknown [F4h]"},
      {0xFF, 0, 0, "LJN"},
      {0x33, 0x30, 0x31, "unknown [30h/31h] -> 31h"},
      {0x33, 0x00, 0x0A, "unknown [0h/Ah] -> 0Ah"},
      {0x33, 0xA5, 0xFF, "unknown [A5h/FFh] -> AFh"},
  };
  for (const Case& c : cases) {
    DecodeWithLicensee(c.Old, c.New0, c.New1);
    EXPECT_EQ(Cart.LicenseeName, c.Name) << int(c.Old);
  }
}

// Any name not starting with "unknown [" counts, so "none" for code 0x00 is included. Code 0x33 is
// skipped because it selects the new code instead.
TEST(LicenseeTest, TableHas146Names) {
  int named = 0;
  for (int code = 0; code < 256; code++) {
    if (code == 0x33) continue;
    DecodeWithLicensee(uint8_t(code), 0, 0);
    if (Cart.LicenseeName.rfind("unknown [", 0) != 0) named++;
  }
  EXPECT_EQ(named, 146);
}

// The licensee listing, typed out code by code: every old code shows its name, every code not
// listed (0x33 aside, which selects the new code) shows itself as unknown.
struct LicenseeListing {
  uint8_t Code;
  const char* Name;
};
const LicenseeListing Licensees[] = {
    {0x00, "none"}, {0x01, "Nintendo"}, {0x08, "Capcom"}, {0x09, "HOT-B"}, {0x0A, "Jaleco"}, {0x0B, "Coconuts"},
    {0x0C, "Elite Systems"}, {0x13, "Electronic Arts"}, {0x18, "Hudson Soft"}, {0x19, "ITC Entertainment"},
    {0x1A, "Yanoman"}, {0x1D, "Clary"}, {0x1F, "Virgin"}, {0x24, "PCM Complete"}, {0x25, "San-X"},
    {0x28, "Kotobuki Systems"}, {0x29, "Seta"}, {0x30, "Infogrames"}, {0x31, "Nintendo"}, {0x32, "Bandai"},
    {0x34, "Konami"}, {0x35, "Hector"}, {0x38, "Capcom"}, {0x39, "Banpresto"}, {0x3C, "Entertainment I (?)"},
    {0x3E, "Gremlin"}, {0x41, "Ubi Soft"}, {0x42, "Atlus"}, {0x44, "Malibu"}, {0x46, "Angel"},
    {0x47, "Spectrum Holoby"}, {0x49, "Irem"}, {0x4A, "Virgin"}, {0x4D, "Malibu"}, {0x4F, "U.S. Gold"},
    {0x50, "Absolute"}, {0x51, "Acclaim"}, {0x52, "Activision"}, {0x53, "American Sammy"}, {0x54, "Gametek"},
    {0x55, "Park Place"}, {0x56, "LJN"}, {0x57, "Matchbox"}, {0x59, "Milton Bradley"}, {0x5A, "Mindscape"},
    {0x5B, "Romstar"}, {0x5C, "Naxat Soft"}, {0x5D, "Tradewest"}, {0x60, "Titus"}, {0x61, "Virgin"},
    {0x67, "Ocean"}, {0x69, "Electronic Arts"}, {0x6E, "Elite Systems"}, {0x6F, "Electro Brain"},
    {0x70, "Infogrames"}, {0x71, "Interplay"}, {0x72, "Broderbund"}, {0x73, "Sculptered Soft"},
    {0x75, "The Sales Curve"}, {0x78, "T*HQ"}, {0x79, "Accolade"}, {0x7A, "Triffix Entertainment"},
    {0x7C, "Microprose"}, {0x7F, "Kemco"}, {0x80, "Misawa Entertainment"}, {0x83, "Lozc"},
    {0x86, "Tokuma Shoten I (?)"}, {0x8B, "Bullet-Proof Software"}, {0x8C, "Vic Tokai"}, {0x8E, "Ape"},
    {0x8F, "I'Max"}, {0x91, "Chun Soft"}, {0x92, "Video System"}, {0x93, "Tsuburava"}, {0x95, "Varie"},
    {0x96, "Yonezawa/s'pal"}, {0x97, "Kaneko"}, {0x99, "Arc"}, {0x9A, "Nihon Bussan"}, {0x9B, "Tecmo"},
    {0x9C, "Imagineer"}, {0x9D, "Banpresto"}, {0x9F, "Nova"}, {0xA1, "Hori Electric"}, {0xA2, "Bandai"},
    {0xA4, "Konami"}, {0xA6, "Kawada"}, {0xA7, "Takara"}, {0xA9, "Technos Japan"}, {0xAA, "Broderbund"},
    {0xAC, "Toei Animation"}, {0xAD, "Toho"}, {0xAF, "Namco"}, {0xB0, "Acclaim"}, {0xB1, "Ascii / Nexoft"},
    {0xB2, "Bandai"}, {0xB4, "Enix"}, {0xB6, "Hal"}, {0xB7, "SNK"}, {0xB9, "Pony Canyon"},
    {0xBA, "Culture Brain O (?)"}, {0xBB, "Sunsoft"}, {0xBD, "Sony Imagesoft"}, {0xBF, "Sammy"},
    {0xC0, "Taito"}, {0xC2, "Kemco"}, {0xC3, "Squaresoft"}, {0xC4, "Tokuma Shoten I (?)"}, {0xC5, "Data East"},
    {0xC6, "Tonkin House"}, {0xC8, "Koei"}, {0xC9, "UFL"}, {0xCA, "Ultra"}, {0xCB, "Vap"}, {0xCC, "Use"},
    {0xCD, "Meldac"}, {0xCE, "Pony Canyon Or (?)"}, {0xCF, "Angel"}, {0xD0, "Taito"}, {0xD1, "Sofel"},
    {0xD2, "Quest"}, {0xD3, "Sigma Enterprises"}, {0xD4, "Ask Kodansha"}, {0xD6, "Naxat Soft"},
    {0xD7, "Copya Systems"}, {0xD9, "Banpresto"}, {0xDA, "Tomy"}, {0xDB, "LJN"}, {0xDD, "NCS"}, {0xDE, "Human"},
    {0xDF, "Altron"}, {0xE0, "Jaleco"}, {0xE1, "Towachiki"}, {0xE2, "Uutaka"}, {0xE3, "Varie"}, {0xE5, "Epoch"},
    {0xE7, "Athena"}, {0xE8, "Asmik"}, {0xE9, "Natsume"}, {0xEA, "King Records"}, {0xEB, "Atlus"},
    {0xEC, "Epic / Sony Records"}, {0xEE, "IGS"}, {0xF0, "A Wave"}, {0xF3, "Extreme Entertainment"},
    {0xFF, "LJN"},
};
// Ties the listing's length to the count of 146 expected by TableHas146Names, so the two tests
// cannot drift apart.
static_assert(std::size(Licensees) == 146);

TEST(LicenseeTest, EveryOldCodeShowsItsListedName) {
  for (int code = 0; code < 256; code++) {
    if (code == 0x33) continue;
    char unknown[16];
    // Every code starts out expecting its unknown form, for example 0x02 gives "unknown [02h]".
    // The 16-byte buffer holds those 13 characters and the terminator.
    std::snprintf(unknown, sizeof unknown, "unknown [%02Xh]", code);
    std::string expected = unknown;
    // A listed code replaces the unknown form with its name. Codes listed twice would keep the
    // last match.
    for (const LicenseeListing& row : Licensees)
      if (row.Code == code) expected = row.Name;
    DecodeWithLicensee(uint8_t(code), 0, 0);
    EXPECT_EQ(Cart.LicenseeName, expected) << "code " << code;
  }
}

// The CRC prints as eight zero-padded hex digits, 0x00ABCDEF giving "00ABCDEF". With the MBC2 type
// the RAM line reads 0 KIB even though the RAM-size argument is nonzero.
TEST(InfoScreenTest, TextLinesInOrder) {
  InstallCart(TestCart(0x8000, 0x06, 0x01, 0x03).Title("MY GAME").Build());
  Cart.RomCrc32 = 0x00ABCDEF;
  EXPECT_EQ(CartridgeInfoText(),
            "TITLE: My Game\n\nCRC32: 00ABCDEF\n\nLICENSEE: Nintendo\n\nCART TYPE: ROM+MBC2+BATT\n\n"
            "BATTERY: Yes\n\nROM SIZE: 64 KIB\n\nRAM SIZE: 0 KIB\n\nPRESS ANY KEY...");

  // An unknown ROM-size code (third argument 0x09) prints 0 KIB, while RAM code 0x04 prints 128
  // KIB. No title was set, so the title falls back to "Unknown game".
  InstallCart(TestCart(0x8000, 0x1B, 0x09, 0x04).Build());
  std::string text = CartridgeInfoText();
  EXPECT_NE(text.find("TITLE: Unknown game\n\n"), std::string::npos);
  EXPECT_NE(text.find("BATTERY: Yes\n\nROM SIZE: 0 KIB\n\nRAM SIZE: 128 KIB\n\n"), std::string::npos);
}

// The key that ends the screen stays in the buffer for the main loop to take.
TEST(InfoScreenTest, WaitsForAKeyWithoutTakingIt) {
  InstallCart(TestCart().Build());
  Headless.AnswerKeyWaits = false;
  Headless.KeyBuffer.push_back('q');
  ShowCartridgeInfo();
  // Because a key is already queued, ShowCartridgeInfo returns without any sleep call and leaves
  // that key in the buffer.
  ASSERT_EQ(Headless.KeyBuffer.size(), 1u);
  EXPECT_EQ(Headless.KeyBuffer.front(), 'q');
  EXPECT_EQ(Headless.SleepCalls, 0u);
}

}  // namespace
