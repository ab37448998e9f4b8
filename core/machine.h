// The emulated console: every register, memory area, I/O register, counter and
// controller register, in one program-wide instance, plus the reset routine.
#pragma once
#include <cstdint>

// Clock and memory sizes of the console.
constexpr uint32_t CyclesPerSecond = 4194304;     // one cycle is one period of the CPU clock
constexpr uint32_t VideoRamSize = 0x2000;         // 0x8000-0x9FFF
constexpr uint32_t CartRamArraySize = 0x20A001;   // indices 0xA000..0x20A000: 256 banks of 8 KB, bank 0 at 0xA000
constexpr uint32_t WorkRamSize = 0x2000;          // 0xC000-0xDFFF, mirrored at 0xE000-0xFDFF
constexpr uint32_t OamSize = 160;                 // 0xFE00-0xFE9F
constexpr uint32_t IoRegsSize = 76;               // 0xFF00-0xFF4B
constexpr uint32_t HighRamSize = 128;             // 0xFF80-0xFFFF, IE last
constexpr uint32_t ShadowMemorySize = 0x10000;    // indexed by the full console address
constexpr uint32_t StartupImageSize = 256;        // 0x0000-0x00FF while mapped
constexpr uint32_t HiscoreGuardEntries = 32;
constexpr uint32_t AddressSpaceEnd = 0xFFFF;      // a PC above it is caught at the next fetch

// Flag bits of F.
constexpr uint8_t FlagZ = 0x80;
constexpr uint8_t FlagN = 0x40;
constexpr uint8_t FlagH = 0x20;
constexpr uint8_t FlagC = 0x10;

// I/O register indices into IoRegs (console address 0xFF00 + index).
enum IoReg : uint8_t {
  RegP1 = 0x00, RegSB = 0x01, RegSC = 0x02, RegDIV = 0x04, RegTIMA = 0x05, RegTMA = 0x06,
  RegTAC = 0x07, RegIF = 0x0F, RegLCDC = 0x40, RegSTAT = 0x41, RegSCY = 0x42, RegSCX = 0x43,
  RegLY = 0x44, RegLYC = 0x45, RegDMA = 0x46, RegBGP = 0x47, RegOBP0 = 0x48, RegOBP1 = 0x49,
  RegWY = 0x4A, RegWX = 0x4B,
};

// The sound unit's registers and wave RAM: stored in IoRegs, and heard by the sound unit
// (Hooks.SoundWritten).
constexpr uint16_t SoundFirstAddress = 0xFF10;  // NR10
constexpr uint16_t SoundLastAddress = 0xFF3F;   // last byte of wave RAM

// Interrupt request bits of IF and IE, in priority order.
constexpr uint8_t IntVBlank = 0x01;
constexpr uint8_t IntLcdStat = 0x02;
constexpr uint8_t IntTimer = 0x04;
constexpr uint8_t IntSerial = 0x08;
constexpr uint8_t IntJoypad = 0x10;
constexpr uint8_t InterruptBitsMask = 0x1F;

constexpr uint8_t SerialStart = 0x80;  // SC: a transfer is wanted

constexpr uint8_t HaltStopped = 2;     // Halted: the published STOP waits for a button
// Halted: the published HALT waits with IME 0 (it ends without a dispatch). A value of its own,
// which the default mode never makes, so that a default state reads back exactly as it was saved.
constexpr uint8_t HaltNoDispatch = 3;

// The real-time clock of MBC3 cartridges with a timer (--accurate): its five registers.
enum RtcRegister : uint8_t { RtcSeconds, RtcMinutes, RtcHours, RtcDayLow, RtcDayHigh, RtcRegisterCount };
constexpr uint8_t RtcHalt = 0x40;      // RtcDayHigh: the clock stands still
constexpr uint8_t RtcDayCarry = 0x80;  // RtcDayHigh: the day counter went past 511
constexpr uint8_t RtcDayBit8 = 0x01;   // RtcDayHigh: bit 8 of the day counter

struct RtcState {
  uint8_t Running[RtcRegisterCount];  // the counters: S and M 0..63, H 0..31, DL, DH bits 7, 6 and 0
  uint8_t Latched[RtcRegisterCount];  // the copy the game reads, taken by the latch
  uint8_t LatchArmed;                 // 0 or 1: the last write to 0x6000-0x7FFF was 0x00
  uint16_t SubSecond;                 // 0..32767, ticks of the 32,768 Hz crystal towards the next second
};

// The registers of MMM01, as written: 7 bits each, for 0x0000, 0x2000, 0x4000, 0x6000.
constexpr uint32_t Mmm01RegisterCount = 4;

struct MachineState {
  // Processor
  uint8_t A, F, B, C, D, E, H, L;  // registers; F holds Z N H C in bits 7..4, bits 3..0 travel with POP/PUSH AF
  uint32_t PC;                     // 0..0xFFFF normally; above 0xFFFF is caught at the next fetch
  uint32_t SP;                     // 0..0xFFFF
  uint8_t IME;                     // 0 or 1, interrupt master enable
  uint8_t Halted;                  // 0 or 1, HALT waiting for an interrupt (PC on it); HaltNoDispatch, HaltStopped
                                   // waiting for a button (PC after it)
  uint8_t HaltBug;                 // 0 or 1, HALT executed with IME 0: the next fetch reads its byte twice
  uint8_t StepCycles;              // 4..32, cost of the instruction just executed
  uint64_t TotalCycles;            // cycles since the reset; the speed limiter may set it back to 0

  // Memory areas (RomImage lives with the cartridge code)
  uint8_t VideoRam[VideoRamSize];
  uint8_t CartRam[CartRamArraySize];    // console address a of RAM bank n is index n * 0x2000 + a
  uint8_t WorkRam[WorkRamSize];
  uint8_t Oam[OamSize];
  uint8_t IoRegs[IoRegsSize];           // byte i is console address 0xFF00 + i
  uint8_t HighRam[HighRamSize];         // byte 127 is IE
  uint8_t ShadowMemory[ShadowMemorySize];  // every address no other area claims
  uint8_t ShadowMemoryWritten;          // 0 or 1: set by every write into ShadowMemory (the bus, a
                                        // controller's RAM enable, a loaded state, the start values), so
                                        // that the rewind history compares its 64 KB only when they may
                                        // have changed; not saved

  // Timer and LCD counters
  uint32_t TimerAccumulator;   // cycles gathered towards the next TIMA increment
  uint8_t DividerCountdown;    // cycles left until the next DIV increment
  uint32_t FrameCycles;        // 0..70223, position within the frame
  uint32_t LineCycles;         // 0..455, position within the line
  uint8_t CurrentLine;         // 0..153, FrameCycles / 456 while the LCD is on
  uint8_t LastLy;              // last line number copied into LY
  uint8_t LastRenderedLine;    // last line number handed to the renderer

  // Cartridge controller
  uint32_t RomBank;            // selected ROM bank
  uint8_t RamBank;             // selected RAM bank (MBC3, MBC5)
  uint8_t Mbc1Model;           // 1 or 2
  uint8_t Mbc1HighBits;        // 0..3, last value written to MBC1's 0x4000-0x5FFF
  // Controllers that run only with --accurate; all 0 otherwise.
  RtcState Rtc;                // MBC3's clock; kept by the battery, so a reset leaves it alone
  uint8_t Mmm01Registers[Mmm01RegisterCount];  // 0..0x7F each
  uint8_t Mmm01Mapped;         // 0 or 1; 0: the last 32 KB of the ROM at 0x0000-0x7FFF, registers all writable
  uint8_t Huc1Infrared;        // 0 or 1; 1: 0xA000-0xBFFF is HuC1's infrared port

  // Other
  uint8_t BootImageMapped;                         // 1: StartupImage overlays 0x0000-0x00FF
  uint32_t HiscoreGuardTable[HiscoreGuardEntries]; // entry k (1..32) is index k-1; 0 = empty
  double PaceReference;                            // host seconds that correspond to TotalCycles = 0
  uint8_t JoypadNibble;                            // nibble composed into P1 this turn
  uint8_t LastJoypadNibble;                        // copy of the last composed nibble (saved in states only)
  uint64_t NextInputPoll;                          // TotalCycles mark of the next input poll
};

extern MachineState Machine;

// The start-up program, mapped at 0x0000-0x00FF while BootImageMapped is 1.
extern const uint8_t StartupImage[StartupImageSize];

// Puts every field to its value at program start: all zero, Mbc1Model 1, DividerCountdown 0xFF.
void InitMachineState();

// Puts the machine into the state right after the start-up program (or before it, when mapped).
void ResetMachine();

// Every store into ShadowMemory goes through here, so that ShadowMemoryWritten tells of it.
inline void StoreShadowByte(uint16_t address, uint8_t value) {
  Machine.ShadowMemory[address] = value;
  Machine.ShadowMemoryWritten = 1;
}

// IE lives in the last byte of high RAM.
inline uint8_t& RegIE() { return Machine.HighRam[HighRamSize - 1]; }
inline uint8_t& Io(IoReg reg) { return Machine.IoRegs[reg]; }
