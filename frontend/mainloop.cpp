#include "frontend/mainloop.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "cart/battery.h"
#include "cart/hiscore.h"
#include "cart/rom.h"
#include "core/cpu.h"
#include "core/cpu_step.h"
#include "core/halt_batch.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/pages.h"
#include "core/quit.h"
#include "core/quiet_stretch.h"
#include "core/savestate.h"
#include "frontend/cmdline.h"
#include "frontend/controllers.h"
#include "frontend/frame_end.h"
#include "frontend/input.h"
#include "frontend/pause_window.h"
#include "frontend/session.h"
#include "frontend/state_file.h"
#include "host/host.h"
#include "rewind/rewind.h"
#include "sound/sound.h"
#include "video/message.h"
#include "video/render.h"

MainLoopMarks Marks;

namespace {

constexpr uint32_t ResetPauseMs = 500;
constexpr uint32_t KeyDrainSleepMs = 1;

// Direction and face buttons in the order the poll serves them.
struct ButtonRoute {
  ButtonSlot Slot;
  Button State;
};
constexpr ButtonRoute PlainButtons[] = {
    {SlotDown, ButtonDown},   {SlotUp, ButtonUp},       {SlotLeft, ButtonLeft},
    {SlotRight, ButtonRight}, {SlotStart, ButtonStart}, {SlotSelect, ButtonSelect},
};

// B and A with their auto-fire bindings; index into TurboMark.
struct TurboRoute {
  ButtonSlot TurboSlot;
  ButtonSlot PlainSlot;
  Button State;
};
constexpr TurboRoute TurboButtons[2] = {{SlotTurboB, SlotB, ButtonB}, {SlotTurboA, SlotA, ButtonA}};

// The release latch of each function binding, in slot order.
constexpr FunctionLatchIndex FunctionLatches[FunctionSlots] = {
    LatchBackground, LatchSprites, LatchSaveState, LatchLoadState,
    LatchAutoScreenshot, LatchScreenshot, LatchReset, LatchQuit,
};

void RequestJoypadInterrupt() { Machine.IoRegs[RegIF] |= IntJoypad; }

// A plain button: pressed at the first poll that sees it held, with one joypad request.
void FollowSlot(ButtonSlot slot, Button button) {
  uint8_t& state = Input.ButtonState[button];
  if (!ButtonSlotHeld(slot)) {
    state = 0;
  } else if (state == 0) {
    state = 1;
    RequestJoypadInterrupt();
  }
}

void ToggleLayer(uint8_t& off, const char* onText, const char* offText) {
  off = off == 1 ? 0 : 1;
  OsdMessage = off ? offText : onText;
}

}  // namespace

// After ResetMachine or LoadState has moved TotalCycles from before to after, the main loop's
// own marks keep their distance to it, so that a reset late in a run does not hold back the
// close key, auto-fire or the expiry of a notice until TotalCycles has caught up again.
void MoveMarks(uint64_t before, uint64_t after) {
  Marks.CyclesSetBack += before - after;
  auto move = [&](uint64_t& mark) {
    int64_t ahead = int64_t(mark - before);
    int64_t moved = int64_t(after) + ahead;
    mark = moved > 0 ? uint64_t(moved) : 0;
  };
  move(Marks.CloseKeyCheckMark);
  move(Marks.TurboMark[0]);
  move(Marks.TurboMark[1]);
  if (Marks.OsdExpiry != 0) {
    move(Marks.OsdExpiry);
    if (Marks.OsdExpiry == 0) Marks.OsdExpiry = 1;  // stays armed: the notice expires at the next turn
  }
}

namespace {

// The action of a released function binding, with its latch cleared at the point the
// action requires.
void RunFunction(int slot) {
  uint8_t& latch = Input.FunctionLatch[FunctionLatches[slot]];
  MachineState& m = Machine;
  switch (slot) {
    case SlotBackground:
      ToggleLayer(Picture.BackgroundOff, "BACKGROUND ON", "BACKGROUND OFF");
      latch = 0;
      break;
    case SlotSprites:
      ToggleLayer(Picture.SpritesOff, "SPRITES ON", "SPRITES OFF");
      latch = 0;
      break;
    case SlotSaveState:
      latch = 0;
      SaveState();
      break;
    case SlotLoadState: {
      latch = 0;
      uint64_t before = m.TotalCycles;
      LoadState();
      MoveMarks(before, m.TotalCycles);
      break;
    }
    case SlotAutoScreenshot:
      latch = 0;
      Frames.AutoScreenshot = uint8_t(1 - Frames.AutoScreenshot);
      if (Frames.AutoScreenshot == 0) {
        OsdMessage = "AUTOSCREENSHOT OFF";
      } else {
        OsdMessage = "AUTOSCREENSHOT ON";
        Frames.LastScreenshotTime = HostClockSeconds();
      }
      break;
    case SlotScreenshot:
      Frames.ScreenshotRequest = 1;
      latch = 0;
      break;
    case SlotReset: {
      SoundHold();
      ShowMessage("RESET...", true);
      HostSleepMs(ResetPauseMs);
      uint64_t before = m.TotalCycles;
      ResetMachine();
      MoveMarks(before, m.TotalCycles);
      latch = 0;
      break;
    }
    case SlotQuit:
      Emulation.QuitRequest = QuitExit;
      latch = 0;
      break;
  }
}

// A frame that ended goes into the rewind history, when one is kept, or the rewind key takes
// the machine back to an earlier one; the marks then move along as after a loaded state, and
// a HALT of the later frame is history. Out of line, as PollInput.
[[gnu::noinline]] void FollowRewind() {
  Frames.Ended = 0;
  if (!RewindRecording()) return;
  const uint64_t before = Machine.TotalCycles;
  if (!RewindFrameEnd()) return;
  RemapPages();  // the banks of the earlier frame
  MoveMarks(before, Machine.TotalCycles);
  HaltWaited = false;
}

// Step 6 of a turn: about once per host second, the frames-per-second line. The host clock is
// read only every FpsClockCycles cycles, not in every turn, so the line comes at most that
// much emulated time (a millisecond at the console's speed, microseconds when running fast)
// after the second. The look is also due at once when TotalCycles went back below the mark
// by more than one interval (a reset, a loaded state, the speed limiter's restart).
// The same look hands a frame that has ended since to the rewind history, so that the turn
// itself carries no trace of rewinding: the state is taken between two steps of a turn, at
// most FpsClockCycles after the frame's end, and put back at the same point, so the turn goes
// on as it did when the state was taken (the steps left are the host's, and a HALT batch is
// only a shortcut through turns that run the same without it).
[[gnu::always_inline]] inline void UpdateFpsLine() {
  if (Marks.FpsClockMark - Machine.TotalCycles - 1 < FpsClockCycles) [[likely]] return;
  if (Frames.Ended) [[unlikely]] FollowRewind();
  Marks.FpsClockMark = Machine.TotalCycles + FpsClockCycles;
  double now = HostClockSeconds();
  if (now - Marks.LastFpsUpdate < 1.0) return;
  Marks.LastFpsUpdate = now;
  if (Settings.ShowFps) HostPrintAt(0, 0, std::to_string(Frames.FramesPresented) + " FPS");
  Frames.FramesPresented = 0;
}

// Step 7: a notice lives OsdLifeCycles from the first turn that finds it.
[[gnu::always_inline]] inline void AgeMessage() {
  if (OsdMessage.empty()) [[likely]] return;
  if (Marks.OsdExpiry == 0) {
    Marks.OsdExpiry = Machine.TotalCycles + OsdLifeCycles;
  } else if (Machine.TotalCycles >= Marks.OsdExpiry) {
    Marks.OsdExpiry = 0;
    OsdMessage.clear();
  }
}

// Step 8: one key from the front of the buffer; Alt+F4 asks to quit, any other is dropped.
[[gnu::always_inline]] inline void CheckCloseKey() {
  if (Machine.TotalCycles <= Marks.CloseKeyCheckMark) [[likely]] return;
  Marks.CloseKeyCheckMark += CloseKeyCheckCycles;
  if (HostTakeKey() == HostExtendedKey(AltF4ScanCode)) Emulation.QuitRequest = QuitCloseKey;
}

// How far TotalCycles may grow from now without reaching a mark whose work begins once
// TotalCycles is above it.
inline uint64_t CyclesUpTo(uint64_t mark, uint64_t now) { return now <= mark ? mark - now : 0; }

// How far TotalCycles may grow from now before a turn in which the main loop has work of its
// own: an input poll, the close-key check, the expiry or arming of a notice, a look at the
// clock for the FPS line.
uint64_t MainLoopQuietCycles() {
  const uint64_t now = Machine.TotalCycles;
  uint64_t cycles = std::min(CyclesUpTo(Machine.NextInputPoll, now), CyclesUpTo(Marks.CloseKeyCheckMark, now));
  if (!OsdMessage.empty()) cycles = std::min(cycles, Marks.OsdExpiry == 0 ? 0 : CyclesUpTo(Marks.OsdExpiry - 1, now));
  const uint64_t toClock = Marks.FpsClockMark - now - 1;  // the look at the clock comes when TotalCycles reaches the mark
  return std::min(cycles, toClock < FpsClockCycles ? toClock : 0);
}

// After a turn whose HALT keeps the processor waiting, the turns that follow and only count
// cycles are run at once (core/halt_batch.h), up to the first turn in which the main loop has
// work of its own, so that every mark is met by a turn of its own. Out of line, as PollInput:
// the turn's own code stays small.
[[gnu::noinline]] void SkipQuietHaltTurns() {
  const uint32_t steps = QuietHaltSteps(MainLoopQuietCycles());
  if (steps != 0) RunQuietHaltSteps(steps);
}

}  // namespace

// Out of line: it runs once in 160,000 cycles, and the turn's own code stays small.
[[gnu::noinline]] void PollInput() {
  if (Mapping.Joystick1Used) HostReadJoystick(0, Mapping.JoyButtons[0], Mapping.JoyAxes[0]);
  if (Mapping.Joystick2Used) HostReadJoystick(1, Mapping.JoyButtons[1], Mapping.JoyAxes[1]);
  ReadControllers();

  for (int slot = 0; slot < FunctionSlots; slot++) {
    uint8_t& latch = Input.FunctionLatch[FunctionLatches[slot]];
    if (IsBindingActive(Mapping.FunctionBindings[slot])) {
      latch = 1;
    } else if (latch == 1) {
      RunFunction(slot);
      if (Emulation.QuitRequest == QuitEnded) return;
    }
  }

  for (const ButtonRoute& route : PlainButtons) FollowSlot(route.Slot, route.State);

  for (int k = 0; k < 2; k++) {
    const TurboRoute& route = TurboButtons[k];
    if (!IsBindingActive(Mapping.ButtonBindings[route.TurboSlot])) {
      FollowSlot(route.PlainSlot, route.State);
      continue;
    }
    uint64_t now = Machine.TotalCycles;
    if (now <= Marks.TurboMark[k]) continue;
    uint8_t& state = Input.ButtonState[route.State];
    if (state == 0) {
      state = 1;
      RequestJoypadInterrupt();
      Marks.TurboMark[k] = now + TurboPressedCycles;
    } else {
      state = 0;
      Marks.TurboMark[k] = now + TurboReleasedCycles;
    }
  }

  FollowComfortKeys();
  FollowDroppedFiles();
}

namespace {

// The part of a turn after the instruction: serial, input poll when due, joypad, interrupt,
// FPS line, notice, close key, quiet HALT turns. False when the loop is to end.
template <void (*Serial)()>
[[gnu::always_inline]] inline bool FinishTurn() {
  MachineState& m = Machine;
  if (Emulation.QuitRequest == QuitEnded) [[unlikely]] return false;  // FatalStop inside the instruction
  Serial();
  if (m.TotalCycles > m.NextInputPoll) [[unlikely]] {
    m.NextInputPoll += InputPollCycles;
    HaltWaited = false;  // a function key may have loaded a state or reset: the HALT is history
    SuspendPages();
    PollInput();
    ResumePages();
    if (Emulation.QuitRequest == QuitEnded) return false;
    if (Emulation.QuitRequest == QuitNone && HostQuitRequested()) Emulation.QuitRequest = QuitCloseKey;
    CheckBatteryRam();
  }
  ComposeJoypad();
  DispatchInterrupt();
  UpdateFpsLine();
  AgeMessage();
  CheckCloseKey();
  if (Emulation.QuitRequest != QuitNone) [[unlikely]] return false;
  if (HaltWaited && HaltBatching) SkipQuietHaltTurns();
  return true;
}

// One turn with a mode's instruction step and serial port expanded in place.
template <void (*Step)(), void (*Serial)()>
[[gnu::always_inline]] inline bool TurnWith() {
  HaltWaited = false;
  Step();
  return FinishTurn<Serial>();
}

// The next event after a full turn: the first instruction whose turn may do more than count.
void BeginStretchAfterTurn() {
  BeginQuietStretch(Machine.TotalCycles + std::min(MachineQuietCycles(), MainLoopQuietCycles()) + 1);
}

// The published serial port is clocked: nothing is left for it between two instructions.
void SerialClocked() {}

}  // namespace

bool TurnDefault() { return TurnWith<StepDefaultInPlace, SerialStub>(); }
bool TurnPublished() { return TurnWith<StepPublishedInPlace, SerialClocked>(); }

// The default mode's loop: reads through the page table (core/pages.h), and a turn in full only
// where something can happen (core/quiet_stretch.h); between those turns the instructions run
// with the cycle count alone. Everything a turn calls in place is expanded into the loop.
[[gnu::flatten]] void LoopDefault() {
  MachineState& m = Machine;
  MapPages();
  HaltWaited = false;
  BeginStretchAfterTurn();
  for (;;) {
    ExecuteWith<BaseOps, OpcodeCycles>();
    const uint64_t end = m.TotalCycles + m.StepCycles;
    if (end < Stretch.EventCycle) [[likely]] {
      m.TotalCycles = end;
      continue;
    }
    EndQuietStretch();
    if (Emulation.QuitRequest != QuitEnded) AfterInstruction();
    if (!FinishTurn<SerialStub>()) break;
    HaltWaited = false;
    BeginStretchAfterTurn();
  }
  UnmapPages();
}

// The published mode's loop: one full turn per instruction, every access at its cycle.
[[gnu::flatten]] void LoopPublished() {
  while (TurnWith<StepPublishedInPlace, SerialClocked>()) {
  }
}

bool RunTurn() { return Mode.Turn(); }

void RunMainLoop() {
  Mode.Loop();
  if (Emulation.QuitRequest == QuitEnded) return;
  RunExitSequence();
}

uint64_t CyclesEmulated() { return Machine.TotalCycles + Marks.CyclesSetBack; }

void RunExitSequence() {
  SaveGameFiles();
  EndProgram();
}

void SaveGameFiles() {
  if (CartKeepsBatteryFile()) SaveBatteryRam();
  if (Settings.HiscoreMemory) SaveHiscores();
}

void EndProgram() {
  while (HostTakeKey() != HostNoKey) HostSleepMs(KeyDrainSleepMs);
  HostExit(0);
}
