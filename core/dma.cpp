// OAM DMA at M-cycle grain: at most two transfers matter at once, the one a new write cut
// short (it still copies through the write's M-cycle and the next) and the current one.
#include "core/dma.h"

#include <algorithm>

#include "core/bus.h"
#include "core/bus_cycle.h"
#include "core/clock.h"
#include "core/machine.h"

DmaState Dma = {0};

namespace {

constexpr uint32_t SetupCycles = 2 * CyclesPerAccess;  // the write's M-cycle and the setup
constexpr uint16_t EchoDistance = 0x2000;              // 0xE000-0xFFFF read as 0xC000-0xDFFF
constexpr uint8_t EchoFirstPage = 0xE0;
constexpr uint8_t VideoRamFirstPage = 0x80, VideoRamLastPage = 0x9F;
constexpr uint8_t BusyOamRead = 0xFF;

struct DmaTransfer {
  uint8_t Page;     // source page
  uint64_t Start;   // clock of the FF46 write
  uint32_t Copied;  // bytes already in OAM
  uint32_t Length;  // bytes it copies: 160, fewer when a new write cut it short
};

DmaTransfer Previous = {0, 0, 0, 0};
DmaTransfer Current = {0, 0, 0, 0};

// The clock of the M-cycle that copies byte i.
uint64_t ByteClock(const DmaTransfer& t, uint32_t i) { return t.Start + SetupCycles + uint64_t(i) * CyclesPerAccess; }

// Bytes of a transfer whose M-cycle has ended by the clock.
uint32_t BytesDue(const DmaTransfer& t, uint64_t now) {
  if (now < t.Start + SetupCycles) return 0;
  return uint32_t(std::min<uint64_t>(t.Length, (now - t.Start - SetupCycles) / CyclesPerAccess + 1));
}

uint8_t SourceByte(uint8_t page, uint32_t i) {
  uint16_t address = uint16_t(page << 8 | i);
  if (page >= EchoFirstPage) address = uint16_t(address - EchoDistance);
  return ReadByte(address);  // ROM, VRAM, cartridge RAM or work RAM: no I/O side effects
}

void CopyDue(DmaTransfer& t, uint64_t now) {
  for (const uint32_t due = BytesDue(t, now); t.Copied < due; t.Copied++)
    Machine.Oam[t.Copied] = SourceByte(t.Page, t.Copied);
}

bool ReadsVideoRam(uint8_t page) { return page >= VideoRamFirstPage && page <= VideoRamLastPage; }

// The transfer that moves a byte in the M-cycle ending at the clock, if any.
const DmaTransfer* Moving(uint64_t now) {
  for (const DmaTransfer* t : {&Previous, &Current})
    if (t->Length != 0 && now >= ByteClock(*t, 0) && now <= ByteClock(*t, t->Length - 1)) return t;
  return nullptr;
}

// Whether the processor's address is on the bus the transfer reads: VRAM, or everything below
// OAM but VRAM (cartridge, work RAM and its echo).
bool SharesBus(uint16_t address, uint8_t page) {
  const bool videoRam = address >= 0x8000 && address <= 0x9FFF;
  if (ReadsVideoRam(page)) return videoRam;
  return address < 0xFE00 && !videoRam;
}

bool IsOam(uint16_t address) { return address >= 0xFE00 && address <= 0xFEFF; }

// The next event is the last byte of a transfer not yet wholly copied, so that every byte is
// in OAM before the processor may change its source again.
void Reschedule() {
  uint64_t next = NoEvent;
  for (const DmaTransfer* t : {&Previous, &Current})
    if (t->Copied < t->Length) next = std::min(next, ByteClock(*t, t->Length - 1));
  ScheduleEvent(ClockDma, next);
}

}  // namespace

void CatchUpDma() {
  if (Previous.Copied == Previous.Length && Current.Copied == Current.Length) return;  // nothing under way
  const uint64_t now = Machine.TotalCycles;
  CopyDue(Previous, now);
  CopyDue(Current, now);
  Reschedule();
}

void RestartDma() {
  Previous = Current = DmaTransfer{0, 0, 0, 0};
  Dma.BusyUntil = 0;
  Reschedule();
}

uint64_t OldestDmaCycle() {
  uint64_t oldest = NoEvent;
  for (const DmaTransfer* t : {&Previous, &Current})
    if (t->Copied < t->Length) oldest = std::min(oldest, t->Start);
  return oldest;
}

void SetBackDma(uint64_t cycles) {
  for (DmaTransfer* t : {&Previous, &Current}) t->Start = t->Start > cycles ? t->Start - cycles : 0;
  Dma.BusyUntil = Dma.BusyUntil > cycles ? Dma.BusyUntil - cycles : 0;
}

// The running transfer keeps the bytes due up to the M-cycle after this one.
void WriteDmaCycle(uint8_t page) {
  const uint64_t now = Machine.TotalCycles;
  CatchUpDma();
  Machine.IoRegs[RegDMA] = page;
  Previous = Current;
  Previous.Length = std::max(Previous.Copied, BytesDue(Previous, now + CyclesPerAccess));
  Current = DmaTransfer{page, now, 0, OamSize};
  Dma.BusyUntil = ByteClock(Current, OamSize - 1);
  Reschedule();
}

uint8_t ReadDuringDma(uint16_t address) {
  const DmaTransfer* t = Moving(Machine.TotalCycles);
  if (t == nullptr) return ReadPublishedBus(address);
  if (IsOam(address)) return BusyOamRead;
  if (SharesBus(address, t->Page)) return SourceByte(t->Page, (Machine.TotalCycles - ByteClock(*t, 0)) / CyclesPerAccess);
  return ReadPublishedBus(address);
}

void WriteDuringDma(uint16_t address, uint8_t value) {
  const DmaTransfer* t = Moving(Machine.TotalCycles);
  if (t != nullptr && (IsOam(address) || SharesBus(address, t->Page))) return;
  WritePublishedBus(address, value);
}

void SettleDma() {
  for (DmaTransfer* t : {&Previous, &Current}) CopyDue(*t, ByteClock(*t, OamSize));
  Previous.Length = Current.Length = 0;
  Dma.BusyUntil = 0;
  Reschedule();
}

bool DmaHoldsOam(uint64_t clock) { return Moving(clock) != nullptr; }
