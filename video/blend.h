// Frame blending (--blend): each presented frame mixed with the one presented before it, as
// the console's slow LCD shows games that flicker sprites on alternate frames to make them
// look see-through. Only the presentation changes: LcdBuffer is put back unmixed afterwards,
// and screenshots and the emulated machine never see a mixed picture.
#pragma once
#include <cstdint>

#include "video/render.h"

// LcdBuffer values 4..9 stand for the mid-points of two different shades, in this order:
// 0-1, 0-2, 0-3, 1-2, 1-3, 2-3. They are display colours that a palette file stores but
// that are otherwise never shown.
constexpr uint8_t FirstHalfTone = 4;
constexpr uint8_t HalfToneCount = 6;

struct BlendState {
  uint8_t On = 0;                               // 0 or 1; 1 with --blend
  bool HavePrevious = false;                    // Previous holds a frame
  uint8_t Unmixed[LcdWidth * LcdHeight] = {};   // the picture last mixed, as drawn
  uint8_t Previous[LcdWidth * LcdHeight] = {};  // the picture presented before it, as drawn
};
extern BlendState Blend;

// Sets display colours 4..9 to the mid-points of the shades' colours (both tables, and the
// indexed palette at 4 and 8 bits); after the screen has opened and any palette file was read.
void PrepareBlendColors();
// Mixes LcdBuffer with the frame presented before it, pixel by pixel; keeps the unmixed
// picture aside as the next frame's partner and for RestoreUnmixedFrame.
void MixWithPreviousFrame();
// Puts the unmixed picture back into LcdBuffer (whatever was drawn over the mixed one since).
void RestoreUnmixedFrame();
