// The help that --help and -h print on standard output: every option word with a line each,
// the keys, and where the options file, the per-game files and the manual are.
#pragma once
#include <string>

// The lines of the options, one an option word (also the headless runner's help for what
// follows its "--").
std::string HelpOptionLines();
// The whole help of the desktop program.
std::string HelpText();
// A path as shown to the user: the home folder and what lies in it written from homeName ("~").
std::string PathForUser(const std::string& path, const std::string& homeName);
