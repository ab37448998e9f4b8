/*
 * Chooses the routines of the cartridge's memory controller and wires them into the bus.
 * SelectMbcRoutines takes the row for Cart.MbcKind from Mode.Controllers, or one of two extra rows
 * when Cart.Mbc1Multicart or Cart.ClockRuns is set, and copies its read, write and banked-offset
 * routines into Bus. ResetMbcLatches and MbcStateLoaded then use the chosen row through Selected
 * to close cartridge RAM, set the first ROM bank and map the low bank, so SelectMbcRoutines has to
 * run first for them to act on the right controller.
 */
#include "cart/mbc.h"

#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "cart/rtc.h"
#include "core/bus.h"
#include "core/mode.h"

// Indexed by MbcKind; kind 4 is never chosen, nor are kinds 6 and up in the default mode.
constexpr MbcRoutines DefaultControllers[MbcKindCount] = {
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr, nullptr, MbcNoneBankedOffset},
    {Mbc1Read, Mbc1Write, KeepRomBank, nullptr, nullptr, Mbc1BankedOffset},
    {Mbc2Read, Mbc2Write, KeepRomBank, nullptr, nullptr, Mbc2BankedOffset},
    {Mbc3Read, Mbc3Write, KeepRomBank, nullptr, nullptr, Mbc2BankedOffset},
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr, nullptr, MbcNoneBankedOffset},
    {Mbc5Read, Mbc5Write, KeepRomBank, nullptr, nullptr, Mbc5BankedOffset},
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr, nullptr, nullptr},
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr, nullptr, nullptr},
    {MbcNoneRead, MbcNoneWrite, KeepRomBank, nullptr, nullptr, nullptr},
};

// The same for the published console (--accurate); its banked reads always go through Read.
constexpr MbcRoutines PublishedControllers[MbcKindCount] = {
    {PublishedNoneRead, PublishedNoneWrite, KeepRomBank, nullptr, ClosePublishedRam, nullptr},
    {PublishedMbc1Read, PublishedMbc1Write, KeepRomBank, MapPublishedMbc1LowBank, ClosePublishedRam, nullptr},
    {PublishedMbc2Read, PublishedMbc2Write, KeepRomBank, nullptr, ClosePublishedRam, nullptr},
    {PublishedMbc3Read, PublishedMbc3Write, KeepRomBank, nullptr, ClosePublishedRam, nullptr},
    {PublishedNoneRead, PublishedNoneWrite, KeepRomBank, nullptr, ClosePublishedRam, nullptr},
    {PublishedMbc5Read, PublishedMbc5Write, 1, nullptr, ClosePublishedRam, nullptr},
    {RomRamRead, RomRamWrite, KeepRomBank, nullptr, nullptr, nullptr},
    {Mmm01Read, Mmm01Write, KeepRomBank, MapMmm01LowBank, ClosePublishedRam, nullptr},
    {Huc1Read, Huc1Write, 1, nullptr, nullptr, nullptr},
};

namespace {

// Published wirings that the type byte alone does not tell (Cart.Mbc1Multicart, Cart.ClockRuns;
// both 0 in the default mode).
constexpr MbcRoutines PublishedMbc1Multicart = {Mbc1MulticartRead, Mbc1MulticartWrite, KeepRomBank,
                                                MapMbc1MulticartLowBank, ClosePublishedRam, nullptr};
constexpr MbcRoutines PublishedMbc3Clock = {Mbc3ClockRead, Mbc3ClockWrite, KeepRomBank, nullptr, ClosePublishedRam,
                                            nullptr};

// Until the first selection this is the first default row, which has neither a low-bank nor a
// RAM-closing routine.
const MbcRoutines* Selected = &DefaultControllers[0];

// Puts the fixed ROM back to one bank before the controller's own low-bank mapping, which may
// change it; without such a mapping it stays one bank.
void MapLowBank() {
  Bus.FixedRomEnd = RomBankSize;
  if (Selected->MapLowBank) Selected->MapLowBank();
}

}  // namespace

void SelectMbcRoutines() {
  int kind = Cart.MbcKind;
  if (kind < 0 || kind >= MbcKindCount) kind = 0;  // refused before the first instruction; never run
  // A multicart wins over a running clock; an MBC3 with a running clock gets the clock row
  // whatever kind 3's row holds.
  Selected = Cart.Mbc1Multicart ? &PublishedMbc1Multicart : Cart.ClockRuns ? &PublishedMbc3Clock : &Mode.Controllers[kind];
  Bus.MbcRead = Selected->Read;
  Bus.MbcWrite = Selected->Write;
  Bus.BankedRomOffset = Selected->BankedRomOffset;
  PreparePublishedMbc();
  // Cartridge RAM starts closed, and the clock starts counting from now.
  PublishedMbc.CartRamOpen = 0;
  Bus.FixedRomEnd = RomBankSize;
  StartRtcAtNow();
}

void ResetMbcLatches() {
  PublishedMbc.CartRamOpen = 0;
  if (Selected->CloseRam) Selected->CloseRam();
  // Rows holding KeepRomBank leave the ROM bank register as it was; the rows holding 1 set it back
  // to bank 1.
  if (Selected->FirstRomBank != KeepRomBank) Machine.RomBank = Selected->FirstRomBank;
  MapLowBank();
}

void MbcStateLoaded() {
  // The open flag is rebuilt from the loaded shadow cell: open only with RAM or a running clock
  // and a zero cell, and the low bank is mapped again from the loaded registers.
  PublishedMbc.CartRamOpen = (Cart.CartRamSize > 0 || Cart.ClockRuns) && Machine.ShadowMemory[RamClosedCell] == 0;
  MapLowBank();
}
