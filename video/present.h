// The host screen: its mode, the display colours, and the presentation of LcdBuffer.
#pragma once
#include <cstdint>
#include <string>

#include "video/render.h"

constexpr uint32_t DisplayColorCount = 16;
constexpr uint8_t BorderColorIndex = 14;
constexpr uint8_t ShownForceRedraw = 0xFF;

struct HostScreenState {
  // Settings from the command line.
  uint8_t ScreenScale = 4;  // 1..7, host pixels per emulated pixel in each direction
  uint8_t RowStep = 1;      // 1, or 2 for fast scaling (every other host row of a scaled pixel)
  uint8_t ColorDepth = 0;   // 4, 8, 16 or 32 bits per host pixel; 0 until chosen
  uint8_t FullScreen = 0;   // 0 or 1; always 1 once the screen is open
  // Geometry of the open mode.
  uint32_t ScreenWidth = 0, ScreenHeight = 0;  // pixels; ScreenWidth is also the row length
  uint32_t OffsetX = 0, OffsetY = 0;           // pixels, top-left corner of the emulated screen
  // Host colours by LcdBuffer value: 0..3 shades, 14 border (4/8-bit modes), 15 undrawn area.
  uint32_t DisplayColors32[DisplayColorCount] = {};  // 0xAARRGGBB
  uint16_t DisplayColors16[DisplayColorCount] = {};  // 5-6-5: red bits 15..11, green 10..5, blue 4..0
  // What the host screen shows now, laid out as LcdBuffer; ShownForceRedraw forces a redraw.
  uint8_t ShownBuffer[LcdWidth * LcdHeight] = {};
  bool ScreenOpen = false;         // a host screen mode has been opened
  void* PresentPixels = nullptr;   // framebuffer address, fetched by the first PresentFrame after opening; null before
};
extern HostScreenState Screen;

struct ScreenMode {
  uint32_t Width, Height, OffsetX, OffsetY;
};
constexpr uint8_t MaxScreenScale = 7;
// The host mode for each scale 1..7 (index 0 unused).
extern const ScreenMode ScreenModes[MaxScreenScale + 1];

// Puts the default colours into both tables.
void SetDefaultDisplayColors();
// Opens the host screen for the settings, loads the palette file if named, prepares the
// screen area. False when it ended the program.
bool OpenHostScreen(const std::string& paletteFileName);
// Whether the host lists a full-screen mode of exactly this size at this depth.
bool ModeSupported(uint32_t width, uint32_t height, uint8_t depth);
// Marks every pixel for redrawing at the next presentation.
void ForceFullRedraw();
// Fills the emulated screen area with colour 15; LcdBuffer and ShownBuffer become 15.
void PrepareScreenArea();
// Redraws the changed lines and columns of LcdBuffer on the host screen, scaled.
void PresentFrame();
// Forgets the open screen and puts the settings and colours back to their start values (tests,
// tools): Screen = HostScreenState{}.
void ResetPresentationState();
