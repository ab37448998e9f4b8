// Builds small cartridge images for tests: a valid header (logo, type, sizes, checksums)
// around code emitted byte by byte, and loads them into the machine as LoadRom would.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

constexpr uint16_t TestCodeStart = 0x0150;  // where the entry point at 0x0100 jumps to

struct TestCart {
  std::vector<uint8_t> Rom;
  uint32_t Here = TestCodeStart;  // where the next emitted byte goes

  // size in bytes; type, ROM size code and RAM size code go into the header.
  explicit TestCart(uint32_t size = 0x8000, uint8_t type = 0x00, uint8_t romSizeCode = 0x00,
                    uint8_t ramSizeCode = 0x00);

  TestCart& At(uint32_t address);
  TestCart& Emit(std::initializer_list<uint8_t> bytes);
  TestCart& Title(const std::string& title);  // up to 16 characters at 0x0134

  // A few common instructions.
  TestCart& Nop() { return Emit({0x00}); }
  TestCart& Halt() { return Emit({0x76}); }
  TestCart& Di() { return Emit({0xF3}); }
  TestCart& Ei() { return Emit({0xFB}); }
  TestCart& LdA(uint8_t value) { return Emit({0x3E, value}); }                   // LD A,d8
  TestCart& LdHl(uint16_t value) { return Emit({0x21, Lo(value), Hi(value)}); }  // LD HL,d16
  TestCart& LdSp(uint16_t value) { return Emit({0x31, Lo(value), Hi(value)}); }  // LD SP,d16
  TestCart& LdMemA(uint16_t address) { return Emit({0xEA, Lo(address), Hi(address)}); }  // LD (a16),A
  TestCart& LdAMem(uint16_t address) { return Emit({0xFA, Lo(address), Hi(address)}); }  // LD A,(a16)
  TestCart& StoreByte(uint16_t address, uint8_t value) { return LdA(value).LdMemA(address); }
  TestCart& Jp(uint16_t address) { return Emit({0xC3, Lo(address), Hi(address)}); }
  TestCart& Call(uint16_t address) { return Emit({0xCD, Lo(address), Hi(address)}); }
  TestCart& Ret() { return Emit({0xC9}); }
  TestCart& Reti() { return Emit({0xD9}); }
  TestCart& LoopForever() { return Emit({0x18, 0xFE}); }  // JR -2

  // Finishes the header checksums and returns the image.
  std::vector<uint8_t> Build();

  static uint8_t Lo(uint16_t v) { return uint8_t(v & 0xFF); }
  static uint8_t Hi(uint16_t v) { return uint8_t(v >> 8); }
};

// Fixes the header and global checksums of an image in place.
void FixChecksums(std::vector<uint8_t>& image);

// Puts every program-wide state back to its start values: machine, host, quit request,
// notices, bindings and settings that tests change; the sound unit stops listening.
void ResetEmulatorForTest();

// Puts every command-line setting at its default, installs the default bindings, centres the
// joysticks and puts the main loop's marks at their start values.
void ResetSettingsForTest();

// Installs an image as LoadRom would (RomImage, CRC-32, header, controller routines), then
// resets the machine so that it starts at 0x0100.
void InstallCart(const std::vector<uint8_t>& image);

// Writes an image to a file.
void WriteImageFile(const std::string& path, const std::vector<uint8_t>& image);

// Runs CpuStep n times, or until a quit request.
void RunSteps(uint32_t count);
// Runs whole main-loop turns without the input poll (CpuStep, serial, joypad, dispatch).
void RunTurns(uint32_t count);
// Both leave the published mode's clocked components at the clock (Mode.CatchUp).
// Runs turns until PC equals address; false if maxTurns passed first.
bool RunUntilPc(uint16_t address, uint32_t maxTurns = 1000000);

// A fresh, empty directory for a test's files; the process works inside it while the
// returned guard value lives (see ScopedTempDir).
struct ScopedTempDir {
  std::string Path;
  std::string Previous;
  ScopedTempDir();
  ~ScopedTempDir();
};
