#include "core/pages.h"

#include <algorithm>

#include "cart/rom.h"
#include "core/bus.h"
#include "core/machine.h"
#include "core/mode.h"

const uint8_t* ReadPages[PageCount + 1] = {};
bool PagesInUse = false;

namespace {

constexpr uint32_t PageSize = 1u << PageShift;
constexpr uint32_t BankedRomPage = 0x40, VideoRamPage = 0x80, WorkRamPage = 0xC0, MirrorPage = 0xE0,
                   MirrorEndPage = 0xFE;  // 0xFE00 on: OAM and the unmapped range

void MapArea(uint32_t firstPage, uint32_t pages, const uint8_t* bytes) {
  for (uint32_t i = 0; i < pages; i++) ReadPages[firstPage + i] = bytes ? bytes + i * PageSize : nullptr;
}

}  // namespace

// Bank 0 while no controller maps another bank there, the start-up image over its first page;
// the switchable bank where the controller shows a whole bank of the file there.
void MapRomPages() {
  const MachineState& m = Machine;
  const bool lowBank = FixedRomEnd == RomBankSize && RomImage.size() >= RomBankSize;
  MapArea(0, BankedRomPage, lowBank ? RomImage.data() : nullptr);
  if (m.BootImageMapped == 1) ReadPages[0] = StartupImage;
  const int64_t offset = MbcBankedRomOffset ? MbcBankedRomOffset() : -1;
  MapArea(BankedRomPage, BankedRomPage, offset >= 0 ? RomImage.data() + offset : nullptr);
}

void MapPages() {
  PagesInUse = true;
  MapRomPages();
  MapArea(VideoRamPage, WorkRamPage - VideoRamPage - 0x20, AccurateMode ? nullptr : Machine.VideoRam);
  MapArea(WorkRamPage - 0x20, 0x20, nullptr);  // cartridge RAM, through the controller
  MapArea(WorkRamPage, MirrorPage - WorkRamPage, Machine.WorkRam);
  MapArea(MirrorPage, MirrorEndPage - MirrorPage, Machine.WorkRam);
  MapArea(MirrorEndPage, PageCount - MirrorEndPage, nullptr);
}

void UnmapPages() {
  PagesInUse = false;
  std::fill(std::begin(ReadPages), std::end(ReadPages), nullptr);
}
