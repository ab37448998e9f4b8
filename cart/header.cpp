// Decoding the cartridge header (type, ROM and RAM sizes, texts) and refusing the
// cartridges that cannot run.
#include "cart/info.h"
#include "cart/rom.h"
#include "core/mode.h"
#include "core/quit.h"

namespace {

constexpr int32_t Mbc2RamSize = 512;  // 512 4-bit cells, whatever the RAM size code says

struct CartTypeRow {
  uint8_t Code;
  const char* Name;
  int8_t Kind;  // MbcKindValue
  uint8_t Battery, Rumble, Rtc;
};

constexpr CartTypeRow CartTypes[] = {
    // code  name                          kind            batt rumble rtc
    {0x00, "ROM ONLY",                  MbcNone,        0, 0, 0},
    {0x01, "ROM+MBC1",                  Mbc1,           0, 0, 0},
    {0x02, "ROM+MBC1+RAM",              Mbc1,           0, 0, 0},
    {0x03, "ROM+MBC1+RAM+BATT",         Mbc1,           1, 0, 0},
    {0x05, "ROM+MBC2",                  Mbc2,           0, 0, 0},
    {0x06, "ROM+MBC2+BATT",             Mbc2,           1, 0, 0},
    {0x08, "ROM+RAM",                   MbcUnsupported, 0, 0, 0},
    {0x09, "ROM+RAM+BATT",              MbcUnsupported, 1, 0, 0},
    {0x0B, "ROM+MMMO1",                 MbcUnsupported, 0, 0, 0},
    {0x0C, "ROM+MMMO1+SRAM",            MbcUnsupported, 0, 0, 0},
    {0x0D, "ROM+MMMO1+SRAM+BATT",       MbcUnsupported, 1, 0, 0},
    {0x0F, "ROM+MBC3+TIMER+BATT",       Mbc3,           1, 0, 1},
    {0x10, "ROM+MBC3+TIMER+RAM+BATT",   Mbc3,           1, 0, 1},
    {0x11, "ROM+MBC3",                  Mbc3,           0, 0, 0},
    {0x12, "ROM+MBC3+RAM",              Mbc3,           0, 0, 0},
    {0x13, "ROM+MBC3+RAM+BATT",         Mbc3,           1, 0, 0},
    {0x19, "ROM+MBC5",                  Mbc5,           0, 0, 0},
    {0x1A, "ROM+MBC5+RAM",              Mbc5,           0, 0, 0},
    {0x1B, "ROM+MBC5+RAM+BATT",         Mbc5,           1, 0, 0},
    {0x1C, "ROM+MBC5+RUMBLE",           Mbc5,           0, 1, 0},
    {0x1D, "ROM+MBC5+RUMBLE+SRAM",      Mbc5,           0, 1, 0},
    {0x1E, "ROM+MBC5+RUMBLE+SRAM+BATT", Mbc5,           1, 1, 0},
    {0x1F, "Pocket Camera",             MbcUnsupported, 0, 0, 0},
    {0xFD, "Bandai TAMA5",              MbcUnsupported, 0, 0, 0},
    {0xFE, "Hudson HuC-3",              MbcUnsupported, 0, 0, 0},
    {0xFF, "Hudson HuC-1",              MbcUnsupported, 0, 0, 0},
};
static_assert(sizeof CartTypes / sizeof CartTypes[0] == 26);

// With --accurate these types run, each with its own controller, and the rows here take the
// place of the rows above. HuC1 cartridges have a battery.
constexpr CartTypeRow PublishedCartTypes[] = {
    // code  name                          kind            batt rumble rtc
    {0x08, "ROM+RAM",                   MbcRomRam,      0, 0, 0},
    {0x09, "ROM+RAM+BATT",              MbcRomRam,      1, 0, 0},
    {0x0B, "ROM+MMM01",                 MbcMmm01,       0, 0, 0},
    {0x0C, "ROM+MMM01+SRAM",            MbcMmm01,       0, 0, 0},
    {0x0D, "ROM+MMM01+SRAM+BATT",       MbcMmm01,       1, 0, 0},
    {0xFF, "Hudson HuC-1+RAM+BATT",     MbcHuc1,        1, 0, 0},
};

constexpr CartTypeRow UnknownCartType = {0x00, "Unknown cartridge type", MbcUnsupported, 0, 0, 0};

constexpr uint32_t MulticartRomSize = 0x100000;  // every known MBC1 multi-game board: 1 MB, 16 banks a game
constexpr uint32_t MulticartSecondGame = 0x40000;  // bank 0x10, where the second game's header lies
constexpr uint32_t Mmm01MenuSize = 0x8000;       // MMM01 starts with the last 32 KB mapped, header included

struct SizeCode {
  uint8_t Code;
  uint32_t Bytes;
};

constexpr SizeCode RomSizes[] = {
    {0x00, 32768},  {0x01, 65536},   {0x02, 131072},  {0x03, 262144},  {0x04, 524288},
    {0x05, 1048576}, {0x06, 2097152}, {0x52, 1179648}, {0x53, 1310720}, {0x54, 1572864},
};

constexpr SizeCode RamSizes[] = {
    {0x00, 0}, {0x01, 2048}, {0x02, 8192}, {0x03, 32768}, {0x04, 131072},
};

const CartTypeRow& FindCartType(uint8_t code) {
  for (const CartTypeRow& row : CartTypes)
    if (row.Code == code) return row;
  return UnknownCartType;
}

const CartTypeRow& FindPublishedCartType(uint8_t code) {
  for (const CartTypeRow& row : PublishedCartTypes)
    if (row.Code == code) return row;
  return FindCartType(code);
}

bool LogoAt(uint32_t header) {
  for (uint32_t i = 0; i < sizeof CartridgeLogo; i++)
    if (RomByte(header + HeaderLogo + i) != CartridgeLogo[i]) return false;
  return true;
}

bool IsMmm01Type(uint8_t code) { return code >= 0x0B && code <= 0x0D; }

// An MMM01 cartridge's header lies in its last 32 KB, which the controller maps first; bank 0
// holds the first game's. 0 when the ROM does not carry one there.
uint32_t PublishedHeaderStart() {
  if (Cart.RomImage.size() <= Mmm01MenuSize) return 0;
  const uint32_t menu = uint32_t(Cart.RomImage.size()) - Mmm01MenuSize;
  return LogoAt(menu) && IsMmm01Type(RomByte(menu + HeaderCartType)) ? menu : 0;
}

// An MBC1 multi-game board cannot be told by its header: each game carries its own, so a
// second logo at bank 0x10 gives it away.
bool IsMbc1Multicart() {
  return Cart.MbcKind == Mbc1 && Cart.HeaderRomSize == MulticartRomSize && LogoAt(MulticartSecondGame);
}

// 0 for a code not in the table.
template <size_t N>
uint32_t DecodeSize(const SizeCode (&table)[N], uint8_t code) {
  for (const SizeCode& row : table)
    if (row.Code == code) return row.Bytes;
  return 0;
}

}  // namespace

namespace {

// The type row's fields and the sizes, from the header at offset header of the ROM.
void DecodeTypeAndSizes(uint32_t header, const CartTypeRow& type) {
  Cart.MbcKind = type.Kind;
  Cart.HasBattery = type.Battery;
  Cart.HasRumble = type.Rumble;
  Cart.HasRtc = type.Rtc;
  Cart.CartTypeName = type.Name;
  Cart.HeaderRomSize = DecodeSize(RomSizes, RomByte(header + HeaderRomSizeCode));
  Cart.CartRamSize = int32_t(DecodeSize(RamSizes, RomByte(header + HeaderRamSizeCode)));
  if (Cart.MbcKind == Mbc2) Cart.CartRamSize = Mbc2RamSize;
}

}  // namespace

uint32_t DecodeDefaultCartType() {
  DecodeTypeAndSizes(0, FindCartType(RomByte(HeaderCartType)));
  Cart.ClockRuns = 0;
  Cart.Mbc1Multicart = 0;
  return 0;
}

uint32_t DecodePublishedCartType() {
  const uint32_t header = PublishedHeaderStart();
  const CartTypeRow& type = FindPublishedCartType(RomByte(header + HeaderCartType));
  DecodeTypeAndSizes(header, type);
  Cart.ClockRuns = type.Rtc;
  Cart.Mbc1Multicart = IsMbc1Multicart();
  if (Cart.Mbc1Multicart) Cart.CartTypeName += " MULTICART";
  return header;
}

void DecodeCartridgeHeader() {
  const uint32_t header = Mode.DecodeCartType();
  Cart.HeaderTitle = DecodeHeaderTitle(header);
  Cart.GameTitle = DecodeGameTitle(Cart.RomCrc32, Cart.HeaderTitle);
  Cart.LicenseeName = DecodeLicenseeName(header);
}

bool CheckCartridgeSupported() {
  if (Cart.HasRumble) {
    FatalStop("THIS ROM USES A RUMBLE MECHANISM. LUMO DOESN'T SUPPORT THAT YET! SORRY.", 0);
    return false;
  }
  if (Cart.HasRtc && !Cart.ClockRuns) {
    FatalStop("THIS ROM USES AN INTERNAL RTC TIMER CLOCK. LUMO DOESN'T SUPPORT SUCH ROMS YET! SORRY.", 0);
    return false;
  }
  switch (Cart.MbcKind) {
    case MbcNone:
    case Mbc1:
    case Mbc2:
    case Mbc3:
    case Mbc5:
    case MbcRomRam:
    case MbcMmm01:
    case MbcHuc1:
      return true;
    default:
      FatalStop("ERROR: THE MEMORY CONTROLLER USED BY THIS ROM IS NOT SUPPORTED (YET) BY LUMO. SORRY.", 0);
      return false;
  }
}
