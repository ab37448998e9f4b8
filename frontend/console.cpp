/*
 * Connects the console core to this program. InstallConsoleHooks fills Hooks with the renderer,
 * frame end, sound unit, host and notice routines. SelectMode copies one of the two constant
 * ModeRecords into Mode, sets the cartridge routines and the divider-driven sound sequencer from
 * it, and then runs that record's Restart. The reset hook also rebases the speed pace, while a
 * loaded state only restarts the sound.
 */
#include "frontend/console.h"

#include <string>

#include "cart/mbc.h"
#include "core/bus.h"
#include "core/clock.h"
#include "core/cpu.h"
#include "core/halt_batch.h"
#include "core/hooks.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/timer.h"
#include "frontend/frame_end.h"
#include "frontend/mainloop.h"
#include "host/host.h"
#include "sound/sound.h"
#include "video/message.h"
#include "video/render.h"

namespace {

// The sound unit hands over the frame's samples before the frame is paced and shown.
void EndOfFrame() {
  HostFrameStarted();
  SoundEndFrame();
  EndFrame();
}

// A notice only sets OsdMessage. The main loop arms and expires it, and the frame end draws it
// over the frame.
void ShowNotice(const std::string& text) { OsdMessage = text; }

void MachineWasReset() {
  // LimitSpeed compares TotalCycles with host time since PaceReference, so setting it to now
  // starts the pacing afresh from the reset.
  Machine.PaceReference = HostClockSeconds();
  SoundRestart();
}


// Keys typed before the message are discarded; the key that ends the wait is left in the buffer.
void ShowUntilKey(const std::string& message) {
  SoundHold();
  ShowMessage(message, false);
  // Taking keys until HostNoKey empties the buffer. The wait that follows only checks
  // HostKeyAvailable, so it ends on a key or a quit request, at most one StopKeyWaitMs sleep
  // later.
  while (HostTakeKey() != HostNoKey) {
  }
  while (!HostKeyAvailable() && !HostQuitRequested()) HostSleepMs(StopKeyWaitMs);
}

// The two records, to be compared field by field.
constexpr ModeRecord DefaultRecord = {
    .Step = CpuStepDefault,
    .Turn = TurnDefault,
    .Loop = LoopDefault,
    .TakeInterrupt = TakeInterruptDefault,
    .Serial = SerialStub,
    .QuietHaltSteps = QuietHaltStepsDefault,
    .RunQuietHaltSteps = RunQuietHaltStepsDefault,
    .IoReadMask = DefaultIoReadMask,
    .ReadNr52 = ReadNr52Default,
    .WriteDiv = WriteDivDefault,
    .WriteTac = WriteTacDefault,
    .DecodeCartType = DecodeDefaultCartType,
    .Controllers = DefaultControllers,
    .CatchUp = NoModeWork,
    .Settle = NoModeWork,
    .Restart = RestartDefault,
    .AfterReset = NoModeWork,
    .ClockSetBack = NoCyclesHeld,
    .FollowChannels = false,
    .SequencerOnDivider = false,
};

// The published serial port, timer, OAM DMA and LCD are clocked components (core/clock.h).
constexpr ModeRecord PublishedRecord = {
    .Step = CpuStepPublished,
    .Turn = TurnPublished,
    .Loop = LoopPublished,
    .TakeInterrupt = TakeInterruptAtFetch,
    .Serial = NoModeWork,
    .QuietHaltSteps = QuietHaltStepsPublished,
    .RunQuietHaltSteps = RunQuietHaltStepsPublished,
    .IoReadMask = PublishedIoReadMask,
    .ReadNr52 = ReadNr52Published,
    .WriteDiv = WriteDivCycle,
    .WriteTac = WriteTacCycle,
    .DecodeCartType = DecodePublishedCartType,
    .Controllers = PublishedControllers,
    .CatchUp = CatchUpAll,
    .Settle = SettlePublished,
    .Restart = RestartPublished,
    .AfterReset = AfterResetPublished,
    .ClockSetBack = ClockSetBack,
    .FollowChannels = true,
    .SequencerOnDivider = true,
};

}  // namespace

// Mode starts as the default record, so the core has routines to call even before SelectMode runs.
ModeRecord Mode = DefaultRecord;

void SelectMode(MachineMode mode) {
  // Any value other than Published gives the default record, copied whole into Mode.
  Mode = mode == MachineMode::Published ? PublishedRecord : DefaultRecord;
  SelectMbcRoutines();
  SoundFollowDivider(Mode.SequencerOnDivider);
  // Restart runs last, after the cartridge routines and the sound sequencer already follow the new
  // record.
  Mode.Restart();
}

void InstallConsoleHooks() {
  // Hooks is replaced whole. StateLoaded restarts only the sound, while MachineReset also rebases
  // the pace.
  Hooks = ConsoleHooks{
      .LineDue = DrawLine,
      .ColumnsDue = DrawColumns,
      .FrameEnded = EndOfFrame,
      .PictureCleared = ClearLcdBuffer,
      .SoundWritten = SoundWrite,
      .SoundChannels = SoundChannelsActive,
      .DividerFell = SoundDividerStep,
      .SerialSent = HostSerialSent,
      .Notice = ShowNotice,
      .MachineReset = MachineWasReset,
      .StateLoaded = SoundRestart,
      .ShowEnd = ShowUntilKey,
      .Exit = HostExit,
  };
}
