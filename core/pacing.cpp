// The end of each frame: screenshots, blanking of a switched-off LCD, the speed limiter and
// the presentation of the frame, one frame in FrameSkip.
#include <cstdio>
#include <string>

#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/speed.h"
#include "host/host.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"
#include "video/screenshot.h"

uint8_t FrameSkip = 1;
uint8_t SkipCounter = 1;
uint32_t FramesPresented = 0;
uint8_t NoSpeedLimit = 0;
uint8_t ScreenshotRequest = 0;
uint8_t AutoScreenshot = 0;
double LastScreenshotTime = 0;

namespace {

// A request made within a second of the last screenshot stays pending until the second is over.
void TakeScreenshotIfDue() {
  const double sinceLast = HostClockSeconds() - LastScreenshotTime;
  const bool requested = ScreenshotRequest == 1 && sinceLast > ScreenshotRepeatSeconds;
  const bool automatic = AutoScreenshot == 1 && sinceLast >= AutoScreenshotSeconds;
  if (!requested && !automatic) return;
  const HostDateTime now = HostLocalDateTime();
  const bool written =
      WriteScreenshot(ScreenshotFileName(RomFileName, now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second));
  ScreenshotRequest = 0;
  LastScreenshotTime = HostClockSeconds();
  OsdMessage = written ? "SCREENSHOT DONE!" : "SCREENSHOT FAILED!";  // a file that is not there is not announced
}

// The fast pace in place of the speed limiter; the frame is shown only when the display is
// ready for another, and only a shown frame counts as presented.
void FastFrameEnd() {
  LimitFastSpeed();
  if (!FastFrameDue()) return;
  if (!OsdMessage.empty())
    ShowMessage(OsdMessage, true);
  else
    PresentFrame();
  FramesPresented++;
}

// A leading zero below 10; other values as they are.
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

// Screenshots, the blanking and the limiter act only on the frames that are presented. Out of
// line, so as not to crowd the code run after every instruction.
[[gnu::noinline]] void EndFrame() {
  if (SkipCounter == FrameSkip) {
    TakeScreenshotIfDue();
    if (!(Machine.IoRegs[RegLCDC] & LcdcDisplayOn)) ClearLcdBuffer();
    if (Speed == SpeedFast) [[unlikely]] {
      FastFrameEnd();
    } else {
      LimitSpeed();
      if (!OsdMessage.empty())
        ShowMessage(OsdMessage, true);  // the main loop expires the message, not the frame
      else
        PresentFrame();
      FramesPresented++;
    }
    SkipCounter = 0;
  }
  SkipCounter++;
}

// The absolute emulated time is compared with the absolute host time, so a late frame is
// made up for by not sleeping afterwards. A clock that goes back restarts the count.
void LimitSpeed() {
  if (NoSpeedLimit) return;
  MachineState& m = Machine;
  while (HostClockSeconds() - m.PaceReference < double(m.TotalCycles) / CyclesPerSecond) {
    HostSleepMs(PaceSleepMs);
    const double now = HostClockSeconds();
    if (now < m.PaceReference) {
      const uint64_t before = m.TotalCycles;
      m.TotalCycles = 0;
      Processor.ClockSetBack(before);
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
