// On-screen messages drawn with the built-in font into LcdBuffer.
#pragma once
#include <string>

constexpr int MessageColumns = 22;
constexpr int MessageMaxLines = 19;

// The pending notice, drawn over every presented frame until the main loop expires it.
extern std::string OsdMessage;

// Draws the text (over the picture, or on a blank screen) and presents it.
void ShowMessage(const std::string& text, bool overlay);
// Takes the next line of at most width characters from the front of text.
std::string WrapLine(std::string& text, int width);
