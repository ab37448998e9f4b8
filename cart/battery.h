// Battery RAM files and the directory that holds every per-game file.
#pragma once
#include <string>

// The current directory followed by "\battmem\".
std::string BatteryDirectory();
// BatteryDirectory + the CRC-32 as eight upper-case hex digits + extension (".ram", ".sav", ".hi").
std::string PerGameFileName(const std::string& extension);
bool DirectoryExists(std::string path);
void LoadBatteryRam();
void SaveBatteryRam();
