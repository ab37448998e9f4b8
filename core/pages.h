// The read pages: the main loop reads memory through a table of 256 pages of 256 bytes, each
// pointing straight at the bytes it shows (ROM bank 0 or the start-up image, the switchable
// ROM bank, video RAM, work RAM and its mirror), or empty: its reads take the chain of regions
// (ReadByte's slow side), as every read does outside the loop. A page is mapped only where
// every byte of it reads as the chain would read it, without a side effect.
#pragma once
#include <cstdint>

constexpr uint32_t PageCount = 256;
constexpr uint32_t PageShift = 8;  // the page of an address is its high byte

// The pages of the address space, and one past its end that is never mapped, where the fetch
// looks for any PC past 0xFFFF; nullptr: through the chain of regions.
extern const uint8_t* ReadPages[PageCount + 1];
extern bool PagesInUse;  // the main loop has mapped them

// Maps every page for the machine as it stands; the main loop does it when it starts and after
// every input poll (a reset, a loaded state...).
void MapPages();
// Maps the ROM pages again, after a write to the controller's registers or to 0xFF50.
void MapRomPages();
// MapPages while the pages are in use (after an input poll).
inline void RemapPages() {
  if (PagesInUse) MapPages();
}
// MapRomPages from the bus, while the pages are in use.
inline void RomPagesChanged() {
  if (PagesInUse) MapRomPages();
}
// Empties every page: all reads through the chain.
void UnmapPages();
