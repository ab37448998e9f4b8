#include "cart/mbc.h"

#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"
#include "core/mode.h"

namespace {

constexpr uint32_t KeepRomBank = 0xFFFFFFFF;  // FirstRomBank: RomBank stays as ResetMachine sets it

struct MbcRoutines {
  MbcReadRoutine Read;
  MbcWriteRoutine Write;
  uint32_t FirstRomBank;     // RomBank after a reset, or KeepRomBank
  void (*MapLowBank)();      // sets FixedRomEnd from the registers; nullptr: bank 0 stays there
};

// Indexed by MbcKind; kind 4 is never chosen.
constexpr MbcRoutines MbcTable[6] = {
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr}, {Mbc1Read, Mbc1Write, KeepRomBank, nullptr},
    {Mbc2Read, Mbc2Write, KeepRomBank, nullptr},       {Mbc3Read, Mbc3Write, KeepRomBank, nullptr},
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr}, {Mbc5Read, Mbc5Write, KeepRomBank, nullptr},
};

// The same for the published console (--accurate).
constexpr MbcRoutines PublishedMbcTable[6] = {
    {PublishedNoneRead, PublishedNoneWrite, KeepRomBank, nullptr},
    {PublishedMbc1Read, PublishedMbc1Write, KeepRomBank, MapPublishedMbc1LowBank},
    {PublishedMbc2Read, PublishedMbc2Write, KeepRomBank, nullptr},
    {PublishedMbc3Read, PublishedMbc3Write, KeepRomBank, nullptr},
    {PublishedNoneRead, PublishedNoneWrite, KeepRomBank, nullptr},
    {PublishedMbc5Read, PublishedMbc5Write, 1, nullptr},
};

const MbcRoutines* Selected = &MbcTable[0];

void MapLowBank() {
  FixedRomEnd = RomBankSize;
  if (Selected->MapLowBank) Selected->MapLowBank();
}

}  // namespace

void SelectMbcRoutines() {
  int kind = Cart.MbcKind;
  if (kind < 0 || kind > 5) kind = 0;  // refused before the first instruction; never run
  Selected = AccurateMode ? &PublishedMbcTable[kind] : &MbcTable[kind];
  MbcRead = Selected->Read;
  MbcWrite = Selected->Write;
  PreparePublishedMbc();
  CartRamOpen = 0;
  FixedRomEnd = RomBankSize;
}

void ResetMbcLatches() {
  CartRamOpen = 0;
  if (AccurateMode) ClosePublishedRam();
  if (Selected->FirstRomBank != KeepRomBank) Machine.RomBank = Selected->FirstRomBank;
  MapLowBank();
}

void MbcStateLoaded() {
  CartRamOpen = Cart.CartRamSize > 0 && Machine.ShadowMemory[RamClosedCell] == 0;
  MapLowBank();
}
