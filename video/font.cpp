/*
 * Holds the glyph rows that the message and notice routines draw from.
 */
#include "video/font.h"

const uint8_t MessageFont[FontGlyphs][8] = {};
