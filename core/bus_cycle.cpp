// The I/O page of the published bus: each register with its component caught up to the clock.
#include "core/bus_cycle.h"

#include "core/serial.h"
#include "core/timer.h"

namespace {

constexpr uint8_t LcdFirstRegister = RegLCDC, LcdLastRegister = RegWX;

// Every index from LCDC through WX counts as an LCD register; only the read path singles out
// RegDMA.
bool IsLcdRegister(uint8_t index) { return index >= LcdFirstRegister && index <= LcdLastRegister; }

}  // namespace

uint8_t ReadIoCycle(uint16_t address) {
  const uint8_t index = uint8_t(address - 0xFF00);
  // Timer, serial and IF reads only catch their components up, then fall through to the stored
  // byte ORed with the published mask; the other indices may return early from the default branch.
  switch (index) {
    case RegDIV:
    case RegTIMA:
    case RegTMA:
    case RegTAC:
      CatchUpTimer();
      break;
    case RegSB:
    case RegSC:
      CatchUpSerial();
      break;
    case RegIF:
      CatchUpAll();
      break;
    default:
      if (address == Nr52Address) return ReadNr52Published();
      // RegDMA is excluded here, so its read returns the stored byte below instead of going to the
      // LCD routine.
      if (IsLcdRegister(index) && index != RegDMA) return ReadLcdRegisterCycle(address);
      // Indices at or past IoRegsSize have no slot in IoRegs, so they read ShadowMemory by full
      // address.
      if (index >= IoRegsSize) return Machine.ShadowMemory[address] | PublishedIoReadMask[index];
  }
  return Machine.IoRegs[index] | PublishedIoReadMask[index];
}

void WriteIoCycle(uint16_t address, uint8_t value) {
  const uint8_t index = uint8_t(address - 0xFF00);
  switch (index) {
    case RegDIV: return WriteDivCycle();
    case RegTIMA: return WriteTimaCycle(value);
    case RegTMA: return WriteTmaCycle(value);
    case RegTAC: return WriteTacCycle(value);
    case RegSB:
      CatchUpSerial();
      // The catch-up comes first so the serial port's lagging cycles run with the old SB before
      // the new value lands.
      Machine.IoRegs[RegSB] = value;
      return;
    case RegSC: return WriteSerialControlCycle(value);
    case RegIF:
      CatchUpAll();
      Machine.IoRegs[RegIF] = value;
      return;
    default:
      if (IsLcdRegister(index)) return WriteLcdRegisterCycle(address, value);
      Bus.MbcWrite(address, value);  // P1, the sound unit, 0xFF50, the unmapped rest
  }
}
