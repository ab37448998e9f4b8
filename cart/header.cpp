// Decoding the cartridge header (type, ROM and RAM sizes, texts) and refusing the
// cartridges that cannot run.
#include "cart/info.h"
#include "cart/rom.h"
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

constexpr CartTypeRow UnknownCartType = {0x00, "Unknown cartridge type", MbcUnsupported, 0, 0, 0};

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

// 0 for a code not in the table.
template <size_t N>
uint32_t DecodeSize(const SizeCode (&table)[N], uint8_t code) {
  for (const SizeCode& row : table)
    if (row.Code == code) return row.Bytes;
  return 0;
}

}  // namespace

void DecodeCartridgeHeader() {
  const CartTypeRow& type = FindCartType(RomByte(HeaderCartType));
  Cart.MbcKind = type.Kind;
  Cart.HasBattery = type.Battery;
  Cart.HasRumble = type.Rumble;
  Cart.HasRtc = type.Rtc;
  Cart.CartTypeName = type.Name;
  Cart.HeaderRomSize = DecodeSize(RomSizes, RomByte(HeaderRomSizeCode));
  Cart.CartRamSize = int32_t(DecodeSize(RamSizes, RomByte(HeaderRamSizeCode)));
  if (Cart.MbcKind == Mbc2) Cart.CartRamSize = Mbc2RamSize;

  Cart.HeaderTitle = DecodeHeaderTitle();
  Cart.GameTitle = DecodeGameTitle(Cart.RomCrc32, Cart.HeaderTitle);
  Cart.LicenseeName = DecodeLicenseeName();
}

bool CheckCartridgeSupported() {
  if (Cart.HasRumble) {
    FatalStop("THIS ROM USES A RUMBLE MECHANISM. LUMO DOESN'T SUPPORT THAT YET! SORRY.", 0);
    return false;
  }
  if (Cart.HasRtc) {
    FatalStop("THIS ROM USES AN INTERNAL RTC TIMER CLOCK. LUMO DOESN'T SUPPORT SUCH ROMS YET! SORRY.", 0);
    return false;
  }
  switch (Cart.MbcKind) {
    case MbcNone:
    case Mbc1:
    case Mbc2:
    case Mbc3:
    case Mbc5:
      return true;
    default:
      FatalStop("ERROR: THE MEMORY CONTROLLER USED BY THIS ROM IS NOT SUPPORTED (YET) BY LUMO. SORRY.", 0);
      return false;
  }
}
