// The end of each frame: screenshots, blanking of a switched-off LCD, the speed limiter and
// the presentation of the frame, one frame in FrameSkip.
#include "frontend/frame_end.h"

#include <cstdio>
#include <string>

#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "frontend/speed.h"
#include "host/host.h"
#include "video/blend.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"
#include "video/screenshot.h"

FrameEndState Frames;

namespace {

// A request made within a second of the last screenshot stays pending until the second is over.
void TakeScreenshotIfDue() {
  const double sinceLast = HostClockSeconds() - Frames.LastScreenshotTime;
  const bool requested = Frames.ScreenshotRequest == 1 && sinceLast > ScreenshotRepeatSeconds;
  const bool automatic = Frames.AutoScreenshot == 1 && sinceLast >= AutoScreenshotSeconds;
  if (!requested && !automatic) return;
  const HostDateTime now = HostLocalDateTime();
  const bool written =
      TakeScreenshot(ScreenshotFileName(Cart.RomFileName, now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second));
  Frames.ScreenshotRequest = 0;
  Frames.LastScreenshotTime = HostClockSeconds();
  OsdMessage = written ? "SCREENSHOT DONE!" : "SCREENSHOT FAILED!";  // a file that is not there is not announced
}

// The finished frame with the pending notice over it (the main loop expires the notice, not
// the frame); with --blend, mixed with the frame shown before it.
void PresentFinishedFrame() {
  if (Blend.On) [[unlikely]] MixWithPreviousFrame();
  if (!OsdMessage.empty())
    ShowMessage(OsdMessage, true);
  else
    PresentFrame();
  if (Blend.On) [[unlikely]] RestoreUnmixedFrame();
  Frames.FramesPresented++;
}

// The fast pace in place of the speed limiter; the frame is shown only when the display is
// ready for another, and only a shown frame counts as presented.
void FastFrameEnd() {
  LimitFastSpeed();
  if (!FastFrameDue()) return;
  PresentFinishedFrame();
}

// A leading zero below 10; other values as they are.
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

void DrawLine(uint8_t line) {
  if (Frames.SkipCounter != Frames.FrameSkip) return;
  RenderBackgroundLine(line);
  RenderWindowLine(line);
  RenderSpriteLine(line);
}

void DrawColumns(uint8_t line, uint32_t from, uint32_t to) {
  if (Frames.SkipCounter == Frames.FrameSkip) DrawLineColumns(line, from, to);
}

// Screenshots, the blanking and the limiter act only on the frames that are presented. Out of
// line, so as not to crowd the code run after every instruction.
[[gnu::noinline]] void EndFrame() {
  Frames.Ended = 1;
  if (Frames.SkipCounter == Frames.FrameSkip) {
    TakeScreenshotIfDue();
    if (!(Machine.IoRegs[RegLCDC] & LcdcDisplayOn)) ClearLcdBuffer();
    if (Pace.Speed == SpeedFast) [[unlikely]] {
      FastFrameEnd();
    } else {
      LimitSpeed();
      PresentFinishedFrame();
    }
    Frames.SkipCounter = 0;
  }
  Frames.SkipCounter++;
}

// The absolute emulated time is compared with the absolute host time, so a late frame is
// made up for by not sleeping afterwards. A clock that goes back restarts the count.
void LimitSpeed() {
  if (Frames.NoSpeedLimit) return;
  MachineState& m = Machine;
  while (HostClockSeconds() - m.PaceReference < double(m.TotalCycles) / CyclesPerSecond) {
    HostSleepMs(PaceSleepMs);
    const double now = HostClockSeconds();
    if (now < m.PaceReference) {
      const uint64_t before = m.TotalCycles;
      m.TotalCycles = 0;
      Mode.ClockSetBack(before);
      m.PaceReference = now - double(m.TotalCycles) / CyclesPerSecond;
    }
  }
}

std::string ScreenshotFileName(const std::string& romFileName, int year, int month, int day, int hour,
                               int minute, int second) {
  const size_t lastDot = romFileName.rfind('.');
  const std::string base = lastDot == std::string::npos ? "" : romFileName.substr(0, lastDot);
  return base + "_" + std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + "_" + TwoDigits(hour) +
         TwoDigits(minute) + TwoDigits(second) + ".pcx";
}
