// The path conversion shared by the host's file routines.
#pragma once
#include <string>

// The program's own names (the current directory, then "\" between its own directories) with
// "/"; every other path as it is.
std::string NativePath(const std::string& path);
