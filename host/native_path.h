// The path conversion shared by the host's file routines.
#pragma once
#include <string>

// Names built by the emulator use "\" between directories; this is the path with "/".
std::string NativePath(const std::string& path);
