// The end of each frame, the program's side of the LCD timing: one frame in FrameSkip is drawn
// (its lines as they come due) and, at the start of V-blank, presented with the pending notice,
// after a screenshot when one is due and the speed limiter.
#pragma once
#include <cstdint>
#include <string>

constexpr double ScreenshotRepeatSeconds = 1.0;  // a requested screenshot waits this long after the last
constexpr double AutoScreenshotSeconds = 10.0;   // interval of automatic screenshots
constexpr uint32_t PaceSleepMs = 1;              // step of the speed limiter's sleep

// Frame pacing and screenshot state.
struct FrameEndState {
  uint8_t FrameSkip = 1;            // 1..10: one frame in FrameSkip is drawn and presented
  uint8_t SkipCounter = 1;          // frames since the last presented frame; 1 at start
  uint32_t FramesPresented = 0;     // presented frames since the main loop last read it
  uint8_t NoSpeedLimit = 0;         // 1: the speed limiter is off
  uint8_t ScreenshotRequest = 0;    // 1: a screenshot is wanted
  uint8_t AutoScreenshot = 0;       // 1: a screenshot every 10 s
  double LastScreenshotTime = 0;    // host seconds of the last screenshot (or of switching auto on)
  uint8_t Ended = 0;                // 1 from the end of a frame until the main loop takes it (rewind history)
};
extern FrameEndState Frames;

// A line due (Hooks.LineDue): drawn by the mode's three line routines in a frame that is presented.
void DrawLine(uint8_t line);
// Columns due in the published LCD (Hooks.ColumnsDue): drawn in a frame that is presented.
void DrawColumns(uint8_t line, uint32_t from, uint32_t to);

// Screenshot, LCD-off blanking, speed limit and presentation at the start of V-blank; sets
// Frames.Ended.
void EndFrame();

// Sleeps in 1 ms steps until the host clock has caught up with TotalCycles since PaceReference.
void LimitSpeed();

// The screenshot file name for the ROM's bare file name at a local date and time.
std::string ScreenshotFileName(const std::string& romFileName, int year, int month, int day, int hour,
                               int minute, int second);
