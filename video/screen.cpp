// Opening and preparing the host screen; the display colours.
#include <cstring>

#include "core/quit.h"
#include "host/host.h"
#include "video/host_pixels.h"
#include "video/palette.h"
#include "video/present.h"

uint8_t ScreenScale = 4;
uint8_t RowStep = 1;
uint8_t ColorDepth = 0;
uint8_t FullScreen = 0;
uint32_t ScreenWidth = 0, ScreenHeight = 0;
uint32_t OffsetX = 0, OffsetY = 0;
uint32_t DisplayColors32[DisplayColorCount];
uint16_t DisplayColors16[DisplayColorCount];
uint8_t ShownBuffer[LcdWidth * LcdHeight];
bool ScreenOpen = false;
void* PresentPixels = nullptr;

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

constexpr uint8_t DefaultColorDepth = 8;
constexpr uint8_t UndrawnColorIndex = 15;
constexpr uint8_t IndexedPaletteEntries[] = {0, 1, 2, 3, BorderColorIndex, UndrawnColorIndex};
constexpr int OpenFailedExitCode = 1;

constexpr uint32_t DefaultColors32[DisplayColorCount] = {
    0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000, 0, 0, 0, 0,
    0,          0,          0,          0,          0, 0, 0xFF000000, 0xFF303030,
};
constexpr uint16_t DefaultColors16[DisplayColorCount] = {
    0xFFFF, 0xAD55, 0x52AA, 0x0000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0000, 0x3186,
};

// Ends the program from before the graphics screen is usable; callers unwind at once.
bool EndWithConsoleLine(const char* line, int exitCode) {
  HostPrintConsole(line);
  HostExit(exitCode);
  QuitRequest = QuitEnded;
  return false;
}

}  // namespace

void SetDefaultDisplayColors() {
  std::memcpy(DisplayColors32, DefaultColors32, sizeof DisplayColors32);
  std::memcpy(DisplayColors16, DefaultColors16, sizeof DisplayColors16);
}

bool ModeSupported(uint32_t width, uint32_t height, uint8_t depth) {
  uint32_t listedWidth = 0, listedHeight = 0;
  for (uint32_t index = 0; HostListMode(depth, index, listedWidth, listedHeight); index++)
    if (listedWidth == width && listedHeight == height) return true;
  return false;
}

bool OpenHostScreen(const std::string& paletteFileName) {
  FullScreen = 1;
  if (ColorDepth == 0) ColorDepth = DefaultColorDepth;
  // A scale outside the table has no mode: it is refused like a mode the adapter lacks.
  if (ScreenScale < 1 || ScreenScale > MaxScreenScale)
    return EndWithConsoleLine("Resolution not supported by your graphic adapter!", 0);
  const ScreenMode& mode = ScreenModes[ScreenScale];
  ScreenWidth = mode.Width, ScreenHeight = mode.Height;
  OffsetX = mode.OffsetX, OffsetY = mode.OffsetY;
  if (!ModeSupported(ScreenWidth, ScreenHeight, ColorDepth))
    return EndWithConsoleLine("Resolution not supported by your graphic adapter!", 0);
  if (!HostOpenScreen(ScreenWidth, ScreenHeight, ColorDepth))
    return EndWithConsoleLine("The graphics mode could not be opened!", OpenFailedExitCode);
  ScreenOpen = true;
  PresentPixels = nullptr;
  HostSetPictureArea(OffsetX, OffsetY, LcdWidth * ScreenScale, LcdHeight * ScreenScale, LcdWidth, LcdHeight);
  HostHideMouse();
  ForceFullRedraw();  // a palette error message is then drawn in full
  if (!paletteFileName.empty() && !LoadPalette(paletteFileName)) return false;
  if (ColorDepth <= 8) {
    for (uint8_t index : IndexedPaletteEntries) {
      const uint32_t color = DisplayColors32[index];
      HostSetPaletteEntry(index, uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color));
    }
    HostFillRect(0, 0, ScreenWidth - 1, ScreenHeight - 1, BorderColorIndex);
  }
  PrepareScreenArea();
  return true;
}

void ForceFullRedraw() { std::memset(ShownBuffer, ShownForceRedraw, sizeof ShownBuffer); }

void PrepareScreenArea() {
  std::memset(LcdBuffer, ShadeNotDrawn, sizeof LcdBuffer);
  std::memset(ShownBuffer, ShadeNotDrawn, sizeof ShownBuffer);
  if (!ScreenOpen) return;
  HostLockFramebuffer();
  void* framebuffer = HostFramebuffer();
  if (framebuffer && ScaledScreenFits()) {
    WithHostPixels(framebuffer, [](auto* pixels, auto colorOf) {
      const auto undrawn = colorOf(UndrawnColorIndex);
      const uint32_t width = LcdWidth * ScreenScale;
      for (uint32_t row = 0; row < LcdHeight * ScreenScale; row++) {
        auto* p = pixels + size_t(OffsetY + row) * ScreenWidth + OffsetX;
        for (uint32_t column = 0; column < width; column++) p[column] = undrawn;
      }
    });
  }
  HostUnlockFramebuffer();
}

void ResetPresentationState() {
  ScreenScale = 4, RowStep = 1, ColorDepth = 0, FullScreen = 0;
  ScreenWidth = ScreenHeight = OffsetX = OffsetY = 0;
  ScreenOpen = false;
  PresentPixels = nullptr;
  std::memset(ShownBuffer, 0, sizeof ShownBuffer);
}
