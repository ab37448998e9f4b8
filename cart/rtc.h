// The real-time clock of MBC3 cartridges with a timer (--accurate): five counters driven by
// their own 32,768 Hz crystal, a latched copy that the game reads, and the 48-byte form in
// which battery files and save states keep it. The counters follow the host's clock
// (HostClockSeconds): on the desktop the real time, so that a pause or a slow machine does not
// hold the clock back and fast-forward does not rush it; in the headless runner the emulated
// time, so that runs repeat. They are brought up to date only when the game can see them:
// at a latch, a register write, and when the clock is saved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/machine.h"

constexpr uint32_t RtcTicksPerSecond = 32768;   // the crystal
constexpr uint32_t RtcDaysPerCycle = 512;       // the day counter's 9 bits
constexpr uint32_t RtcFileSize = 48;            // registers, latched registers (4 bytes each), 64-bit UNIX time
constexpr uint32_t RtcOldFileSize = 44;         // the same with a 32-bit UNIX time, still read

// The bits each register keeps; the others read as 0.
constexpr uint8_t RtcKeptBits[RtcRegisterCount] = {0x3F, 0x3F, 0x1F, 0xFF, RtcDayCarry | RtcHalt | RtcDayBit8};


// The counters are up to date at the host clock's now: for a new cartridge, a loaded file or state.
void StartRtcAtNow();
// Brings the counters up to the host clock's now, unless halted (the time halted is dropped).
void CatchUpRtc();
// Counts whole seconds on, with the carries and roll-overs of the counters; ignores the halt.
void AdvanceRtc(uint64_t seconds);

// What the game reads for a register: the latched copy.
uint8_t ReadRtcRegister(RtcRegister reg);
// A write to a counter (its kept bits); a write to the seconds also restarts the second.
void WriteRtcRegister(RtcRegister reg, uint8_t value);
// A write to 0x6000-0x7FFF: 0x00 and then 0x01 copy the counters into the latch.
void WriteRtcLatch(uint8_t value);

// The clock as the battery file's trailer holds it, brought up to now and stamped with the
// host's UNIX time.
std::vector<uint8_t> EncodeRtc();
// Sets the clock from a trailer of any length. 48 or 44 bytes give the registers (their kept
// bits), then count on by the seconds since the stamp, unless halted or the stamp is unknown
// (0 or less) or in the future; any other length (no trailer, a damaged one) starts the clock
// at zero. The latch is disarmed and the second starts afresh.
void DecodeRtc(const uint8_t* bytes, size_t size);
