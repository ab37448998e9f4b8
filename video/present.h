// The host screen: its mode, the display colours, and the presentation of LcdBuffer.
#pragma once
#include <cstdint>
#include <string>

#include "video/render.h"

// Settings from the command line.
extern uint8_t ScreenScale;  // 1..7
extern uint8_t RowStep;      // 1, or 2 for fast scaling
extern uint8_t ColorDepth;   // 4, 8, 16 or 32 bits per host pixel; 0 until chosen
extern uint8_t FullScreen;   // always 1 once the screen is open

// Geometry of the open mode.
extern uint32_t ScreenWidth, ScreenHeight;  // pixels; ScreenWidth is also the row length
extern uint32_t OffsetX, OffsetY;           // top-left corner of the emulated screen

// Host colours by LcdBuffer value: 0..3 shades, 14 border (4/8-bit modes), 15 undrawn area.
extern uint32_t DisplayColors32[16];  // 0xAARRGGBB
extern uint16_t DisplayColors16[16];  // 5-6-5
constexpr uint8_t BorderColorIndex = 14;

// What the host screen shows now, laid out as LcdBuffer; 0xFF forces a redraw.
extern uint8_t ShownBuffer[LcdWidth * LcdHeight];

struct ScreenMode {
  uint32_t Width, Height, OffsetX, OffsetY;
};
// The host mode for each scale 1..7 (index 0 unused).
extern const ScreenMode ScreenModes[8];

void SetDefaultDisplayColors();
// Opens the host screen for the settings, loads the palette file if named, prepares the
// screen area. False when it ended the program.
bool OpenHostScreen(const std::string& paletteFileName);
bool ModeSupported(uint32_t width, uint32_t height, uint8_t depth);
void ForceFullRedraw();
void PrepareScreenArea();
// Redraws the changed lines and columns of LcdBuffer on the host screen, scaled.
void PresentFrame();
