#include "cart/battery.h"

std::string BatteryDirectory() { return ""; }
std::string PerGameFileName(const std::string&) { return ""; }
bool DirectoryExists(std::string) { return false; }
void LoadBatteryRam() {}
void SaveBatteryRam() {}
