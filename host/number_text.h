// Reading texts: a decimal number from the start of a text, as the C library does in the C
// locale, for option values and palette files; and the lines of a text file.
#pragma once
#include <string_view>

// The decimal number at the very start of the text: an optional sign, digits with an optional
// fraction (at least one digit), an optional exponent; the characters after it are ignored.
// 0 when the text does not start with one, and for a value too large or too small for a
// double. Hexadecimal, infinity and NaN forms are not numbers here.
double DecimalPrefix(std::string_view text);

// The text after its leading spaces, or after all leading white space (space, tab, line
// feed, vertical tab, form feed, carriage return) as the C library skips it.
std::string_view SkipSpaces(std::string_view text);
std::string_view SkipWhiteSpace(std::string_view text);

// Calls line(text) for each line of the text in turn, split at line feeds (the last one need
// not end with one), until it returns false.
template <typename Line>
void ForEachLine(std::string_view text, Line line) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!line(text.substr(start, end - start))) return;
    start = end + 1;
  }
}
