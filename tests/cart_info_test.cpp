// The cartridge's titles, licensee texts and the information screen.
#include <gtest/gtest.h>

#include "cart/info.h"
#include "cart/rom.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"

namespace {

// Decodes an image whose 16-byte title area holds the given bytes (shorter: zero-filled).
void DecodeWithTitleBytes(const std::string& bytes, uint8_t byteAfterTitle = 0) {
  TestCart cart;
  for (size_t i = 0; i < 16; i++) cart.Rom[HeaderTitleStart + i] = i < bytes.size() ? uint8_t(bytes[i]) : 0;
  cart.Rom[HeaderTitleStart + 16] = byteAfterTitle;
  RomImage = cart.Build();
  RomCrc32 = ComputeCrc32(RomImage.data(), RomImage.size());
  DecodeCartridgeHeader();
}

TEST(TitleTest, HeaderTitleAndDisplayTitle) {
  struct Case {
    std::string Bytes;
    const char* HeaderTitle;
    const char* GameTitle;
  };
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
    DecodeWithTitleBytes(c.Bytes, 'X');  // the byte after the title area is never part of it
    EXPECT_EQ(Cart.HeaderTitle, c.HeaderTitle) << c.Bytes;
    EXPECT_EQ(Cart.GameTitle, c.GameTitle) << c.Bytes;
  }
}

TEST(TitleTest, CrcTableComesFirst) {
  EXPECT_EQ(DecodeGameTitle(0x1D0F279C, ""), "2nd Space");
  EXPECT_EQ(DecodeGameTitle(0xF157AE9E, "TETRIS DX"), "Magical Tower");
  EXPECT_EQ(DecodeGameTitle(0x776D03DC, "ANY"), "A-Force");
  EXPECT_EQ(DecodeGameTitle(0x12345678, ""), "Unknown game");
}

void DecodeWithLicensee(uint8_t oldCode, uint8_t new0, uint8_t new1) {
  TestCart cart;
  cart.Rom[HeaderOldLicensee] = oldCode;
  cart.Rom[HeaderNewLicensee] = new0;
  cart.Rom[HeaderNewLicensee + 1] = new1;
  RomImage = cart.Build();
  DecodeCartridgeHeader();
}

TEST(LicenseeTest, OldAndNewCodes) {
  struct Case {
    uint8_t Old, New0, New1;
    const char* Name;
  };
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

TEST(LicenseeTest, TableHas146Names) {
  int named = 0;
  for (int code = 0; code < 256; code++) {
    if (code == 0x33) continue;
    DecodeWithLicensee(uint8_t(code), 0, 0);
    if (Cart.LicenseeName.rfind("unknown [", 0) != 0) named++;
  }
  EXPECT_EQ(named, 146);
}

TEST(InfoScreenTest, TextLinesInOrder) {
  InstallCart(TestCart(0x8000, 0x06, 0x01, 0x03).Title("MY GAME").Build());
  RomCrc32 = 0x00ABCDEF;
  EXPECT_EQ(CartridgeInfoText(),
            "TITLE: My Game\n\nCRC32: 00ABCDEF\n\nLICENSEE: Nintendo\n\nCART TYPE: ROM+MBC2+BATT\n\n"
            "BATTERY: Yes\n\nROM SIZE: 64 KIB\n\nRAM SIZE: 0 KIB\n\nPRESS ANY KEY...");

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
  ASSERT_EQ(Headless.KeyBuffer.size(), 1u);
  EXPECT_EQ(Headless.KeyBuffer.front(), 'q');
  EXPECT_EQ(Headless.SleepCalls, 0u);
}

}  // namespace
