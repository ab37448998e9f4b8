#include "core/lcd.h"

#include "core/machine.h"
#include "core/timer.h"

uint8_t FrameSkip = 1;
uint8_t SkipCounter = 1;
uint32_t FramesPresented = 0;
uint8_t NoSpeedLimit = 0;
uint8_t ScreenshotRequest = 0;
uint8_t AutoScreenshot = 0;
double LastScreenshotTime = 0;

void AfterInstruction() {
  Machine.TotalCycles += Machine.StepCycles;
  TickTimer();
  TickLcd();
}

void TickLcd() {}
void EndFrame() {}
std::string ScreenshotFileName(const std::string&, int, int, int, int, int, int) { return ""; }
