// The options file: option words as on the command line, read before it, so that settings
// stay from one start to the next. The program never writes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t OptionsFileLimit = 64 * 1024;  // bytes read; a longer file is refused as a whole
constexpr char OptionsFileComment = '#';       // starts a comment that runs to the end of the line

// What reading the options file found; the lines of the error are shown under the usage text.
struct OptionsFileState {
  uint8_t Skipped = 0;     // 0 or 1: the file is not read (the headless runner, whose runs do not
                           // depend on the user's settings)
  std::string Path;        // the file read: $XDG_CONFIG_HOME/lumo/options, else ~/.config/lumo/options
  std::string Fault;       // empty, or the line that names the file and the faulty word
};
extern OptionsFileState OptionsFile;

// The file's path by the desktop's rules.
std::string OptionsFilePath();
// The words of the text: separated by white space; a word that begins with a double quote runs
// to the next double quote (a name with spaces, without the quotes); a word that begins with
// OptionsFileComment ends the line. False when a quote is left open or the text holds a zero
// byte.
bool SplitOptionWords(const std::string& text, std::vector<std::string>& words);
// Reads the file at OptionsFile.Path into the settings, before the command line ("~/" at the
// start of a word is the home folder). A missing file changes nothing; a faulty one sets OptionsFile.Fault (the settings it gave before the
// fault stay, and the start shows the usage text).
void ReadOptionsFile();
