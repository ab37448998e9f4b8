// The picker's lists: the recent games kept in the user's state folder, and a folder's entries.
#include <algorithm>

#include "frontend/help.h"
#include "frontend/picker.h"
#include "host/host.h"
#include "host/number_text.h"

PickerState Picker;

namespace {

// Only the ASCII letters A to Z change, so bytes of other encodings, such as UTF-8 names, pass
// through as they are.
std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string BareName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// By name without regard to case; names equal that way by their bytes.
bool NameBefore(const PickerEntry& a, const PickerEntry& b) {
  // The byte comparison on a tie keeps the order strict, so the sort is repeatable: "Tetris.gb"
  // comes before "tetris.gb", because 'T' is below 't'.
  const std::string lowerA = LowerCase(a.Name), lowerB = LowerCase(b.Name);
  return lowerA != lowerB ? lowerA < lowerB : a.Name < b.Name;
}

// The folder as a heading: the home folder as "HOME" (the font has no "~"), the start cut when
// it is too long.
std::string FolderHeading(const std::string& folder) {
  constexpr size_t HeadingColumns = 22;
  std::string shown = PathForUser(folder, "HOME");
  // With 22 columns, a 30-character path keeps its last 19 characters after "...", which makes 22
  // in all.
  if (shown.size() > HeadingColumns) shown = "..." + shown.substr(shown.size() - (HeadingColumns - 3));
  return shown;
}

bool Selectable(const PickerEntry& entry) { return entry.Kind != PickerHeading; }

}  // namespace

// "/a/b" gives "/a", while "/a", "/" and a name without any slash all give "/".
std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string RecentListPath() {
  const std::string state = HostUserFolder(HostStateFolder);
  // Empty when there is no state folder; the readers then find no list, and RecordRecentGame
  // writes nothing.
  return state.empty() ? "" : state + "/lumo/recent";
}

std::vector<std::string> ParseRecentList(const std::string& text) {
  std::vector<std::string> games;
  // A NUL byte means the file is not the text this program writes, so the whole list is dropped.
  if (text.find('\0') != std::string::npos) return {};
  bool damaged = false;
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty()) return true;
    if (line[0] != '/') {  // not a path the program wrote: the list is damaged
      damaged = true;
      return false;
    }
    // Only the first copy of a path counts, and only the first RecentGamesKept paths, so the
    // file's order (newest first) holds.
    if (games.size() < RecentGamesKept && std::find(games.begin(), games.end(), line) == games.end())
      games.emplace_back(line);
    return true;
  });
  // One bad line empties the whole list, including the good lines read before it.
  if (damaged) return {};
  return games;
}

std::vector<std::string> ReadRecentList() {
  const std::string path = RecentListPath();
  std::vector<uint8_t> bytes;
  // Reading one byte past the limit makes an oversized file show as too long instead of being cut
  // off.
  if (path.empty() || !HostFileExists(path) || !HostReadFile(path, bytes, RecentListLimit + 1) ||
      bytes.size() > RecentListLimit)
    return {};
  return ParseRecentList(std::string(bytes.begin(), bytes.end()));
}

bool RecordRecentGame(const std::string& path) {
  const std::string file = RecentListPath();
  // Each line holds one absolute path: a relative path or a newline would put in a line that does
  // not start with '/', and ParseRecentList would then drop the whole list.
  if (file.empty() || path.empty() || path[0] != '/' || path.find('\n') != std::string::npos) return false;
  std::vector<std::string> games = ReadRecentList();
  // The game moves to the front: with [A, B, C], recording B gives [B, A, C].
  games.erase(std::remove(games.begin(), games.end(), path), games.end());
  games.insert(games.begin(), path);
  if (games.size() > RecentGamesKept) games.resize(RecentGamesKept);
  std::string text;
  for (const std::string& game : games) text += game + "\n";
  if (!HostCreateFolders(ParentFolder(file))) return false;
  return HostWriteFileAtomic(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool IsGameFileName(const std::string& name) {
  const std::string lower = LowerCase(name);
  return (EndsWith(lower, ".gb") && lower.size() > 3) || (EndsWith(lower, ".zip") && lower.size() > 4);
}

std::string PickerStartFolder(const std::string& given) {
  // The given folder is made absolute; otherwise the folder of the newest recent game that still
  // exists is used, then home, then "/".
  if (!given.empty() && HostDirectoryExists(given)) return HostAbsolutePath(given);
  for (const std::string& game : ReadRecentList())
    if (HostDirectoryExists(ParentFolder(game))) return ParentFolder(game);
  const std::string home = HostUserFolder(HostHomeFolder);
  return home.empty() ? "/" : home;
}

void ListPickerFolder(std::string folder, std::string previous) {
  Picker.Folder = folder;
  std::vector<PickerEntry>& entries = Picker.Entries;
  entries.clear();

  entries.push_back({PickerHeading, "RECENT GAMES", ""});
  const size_t recentStart = entries.size();
  for (const std::string& game : ReadRecentList())
    if (HostFileExists(game)) entries.push_back({PickerRecent, BareName(game), game});
  // The demo cartridge is shown only when no recent game could be shown.
  if (entries.size() == recentStart && !Picker.DemoCartridge.empty() && HostFileExists(Picker.DemoCartridge))
    entries.push_back({PickerRecent, BareName(Picker.DemoCartridge), Picker.DemoCartridge});
  // This removes the "RECENT GAMES" heading pushed above.
  if (entries.size() == recentStart) entries.pop_back();  // no heading over nothing

  entries.push_back({PickerHeading, FolderHeading(folder), ""});
  // At the root the prefix is just "/", so paths do not start with "//".
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  if (folder != "/") entries.push_back({PickerParent, "..", ParentFolder(folder)});
  std::vector<HostFolderEntry> listed;
  std::vector<PickerEntry> folders, games;
  if (HostListFolder(folder, listed)) {
    for (const HostFolderEntry& item : listed) {
      // Names starting with '.' are hidden files and are skipped.
      if (item.Name.empty() || item.Name[0] == '.') continue;
      if (item.IsFolder)
        folders.push_back({PickerFolder, item.Name, prefix + item.Name});
      else if (IsGameFileName(item.Name))
        games.push_back({PickerGame, item.Name, prefix + item.Name});
    }
  } else {
    // The ".." entry above stays, so the user can still leave an unreadable folder.
    entries.push_back({PickerHeading, "CANNOT BE READ", ""});
  }
  std::sort(folders.begin(), folders.end(), NameBefore);
  std::sort(games.begin(), games.end(), NameBefore);
  entries.insert(entries.end(), folders.begin(), folders.end());
  entries.insert(entries.end(), games.begin(), games.end());

  Picker.Selected = 0;
  Picker.Top = 0;
  // Returning to the entry the user came from, such as the folder just left by "..". Recent
  // entries are skipped because the same path can also appear as a folder entry.
  for (size_t i = 0; i < entries.size(); i++)
    if (!previous.empty() && entries[i].Kind != PickerRecent && entries[i].Path == previous) {
      Picker.Selected = i;
      return;
    }
  // The first game or folder, ".." only when there is nothing else.
  for (int pass = 0; pass < 2; pass++)
    for (size_t i = 0; i < entries.size(); i++)
      if (Selectable(entries[i]) && (pass == 1 || entries[i].Kind != PickerParent)) {
        Picker.Selected = i;
        return;
      }
}
