// File helpers for the cartridge tests: whole-file reads and writes by the emulator's own
// file names, which use "\" between directories.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The name with every "\" turned into "/".
std::string NativeName(const std::string& name);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes);
bool PathExists(const std::string& name);
