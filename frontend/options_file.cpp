/*
 * Reads the options file into the settings through the same argument parser as the command line.
 * ReadOptionsFile loads the file, splits it with SplitOptionWords, refuses empty words, expands a
 * leading "~/", then passes the words to ParseArguments. Each refusal writes one upper-case line
 * into OptionsFile.Fault and stops the read.
 */
#include "frontend/options_file.h"

#include "frontend/cmdline.h"
#include "frontend/help.h"
#include "host/host.h"

OptionsFileState OptionsFile;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string ToUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

void SetFault(const std::string& what) {
  OptionsFile.Fault = ToUpper("FAULT IN " + PathForUser(OptionsFile.Path, "~") + ": " + what);
}

}  // namespace

std::string OptionsFilePath() {
  const std::string config = HostUserFolder(HostConfigFolder);
  return config.empty() ? "" : config + "/lumo/options";
}

bool SplitOptionWords(const std::string& text, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A zero byte anywhere fails the whole split, even one that ends a plain word below.
    if (c == '\0') return false;
    if (IsSpace(c)) {
      i++;
    } else if (c == OptionsFileComment) {
      while (i < text.size() && text[i] != '\n') i++;
    } else if (c == '"') {
      // A quoted word may run across line breaks, and '#' inside it is kept.
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) return false;
      const std::string word = text.substr(i + 1, close - i - 1);
      if (word.find('\0') != std::string::npos) return false;
      words.push_back(word);
      i = close + 1;
    } else {
      const size_t start = i;
      while (i < text.size() && !IsSpace(text[i]) && text[i] != '\0') i++;
      words.push_back(text.substr(start, i - start));
    }
  }
  return true;
}

void ReadOptionsFile() {
  OptionsFile.Fault.clear();
  if (OptionsFile.Path.empty() || !HostFileExists(OptionsFile.Path)) return;
  std::vector<uint8_t> bytes;
  // Reading one byte past the limit lets the next line tell a file of exactly 65536 bytes from a
  // longer one.
  if (!HostReadFile(OptionsFile.Path, bytes, OptionsFileLimit + 1)) return SetFault("CANNOT BE READ");
  if (bytes.size() > OptionsFileLimit) return SetFault("TOO LONG");
  std::vector<std::string> words;
  if (!SplitOptionWords(std::string(bytes.begin(), bytes.end()), words)) return SetFault("OPEN QUOTE OR ZERO BYTE");
  // An empty word ends the parsing of a command line: here it is a fault of its own.
  for (size_t k = 0; k < words.size(); k++)
    if (words[k].empty()) return SetFault("EMPTY WORD \"\" (WORD " + std::to_string(k + 1) + ")");
  // Without a shell to expand it, "~/" at the start of a word is the home folder.
  const std::string home = HostUserFolder(HostHomeFolder);
  for (std::string& word : words)
    if (word.compare(0, 2, "~/") == 0 && !home.empty()) word = home + word.substr(1);
  if (words.empty()) return;
  const ArgumentFault fault = ParseArguments(words, words.size(), false);
  if (fault.Option == 0) return;
  // Word numbers are 1-based; one outside the list reads "(NOTHING)".
  auto word = [&](size_t n) { return n >= 1 && n <= words.size() ? words[n - 1] : std::string("(NOTHING)"); };
  // Names one word when the option itself is faulty, else the option and then its faulty value.
  SetFault(fault.Word == fault.Option ? word(fault.Word) : word(fault.Option) + " " + word(fault.Word));
}
