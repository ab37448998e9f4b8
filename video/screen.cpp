// Opening and preparing the host screen; the display colours.
#include <cstring>

#include "core/quit.h"
#include "host/host.h"
#include "video/host_pixels.h"
#include "video/palette.h"
#include "video/present.h"

// Holds the screen state shared by the video code, opens the host screen in the mode that the
// scale table gives, and readies the picture area. OpenHostScreen expects ColorDepth and
// ScreenScale to be set first. It copies the size and offsets from ScreenModes, checks that the
// host lists that mode, opens it, loads an optional palette, and at indexed depths sets the
// palette entries and fills the border. PrepareScreenArea then marks LcdBuffer and ShownBuffer
// undrawn and paints the scaled picture in the undrawn colour. A bad scale or mode prints a
// console line, exits and sets QuitEnded.
HostScreenState Screen;

// The vertical offsets of scales 1..5 lie one row above exact centring.
const ScreenMode ScreenModes[MaxScreenScale + 1] = {
    {0, 0, 0, 0},            // unused
    {320, 200, 80, 27},      // 1
    {512, 384, 96, 47},      // 2
    {640, 480, 80, 23},      // 3
    {800, 600, 80, 11},      // 4
    {1024, 768, 112, 23},    // 5
    {1280, 1024, 160, 80},   // 6
    {1280, 1024, 80, 8},     // 7
};

namespace {

// Used when ColorDepth is still 0.
constexpr uint8_t DefaultColorDepth = 8;
constexpr uint8_t UndrawnColorIndex = 15;
// At depth 8 or less, only these indexes are sent to the host palette: the four shades, the border
// and the undrawn colour.
constexpr uint8_t IndexedPaletteEntries[] = {0, 1, 2, 3, BorderColorIndex, UndrawnColorIndex};
constexpr int OpenFailedExitCode = 1;

// Red, green and blue sit in bits 16..23, 8..15 and 0..7, as OpenHostScreen and the screenshots
// read them.
constexpr uint32_t DefaultColors32[DisplayColorCount] = {
    0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000, 0, 0, 0, 0,
    0,          0,          0,          0,          0, 0, 0xFF000000, 0xFF303030,
};
constexpr uint16_t DefaultColors16[DisplayColorCount] = {
    0xFFFF, 0xAD55, 0x52AA, 0x0000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0000, 0x3186,
};

// Ends the program from before the graphics screen is usable; callers unwind at once.
bool EndWithConsoleLine(const char* line, int exitCode) {
  // Returns false so callers can write return EndWithConsoleLine(...). QuitRequest only matters if
  // HostExit returns.
  HostPrintConsole(line);
  HostExit(exitCode);
  Emulation.QuitRequest = QuitEnded;
  return false;
}

}  // namespace

// Overwrites any colours loaded from a palette file before this call.
void SetDefaultDisplayColors() {
  std::memcpy(Screen.DisplayColors32, DefaultColors32, sizeof Screen.DisplayColors32);
  std::memcpy(Screen.DisplayColors16, DefaultColors16, sizeof Screen.DisplayColors16);
}

bool ModeSupported(uint32_t width, uint32_t height, uint8_t depth) {
  uint32_t listedWidth = 0, listedHeight = 0;
  // Asks the host for its modes at this depth by index until HostListMode returns false, and needs
  // an exact width and height match.
  for (uint32_t index = 0; HostListMode(depth, index, listedWidth, listedHeight); index++)
    if (listedWidth == width && listedHeight == height) return true;
  return false;
}

bool OpenHostScreen(const std::string& paletteFileName) {
  Screen.FullScreen = 1;
  if (Screen.ColorDepth == 0) Screen.ColorDepth = DefaultColorDepth;
  // A scale outside the table has no mode: it is refused like a mode the adapter lacks.
  if (Screen.ScreenScale < 1 || Screen.ScreenScale > MaxScreenScale)
    return EndWithConsoleLine("Resolution not supported by your graphic adapter!", 0);
  // Scale 2 gives a 320 x 288 picture at 96,47 in 512 x 384, leaving 96 columns on the right and
  // 49 rows below, one more than above.
  const ScreenMode& mode = ScreenModes[Screen.ScreenScale];
  Screen.ScreenWidth = mode.Width, Screen.ScreenHeight = mode.Height;
  Screen.OffsetX = mode.OffsetX, Screen.OffsetY = mode.OffsetY;
  if (!ModeSupported(Screen.ScreenWidth, Screen.ScreenHeight, Screen.ColorDepth))
    return EndWithConsoleLine("Resolution not supported by your graphic adapter!", 0);
  if (!HostOpenScreen(Screen.ScreenWidth, Screen.ScreenHeight, Screen.ColorDepth))
    return EndWithConsoleLine("The graphics mode could not be opened!", OpenFailedExitCode);
  // Set before PrepareScreenArea, which only resets the buffers while the screen is closed.
  Screen.ScreenOpen = true;
  Screen.PresentPixels = nullptr;
  HostSetPictureArea(Screen.OffsetX, Screen.OffsetY, LcdWidth * Screen.ScreenScale, LcdHeight * Screen.ScreenScale, LcdWidth, LcdHeight);
  HostHideMouse();
  ForceFullRedraw();  // a palette error message is then drawn in full
  // A palette failure returns false with the screen already open; the full redraw above lets its
  // message be drawn whole.
  if (!paletteFileName.empty() && !LoadPalette(paletteFileName)) return false;
  if (Screen.ColorDepth <= 8) {
    for (uint8_t index : IndexedPaletteEntries) {
      const uint32_t color = Screen.DisplayColors32[index];
      HostSetPaletteEntry(index, uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color));
    }
    // Paints the whole screen, from 0,0 to the last column and row, in the border index.
    HostFillRect(0, 0, Screen.ScreenWidth - 1, Screen.ScreenHeight - 1, BorderColorIndex);
  }
  PrepareScreenArea();
  return true;
}

// Makes every shown pixel differ from LcdBuffer, so the next present redraws all of them.
void ForceFullRedraw() { std::memset(Screen.ShownBuffer, ShownForceRedraw, sizeof Screen.ShownBuffer); }

void PrepareScreenArea() {
  std::memset(Picture.LcdBuffer, ShadeNotDrawn, sizeof Picture.LcdBuffer);
  std::memset(Screen.ShownBuffer, ShadeNotDrawn, sizeof Screen.ShownBuffer);
  if (!Screen.ScreenOpen) return;
  HostLockFramebuffer();
  void* framebuffer = HostFramebuffer();
  if (framebuffer && ScaledScreenFits()) {
    // The lambda is generic, so one loop serves whatever pixel type and colour lookup
    // WithHostPixels passes.
    WithHostPixels(framebuffer, [](auto* pixels, auto colorOf) {
      const auto undrawn = colorOf(UndrawnColorIndex);
      const uint32_t width = LcdWidth * Screen.ScreenScale;
      for (uint32_t row = 0; row < LcdHeight * Screen.ScreenScale; row++) {
        // Framebuffer rows are ScreenWidth pixels apart.
        auto* p = pixels + size_t(Screen.OffsetY + row) * Screen.ScreenWidth + Screen.OffsetX;
        for (uint32_t column = 0; column < width; column++) p[column] = undrawn;
      }
    });
  }
  // Unlocks even when nothing was drawn, pairing with the lock above.
  HostUnlockFramebuffer();
}

// Also clears ScreenOpen, so PrepareScreenArea stops touching the framebuffer.
void ResetPresentationState() { Screen = HostScreenState{}; }
