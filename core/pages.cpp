#include "core/pages.h"

#include <algorithm>

#include "cart/rom.h"
#include "core/bus.h"
#include "core/machine.h"

ReadPageTable ReadPages = {};

namespace {

constexpr uint32_t PageSize = 1u << PageShift;
constexpr uint32_t BankedRomPage = 0x40, VideoRamPage = 0x80, CartRamPage = 0xA0, WorkRamPage = 0xC0,
                   MirrorPage = 0xE0, MirrorEndPage = 0xFE;  // 0xFE00 on: OAM, the unmapped range, I/O, high RAM

void MapArea(uint32_t firstPage, uint32_t endPage, const uint8_t* bytes) {
  for (uint32_t page = firstPage; page < endPage; page++)
    ReadPages.Page[page] = bytes ? bytes + (page - firstPage) * PageSize : nullptr;
}

}  // namespace

// Bank 0 while no controller maps another bank there, the start-up image over its first page;
// the switchable bank where the controller shows a whole bank of the file there.
void MapRomPages() {
  const std::vector<uint8_t>& rom = Cart.RomImage;
  const bool lowBank = Bus.FixedRomEnd == RomBankSize && rom.size() >= RomBankSize;
  MapArea(0, BankedRomPage, lowBank ? rom.data() : nullptr);
  if (Machine.BootImageMapped == 1) ReadPages.Page[0] = StartupImage;
  const int64_t offset = Bus.BankedRomOffset ? Bus.BankedRomOffset() : -1;
  MapArea(BankedRomPage, VideoRamPage, offset >= 0 ? rom.data() + offset : nullptr);
}

void MapPages() {
  ReadPages.InUse = true;
  MapRomPages();
  MapArea(VideoRamPage, CartRamPage, Machine.VideoRam);
  MapArea(CartRamPage, WorkRamPage, nullptr);  // cartridge RAM, through the controller
  MapArea(WorkRamPage, MirrorPage, Machine.WorkRam);
  MapArea(MirrorPage, MirrorEndPage, Machine.WorkRam);
  MapArea(MirrorEndPage, PageCount + 1, nullptr);
}

void UnmapPages() { ReadPages = {}; }

void SuspendPages() {
  if (!ReadPages.InUse) return;
  UnmapPages();
  ReadPages.Suspended = true;
}

void ResumePages() {
  if (ReadPages.Suspended) MapPages();
  ReadPages.Suspended = false;
}
