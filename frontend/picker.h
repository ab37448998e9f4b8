// The game picker: a list drawn inside the emulated screen with the message font and the
// display's shades. It holds the recent games (most recent first; the demo cartridge while
// none has been played), then ".." and the folders and games (.gb and .zip files) of a folder,
// each group sorted by name. The pad keys and a game controller move through it (Left and Right
// a page at a time), Start or A (and Enter) open the entry when released, B (and Backspace)
// goes up a folder, Esc, the quit binding or a closed window quit; a typed letter or digit
// jumps to the next name that begins with it, and a file dropped on the window is chosen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t RecentGamesKept = 10;
constexpr size_t RecentListLimit = 64 * 1024;  // bytes; a longer recent list counts as damaged
constexpr uint32_t PickerListRows = 16;        // entries shown at once, between the title and the key line
constexpr uint32_t PickerWaitMs = 20;          // longest wait for the host's news between two looks at the keys
constexpr double PickerRepeatDelay = 0.4;      // seconds a held move waits before it repeats
constexpr double PickerRepeatInterval = 0.08;  // seconds between repeats after that
constexpr uint8_t BackspaceScanCode = 14;
constexpr uint8_t EnterScanCode = 28;
constexpr uint8_t EscScanCode = 1;

enum PickerEntryKind : uint8_t { PickerHeading, PickerRecent, PickerParent, PickerFolder, PickerGame };

struct PickerEntry {
  PickerEntryKind Kind;
  std::string Name;  // the text shown: a heading, or the bare name of a game or folder
  std::string Path;  // absolute; empty for a heading
};

// The picker's moves and choices, as bits of the inputs held at one look.
enum PickerInput : uint32_t {
  PickerUp = 1u << 0, PickerDown = 1u << 1, PickerPageUp = 1u << 2, PickerPageDown = 1u << 3,
  PickerOpen = 1u << 4, PickerBack = 1u << 5, PickerQuit = 1u << 6,
};
constexpr uint32_t PickerMoves = PickerUp | PickerDown | PickerPageUp | PickerPageDown;

struct PickerState {
  std::string Folder;                // the folder listed, absolute
  std::vector<PickerEntry> Entries;  // headings, recent games, "..", folders, games
  size_t Selected;                   // index of the chosen entry, never a heading
  size_t Top;                        // index of the first entry shown
  uint32_t Held;                     // PickerInput bits held at the last look
  double NextRepeat;                 // host seconds of the next repeat of a held move
  std::string DemoCartridge;         // shown while the recent list is empty; empty: none
};
extern PickerState Picker;

// ---- The recent list and the folder listing (frontend/picker_list.cpp)
// $XDG_STATE_HOME/lumo/recent, else ~/.local/state/lumo/recent.
std::string RecentListPath();
// The games of a recent list: one absolute path a line, empty lines skipped. A text with a zero
// byte, or with a line that is no absolute path, is damaged and holds no game. A repeated path
// counts at its first place; at most RecentGamesKept are taken.
std::vector<std::string> ParseRecentList(const std::string& text);
// The list in the file; none when it is missing, unreadable, longer than RecentListLimit or damaged.
std::vector<std::string> ReadRecentList();
// Puts the game (an absolute path) first and writes the file through a temporary one, making
// its folders when missing; false when it was not written.
bool RecordRecentGame(const std::string& path);
// The folder that holds a path ("/" for the top).
std::string ParentFolder(const std::string& path);
// Whether a file name is one the picker lists as a game: .gb or .zip, in any case.
bool IsGameFileName(const std::string& name);
// The folder the picker starts in: the one given, else that of the most recent game, else home.
std::string PickerStartFolder(const std::string& given);
// Lists a folder: Entries become the recent games that exist (or the demo cartridge), then the
// folder's heading, "..", its folders and its games, hidden names left out; the selection goes
// to the entry of previous (a path) when listed, else to the first game or folder (recent ones
// first), else to "..".
void ListPickerFolder(std::string folder, std::string previous = "");  // copies: either may be Picker's own

// ---- Choosing (frontend/picker.cpp)
// Shows the picker until a game is chosen (true, with its path) or the user quits (false).
bool RunPicker(std::string& chosen);
// Draws the list into LcdBuffer and presents it.
void DrawPicker();
// The text of an entry as the font can draw it: upper case, "_" as a space, other characters
// the font lacks as "?".
std::string PickerText(const std::string& name);
