// On-screen messages drawn with the built-in font into LcdBuffer.
#pragma once
#include <cstdint>
#include <string>

constexpr int MessageColumns = 22;     // characters per line
constexpr int MessageMaxLines = 19;    // lines taken per call; the 19th lies below the screen
constexpr int MessageAdvance = 7;      // pixels from one character to the next
constexpr int MessageLineHeight = 8;   // pixels
constexpr int MessageLeftMargin = 3;   // pixels
constexpr uint8_t MessageInk = 3;      // shade of the glyphs
constexpr uint8_t MessageOutline = 0;  // shade around them

// The pending notice, drawn over every presented frame until the main loop expires it.
extern std::string OsdMessage;

// Draws the text (over the picture, or on a blank screen) and presents it.
void ShowMessage(const std::string& text, bool overlay);
// Takes the next line of at most width characters from the front of text, with its break
// character (line feed or space); a word longer than width is cut.
std::string WrapLine(std::string& text, int width);
// Draws the first MessageColumns characters of a line at the message layout's left margin,
// its cells' top row at y0, without presenting it.
void DrawTextRow(const std::string& line, uint32_t y0);
// Draws one line of text in the middle of LcdBuffer, on a band of the outline's shade framed
// in ink, without presenting it (the pause notice).
void DrawCentredNotice(const std::string& text);
// Draws one line of text in the top right corner of LcdBuffer, glyphs outlined as in a
// message, without presenting it (the rewind notice).
void DrawCornerNotice(const std::string& text);
