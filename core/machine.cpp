/*
 * Holds the one program-wide machine instance, fills it with its start values during static
 * initialisation, and puts it into the post-start-up state on reset. ResetMachine sets the
 * processor, I/O registers, controller and counters, then calls the mode's AfterReset, then its
 * Restart, then the reset hook, in that order.
 */
#include "core/machine.h"

#include <cstring>

#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/hooks.h"
#include "core/lcd.h"
#include "core/mode.h"

alignas(64) MachineState Machine;  // the hottest state starts a cache line

void InitMachineState() {
  std::memset(&Machine, 0, sizeof Machine);
  Machine.ShadowMemoryWritten = 1;
  Machine.Mbc1Model = 1;
  Machine.DividerCountdown = 0xFF;
}

// Runs InitMachineState during static initialisation, before main; the flag itself is not read
// here.
static const bool MachineInitialised = (InitMachineState(), true);

namespace {

// I/O registers as the start-up program leaves them; all others keep their values.
struct IoResetValue {
  uint8_t Index;
  uint8_t Value;
};
constexpr IoResetValue IoResetValues[] = {
    {RegTIMA, 0x00}, {RegTMA, 0x00}, {RegTAC, 0x00}, {0x10, 0x80}, {0x11, 0xBF}, {0x12, 0xF3},
    {0x14, 0xBF},    {0x16, 0x3F},   {0x17, 0x00},   {0x19, 0xBF}, {0x1A, 0x7F}, {0x1B, 0xFF},
    {0x1C, 0x9F},    {0x1E, 0xBF},   {0x20, 0xFF},   {0x21, 0x00}, {0x22, 0x00}, {0x23, 0xBF},
    {0x24, 0x77},    {0x25, 0xF3},   {0x26, 0xF1},   {RegLCDC, 0x91}, {RegSCY, 0x00}, {RegSCX, 0x00},
    {RegLYC, 0x00},  {RegBGP, 0xFC}, {RegOBP0, 0xFF}, {RegOBP1, 0xFF}, {RegWY, 0x00}, {RegWX, 0x00},
};
static_assert(std::size(IoResetValues) == 30);

}  // namespace

void ResetMachine() {
  MachineState& m = Machine;
  // With the start-up image mapped, execution begins at its first byte; otherwise at 0x0100, just
  // past it.
  m.PC = m.BootImageMapped == 1 ? 0x0000 : 0x0100;
  std::memset(m.VideoRam, 0, sizeof m.VideoRam);
  m.B = 0x00, m.C = 0x13, m.D = 0x00, m.E = 0xD8, m.H = 0x01, m.L = 0x4D, m.SP = 0xFFFE;
  for (const IoResetValue& reg : IoResetValues) m.IoRegs[reg.Index] = reg.Value;
  RegIE() = 0;
  m.F = 0xB0, m.A = 0x01;
  m.IME = 0, m.HaltBug = 0, m.Halted = 0, m.TimerAccumulator = 0, m.DividerCountdown = 0xFF;
  m.TotalCycles = 0, m.NextInputPoll = 0, m.LastJoypadNibble = 0, m.JoypadNibble = 0;
  m.RamBank = 0, m.Mbc1Model = 1, m.Mbc1HighBits = 0;
  // MBC1 starts at ROM bank 1; every other controller starts at 0.
  m.RomBank = Cart.MbcKind == Mbc1 ? 1 : 0;
  std::memset(m.Mmm01Registers, 0, sizeof m.Mmm01Registers);
  // Only the RTC latch is disarmed; its counters and latched copy are left as they were.
  m.Mmm01Mapped = 0, m.Huc1Infrared = 0, m.Rtc.LatchArmed = 0;
  ResetMbcLatches();
  m.LineCycles = 0, m.FrameCycles = 0;
  // Both mode calls come after every counter has been cleared, so they see TotalCycles, LineCycles
  // and FrameCycles at 0.
  Mode.AfterReset();
  Mode.Restart();
  Hooks.MachineReset();  // PaceReference: the host clock now
}
