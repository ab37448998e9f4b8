// ROMs inside zip archives: the entry that is taken, every ROM check on the inflated image,
// the size limit applied before inflating, and archives that are damaged, empty of ROMs or
// run on past what they declare.
#include <gtest/gtest.h>

#include <filesystem>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/quit.h"
#include "host/headless.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/zip_files.h"

namespace {

const std::string TooSmall = "ERROR: THE FILE IS TOO SMALL TO BE A VALID GAMEBOY ROM!";
const std::string TooBig = "ERROR: THE FILE IS TOO BIG TO BE A VALID GAMEBOY ROM!";
const std::string NotARom = "ERROR: THE FILE IS NOT A VALID GAMEBOY ROM!";
const std::string Damaged = "ERROR: THE ZIP FILE IS DAMAGED OR CANNOT BE READ!";
const std::string WithoutRom = "ERROR: THE ZIP FILE HOLDS NO GAMEBOY ROM!";

// Two cartridges told apart by their title.
std::vector<uint8_t> Rom(const std::string& title, uint32_t size = 0x8000) { return TestCart(size).Title(title).Build(); }

class ZipRomTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEmulatorForTest(); }

  void Refused(const std::vector<uint8_t>& archive, const std::string& message, const std::string& why) {
    SCOPED_TRACE(why);
    ResetEmulatorForTest();
    WriteFileBytes("game.zip", archive);
    EXPECT_FALSE(LoadRom("game.zip"));
    EXPECT_EQ(Emulation.LastStopMessage, message);
    EXPECT_TRUE(Headless.Exited);
    EXPECT_EQ(Headless.ExitCode, 0);
  }

  void Loaded(const std::vector<uint8_t>& archive, const std::vector<uint8_t>& image, const std::string& why,
              const std::string& path = "game.zip") {
    SCOPED_TRACE(why);
    ResetEmulatorForTest();
    WriteFileBytes(path, archive);
    ASSERT_TRUE(LoadRom(path)) << Emulation.LastStopMessage;
    EXPECT_FALSE(Headless.Exited);
    EXPECT_EQ(Cart.RomImage, image);
    EXPECT_EQ(Cart.RomCrc32, ComputeCrc32(image.data(), image.size()));
  }

  ScopedTempDir Dir;
};

TEST_F(ZipRomTest, TheFirstRomEntryInArchiveOrderIsLoaded) {
  const std::vector<uint8_t> first = Rom("FIRST"), second = Rom("SECOND");
  struct Case {
    const char* Why;
    std::vector<ZipEntryBytes> Entries;
  };
  const Case cases[] = {
      {"deflated", {{"game.gb", first}}},
      {"stored", {{"game.gb", first, false}}},
      {"upper-case .GBC after a text file", {{"readme.txt", {'h', 'i'}}, {"Game.GBC", first}, {"other.gb", second}}},
      {".sgb in a directory", {{"roms/", {}}, {"roms/game.sgb", first}}},
      {"resource copies left out", {{"__MACOSX/._game.gb", second}, {"._game.gb", second}, {"game.gb", first}}},
      {"a resource copy in a folder left out", {{"roms/._game.gb", second}, {"roms/game.gb", first}}},
      {"second of two ROMs is not taken", {{"a.gb", first}, {"b.gb", second}}},
  };
  for (const Case& c : cases) Loaded(MakeZip(c.Entries), first, c.Why);
}

// Recognised by its first bytes, not by its name; a file named .zip that is not an archive is
// read as a ROM.
TEST_F(ZipRomTest, RecognisedByItsContent) {
  const std::vector<uint8_t> image = Rom("ZIPPED");
  Loaded(MakeZip({{"game.gb", image}}), image, "an archive named .gb", "archive.gb");
  Loaded(image, image, "a ROM named .zip", "rom.zip");
}

// The zipped and the plain copy are the same game: same image, same CRC-32, same save files.
TEST_F(ZipRomTest, ZippedAndPlainCopiesShareTheirSaves) {
  const std::vector<uint8_t> image = Rom("SHARED");
  WriteImageFile("plain.gb", image);
  ASSERT_TRUE(LoadRom("plain.gb"));
  const std::string plainRam = PerGameFileName(".ram"), plainState = PerGameFileName(".sav");
  Loaded(MakeZip({{"inside.gb", image}}), image, "zipped");
  EXPECT_EQ(PerGameFileName(".ram"), plainRam);
  EXPECT_EQ(PerGameFileName(".sav"), plainState);
  EXPECT_EQ(Cart.RomFileName, "game.zip");
}

TEST_F(ZipRomTest, EveryRomCheckAppliesToTheInflatedImage) {
  std::vector<uint8_t> badLogo = Rom("LOGO");
  badLogo[HeaderLogo + 5] ^= 0x10;
  Refused(MakeZip({{"game.gb", badLogo}}), NotARom, "logo");
  Refused(MakeZip({{"game.gb", std::vector<uint8_t>(RomMinimumSize - 1, 0)}}), TooSmall, "small");
  Loaded(MakeZip({{"game.gb", Rom("LARGEST", RomMaximumSize)}}), Rom("LARGEST", RomMaximumSize), "largest");
  Refused(MakeZip({{"game.gb", std::vector<uint8_t>(RomMaximumSize + 1, 0)}}), TooBig, "one byte too big");
}

TEST_F(ZipRomTest, ArchivesWithoutRom) {
  Refused(MakeZip({{"readme.txt", {'n', 'o'}}, {"game.gb/", {}}, {"save.sav", Rom("NOT")}}), WithoutRom, "no ROM name");
  Refused(MakeZip({}), WithoutRom, "an empty archive");
}

TEST_F(ZipRomTest, DamagedArchives) {
  const std::vector<uint8_t> archive = MakeZip({{"game.gb", Rom("DAMAGE")}});
  std::vector<uint8_t> flipped = archive;
  flipped[FirstEntryDataOffset(archive) + 40] ^= 0x55;
  Refused(flipped, Damaged, "compressed bytes changed");

  std::vector<uint8_t> stored = MakeZip({{"game.gb", Rom("DAMAGE"), false}});
  stored[FirstEntryDataOffset(stored) + 0x4000] ^= 0x01;
  Refused(stored, Damaged, "stored bytes changed: wrong CRC-32");

  Refused(std::vector<uint8_t>(archive.begin(), archive.begin() + std::ptrdiff_t(archive.size() / 2)), Damaged,
          "cut in half");
  Refused({'P', 'K', 3, 4, 0, 0, 0}, Damaged, "the magic alone");

  std::vector<uint8_t> shorter = archive;
  SetFirstEntrySize(shorter, 0x8000 + 1);
  Refused(shorter, Damaged, "inflates to less than it declares");
}

// The declared size is checked before anything is inflated.
TEST_F(ZipRomTest, EntryDeclaringMoreThanTheLargestRom) {
  std::vector<uint8_t> archive = MakeZip({{"game.gb", Rom("BIG")}});
  SetFirstEntrySize(archive, RomMaximumSize + 1);
  Refused(archive, TooBig, "declares 4 MB + 1");
  SetFirstEntrySize(archive, RomMinimumSize - 1);
  Refused(archive, TooSmall, "declares less than 16 KB");
}

// An entry that inflates past its declared size is stopped: as damage when it stays within the
// largest ROM, as too big when it runs past it.
TEST_F(ZipRomTest, EntryInflatingPastWhatItDeclares) {
  std::vector<uint8_t> longer = MakeZip({{"game.gb", Rom("LONGER", 0x10000)}});
  SetFirstEntrySize(longer, 0x8000);
  Refused(longer, Damaged, "64 KB declared as 32 KB");

  std::vector<uint8_t> bomb = MakeZip({{"game.gb", std::vector<uint8_t>(RomMaximumSize * 2, 0)}});
  SetFirstEntrySize(bomb, 0x8000);
  Refused(bomb, TooBig, "8 MB declared as 32 KB");
}

}  // namespace
