#include "video/message.h"

std::string OsdMessage;

// Not written yet: keeps the last text where tests can read it.
std::string LastShownMessage;
void ShowMessage(const std::string& text, bool) { LastShownMessage = text; }
std::string WrapLine(std::string& text, int) {
  std::string line = text;
  text.clear();
  return line;
}
