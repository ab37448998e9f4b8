#include "video/present.h"

uint8_t ScreenScale = 4;
uint8_t RowStep = 1;
uint8_t ColorDepth = 0;
uint8_t FullScreen = 0;
uint32_t ScreenWidth = 0, ScreenHeight = 0;
uint32_t OffsetX = 0, OffsetY = 0;
uint32_t DisplayColors32[16];
uint16_t DisplayColors16[16];
uint8_t ShownBuffer[LcdWidth * LcdHeight];
const ScreenMode ScreenModes[8] = {};

void SetDefaultDisplayColors() {}
bool OpenHostScreen(const std::string&) { return true; }
bool ModeSupported(uint32_t, uint32_t, uint8_t) { return true; }
void ForceFullRedraw() {}
void PrepareScreenArea() {}
void PresentFrame() {}
