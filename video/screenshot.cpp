#include "video/screenshot.h"

void WriteScreenshot(const std::string&) {}
