#include "cart/mbc.h"

#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"
#include "core/mode.h"

// Indexed by MbcKind; kind 4 is never chosen.
constexpr MbcRoutines DefaultControllers[6] = {
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr, nullptr}, {Mbc1Read, Mbc1Write, KeepRomBank, nullptr, nullptr},
    {Mbc2Read, Mbc2Write, KeepRomBank, nullptr, nullptr},       {Mbc3Read, Mbc3Write, KeepRomBank, nullptr, nullptr},
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr, nullptr}, {Mbc5Read, Mbc5Write, KeepRomBank, nullptr, nullptr},
};

// The same for the published console (--accurate).
constexpr MbcRoutines PublishedControllers[6] = {
    {PublishedNoneRead, PublishedNoneWrite, KeepRomBank, nullptr, ClosePublishedRam},
    {PublishedMbc1Read, PublishedMbc1Write, KeepRomBank, MapPublishedMbc1LowBank, ClosePublishedRam},
    {PublishedMbc2Read, PublishedMbc2Write, KeepRomBank, nullptr, ClosePublishedRam},
    {PublishedMbc3Read, PublishedMbc3Write, KeepRomBank, nullptr, ClosePublishedRam},
    {PublishedNoneRead, PublishedNoneWrite, KeepRomBank, nullptr, ClosePublishedRam},
    {PublishedMbc5Read, PublishedMbc5Write, 1, nullptr, ClosePublishedRam},
};

namespace {

const MbcRoutines* Selected = &DefaultControllers[0];

void MapLowBank() {
  Bus.FixedRomEnd = RomBankSize;
  if (Selected->MapLowBank) Selected->MapLowBank();
}

}  // namespace

void SelectMbcRoutines() {
  int kind = Cart.MbcKind;
  if (kind < 0 || kind > 5) kind = 0;  // refused before the first instruction; never run
  Selected = &Mode.Controllers[kind];
  Bus.MbcRead = Selected->Read;
  Bus.MbcWrite = Selected->Write;
  PreparePublishedMbc();
  PublishedMbc.CartRamOpen = 0;
  Bus.FixedRomEnd = RomBankSize;
}

void ResetMbcLatches() {
  PublishedMbc.CartRamOpen = 0;
  if (Selected->CloseRam) Selected->CloseRam();
  if (Selected->FirstRomBank != KeepRomBank) Machine.RomBank = Selected->FirstRomBank;
  MapLowBank();
}

void MbcStateLoaded() {
  PublishedMbc.CartRamOpen = Cart.CartRamSize > 0 && Machine.ShadowMemory[RamClosedCell] == 0;
  MapLowBank();
}
