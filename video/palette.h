// JASC-PAL palette files with 16 colours.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Palette files are read whole up to this size; anything past it is ignored like the text
// after the last colour line.
constexpr uint64_t PaletteFileCap = 1 << 20;

// Replaces both display colour tables from the file. False when it stopped with a message.
bool LoadPalette(const std::string& fileName);

// The value of the decimal number a text starts with after leading spaces (sign, digits,
// fraction, exponent); 0 when it starts with none.
double LeadingNumber(std::string_view text);
// A colour channel: the value rounded to the nearest integer, halves to the even neighbour,
// and its low 8 bits (256 gives 0, -1 gives 255; infinities and NaN give 0).
uint8_t ColorChannel(double value);
