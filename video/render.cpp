#include "video/render.h"

uint8_t LcdBuffer[LcdWidth * LcdHeight];
uint8_t BackgroundOff = 0;
uint8_t SpritesOff = 0;

void RenderBackgroundLine(uint8_t) {}
void RenderWindowLine(uint8_t) {}
void RenderSpriteLine(uint8_t) {}
void ClearLcdBuffer() {}
