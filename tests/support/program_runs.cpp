/*
 * Supports whole-program comparison tests: StartProgram repeats the start-up sequence, PlayKeys
 * feeds scripted keys into the headless host as frames start, Snapshot condenses registers,
 * counters, marks and content hashes into one line per V-blank, and FinishRun then ExpectSameRun
 * capture and compare two runs. The hashes chain through a seed argument, so several regions fold
 * into one value.
 */
#include "tests/support/program_runs.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "cart/battery.h"
#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/console.h"
#include "frontend/frame_end.h"
#include "frontend/mainloop.h"
#include "host/headless.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"

uint64_t Hash(const void* data, size_t size, uint64_t hash) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t i = 0;
  // Whole 8-byte words, copied with memcpy so any alignment works, are mixed in host byte order;
  // 13 bytes give one word step and five byte steps, so results differ from byte-wise FNV-1a but
  // repeat within one build.
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 1099511628211ull;
  }
  for (; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

uint64_t MachineHash() {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&Machine);
  // CartRam is hashed from offset 0xA000 for four 8 KB banks; everything before that point and
  // everything after the CartRam array is hashed too, and only the rest of the array is left out.
  const size_t ramStart = offsetof(MachineState, CartRam) + 0xA000, ramEnd = ramStart + 4 * 0x2000;
  uint64_t hash = Hash(base, ramStart);
  // The inner call runs first, so the order is prefix, the four banks, then the tail, each seeded
  // with the previous result.
  return Hash(base + offsetof(MachineState, CartRam) + CartRamArraySize,
              sizeof(MachineState) - offsetof(MachineState, CartRam) - CartRamArraySize, Hash(base + ramStart, ramEnd - ramStart, hash));
}

std::string Snapshot(bool withScreen) {
  const MachineState& m = Machine;
  const uint8_t* io = m.IoRegs;
  char text[1024];
  // With withScreen false the framebuffer hash is printed as 0, so runs whose host screen is not
  // meant to match can still be compared.
  std::snprintf(text, sizeof text,
                "cycles %llu frame %u line %u cur %u PC %04X SP %04X A %02X F %02X IME %u halt %u IF %02X IE %02X LY %u "
                "STAT %02X DIV %02X cd %u TIMA %02X acc %u P1 %02X SC %02X | poll %llu osd %llu '%s' close %llu fps %llu "
                "last %.6f turbo %llu %llu presented %u skip %u | clock %.6f slept %llu/%u frames %llu locks %u serial %zu | "
                "machine %016llx lcd %016llx input %016llx screen %016llx",
                (unsigned long long)m.TotalCycles, m.FrameCycles, m.LineCycles, m.CurrentLine, m.PC, m.SP, m.A, m.F, m.IME,
                m.Halted, io[RegIF], RegIE(), io[RegLY], io[RegSTAT], io[RegDIV], m.DividerCountdown, io[RegTIMA],
                m.TimerAccumulator, io[RegP1], io[RegSC], (unsigned long long)m.NextInputPoll,
                (unsigned long long)Marks.OsdExpiry, OsdMessage.c_str(), (unsigned long long)Marks.CloseKeyCheckMark,
                (unsigned long long)Marks.FpsClockMark, Marks.LastFpsUpdate, (unsigned long long)Marks.TurboMark[0],
                (unsigned long long)Marks.TurboMark[1], Frames.FramesPresented, Frames.SkipCounter, Headless.ClockSeconds,
                (unsigned long long)Headless.SleptMs, Headless.SleepCalls, (unsigned long long)Headless.FramesStarted,
                Headless.LockCount, Headless.SerialBytes.size(), (unsigned long long)MachineHash(),
                (unsigned long long)Hash(Picture.LcdBuffer, sizeof Picture.LcdBuffer), (unsigned long long)Hash(&Input, sizeof Input),
                (unsigned long long)(withScreen ? Hash(Headless.Framebuffer.data(), Headless.Framebuffer.size()) : 0));
  return text;
}

// Each step needs the one before: the mode comes from the parsed settings, the header is decoded
// only after LoadRom, and battery RAM is loaded before the controller routines are selected and
// the machine is reset. The first failing step returns false and the later ones never run.
bool StartProgram(const std::vector<std::string>& arguments) {
  SetDefaultDisplayColors();
  ParseCommandLine(arguments);
  SelectMode(Settings.Mode);
  if (!OpenHostScreen(Settings.PaletteFileName) || !LoadRom(Cart.RomFileName)) return false;
  DecodeCartridgeHeader();
  if (!CheckCartridgeSupported()) return false;
  // Battery RAM is read only for cartridges that have both a battery and cartridge RAM.
  if (Cart.HasBattery == 1 && Cart.CartRamSize > 0) LoadBatteryRam();
  SelectMbcRoutines();
  ResetMachine();
  return true;
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened leaves the stream failed, so both iterators are at the end and
  // the vector is empty.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void PlayKeys(KeyScript& script) {
  // Events must be sorted by frame: the loop stops at the first one still in the future, and Next
  // keeps its place across calls so each event is applied once. Two events for the same key in one
  // frame leave the later one's state.
  while (script.Next < script.Count && script.Events[script.Next].Frame <= Headless.FramesStarted) {
    Headless.KeysHeld[script.Events[script.Next].Key] = script.Events[script.Next].Held;
    script.Next++;
  }
}

void FinishRun(ProgramRun& run) {
  run.End = Snapshot(true);
  // The machine is copied to the heap so that later runs cannot change what is compared.
  run.Final = std::make_unique<MachineState>(Machine);
  run.Framebuffer = Headless.Framebuffer;
  run.Serial = Headless.SerialBytes;
  run.StopMessage = Emulation.LastStopMessage;
}

void ExpectSameRun(const ProgramRun& expected, const ProgramRun& actual) {
  // A different count stops the test here, before frames are indexed; the first differing frame
  // also stops it, naming its 1-based V-blank.
  ASSERT_EQ(actual.Frames.size(), expected.Frames.size());
  for (size_t frame = 0; frame < expected.Frames.size(); frame++)
    ASSERT_EQ(actual.Frames[frame], expected.Frames[frame]) << "V-blank " << frame + 1;
  EXPECT_EQ(actual.End, expected.End);
  // memcmp compares raw bytes, so any padding in MachineState must also match; both Final pointers
  // must be set.
  EXPECT_EQ(std::memcmp(actual.Final.get(), expected.Final.get(), sizeof(MachineState)), 0) << "the whole machine";
  EXPECT_TRUE(actual.Framebuffer == expected.Framebuffer);
  EXPECT_TRUE(actual.Serial == expected.Serial);
  EXPECT_EQ(actual.StopMessage, expected.StopMessage);
}
