// The read pages: the default mode's main loop reads memory through a table of 256 pages of 256
// bytes, each pointing straight at the bytes it shows (ROM bank 0 or the start-up image, the
// switchable ROM bank, video RAM, work RAM and its mirror), or empty: its reads take the chain
// of regions (ReadByte's slow side), as every read does outside that loop. A page is mapped
// only where every byte of it reads as the chain would read it, without a side effect.
#pragma once
#include <cstdint>

constexpr uint32_t PageCount = 256;
constexpr uint32_t PageShift = 8;  // the page of an address is its high byte

struct ReadPageTable {
  // The pages of the address space, and one past its end that is never mapped, where the
  // fetch looks for any PC past 0xFFFF; nullptr: through the chain of regions.
  const uint8_t* Page[PageCount + 1];
  bool InUse;      // the loop has mapped them
  bool Suspended;  // emptied for an input poll, to be mapped again after it
};
extern ReadPageTable ReadPages;

// Maps every page for the machine as it stands, when the loop starts.
void MapPages();
// Maps the ROM pages again, after a write to the controller's registers or to 0xFF50.
void MapRomPages();
// MapPages while the pages are in use: after the rewind key has put an earlier frame back.
inline void RemapPages() {
  if (ReadPages.InUse) MapPages();
}
// Around an input poll, which may reset the machine, load a state or open another game: the
// pages are emptied while it runs (every read through the chain, no pointer into a cartridge
// that goes away) and mapped afresh after it, for the machine as it then stands.
void SuspendPages();
void ResumePages();
// MapRomPages from the bus, while the pages are in use.
inline void RomPagesChanged() {
  if (ReadPages.InUse) MapRomPages();
}
// Empties every page: all reads through the chain.
void UnmapPages();
