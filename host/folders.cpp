// The user's folders by the desktop's rules (XDG base directories and user directories), the
// program's installed data, folder listings and paths, on a POSIX system, shared by both hosts.
#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/number_text.h"

namespace {

constexpr size_t UserDirsFileLimit = 64 * 1024;  // a larger user-dirs.dirs is not read

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The root keeps its single "/", and "/home/u//" becomes "/home/u".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// HOME is used only when it is absolute; otherwise the password database gives the home folder,
// and an empty string results when neither has one.
std::string Home() {
  std::string home = Environment("HOME");
  if (home.empty() || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user && user->pw_dir ? user->pw_dir : "";
  }
  return WithoutTrailingSlashes(home);
}

// A base directory: the variable when it holds an absolute path (the rules ignore a relative
// one), else the fallback below the home folder.
std::string BaseFolder(const char* variable, const char* belowHome) {
  const std::string value = Environment(variable);
  if (!value.empty() && value[0] == '/') return WithoutTrailingSlashes(value);
  const std::string home = Home();
  // Empty without a home folder, so that callers never get a relative path such as ".config".
  return home.empty() ? "" : home + "/" + belowHome;
}

// XDG_PICTURES_DIR from user-dirs.dirs, as the desktop writes it: one line
// XDG_PICTURES_DIR="$HOME/Pictures" (or an absolute path); empty when the file does not say.
std::string PicturesFromUserDirs(const std::string& home) {
  const std::string path = BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
  std::vector<uint8_t> bytes;
  if (!HostReadFile(path, bytes, UserDirsFileLimit)) return "";
  const std::string text(bytes.begin(), bytes.end());
  const std::string key = "XDG_PICTURES_DIR=\"";
  std::string found;
  ForEachLine(text, [&](std::string_view line) {
    // A line must start with the key exactly. Every matching line overwrites found, so the last
    // one wins.
    if (line.substr(0, key.size()) != key) return true;
    const size_t close = line.find('"', key.size());
    if (close == std::string_view::npos) return true;
    std::string value(line.substr(key.size(), close - key.size()));
    // With home "/home/u", "$HOME/Pictures" becomes "/home/u/Pictures".
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') found = WithoutTrailingSlashes(value);
    return true;
  });
  return found;
}

std::string Pictures() {
  const std::string home = Home();
  std::string pictures = PicturesFromUserDirs(home);
  if (pictures.empty()) pictures = WithoutTrailingSlashes(Environment("XDG_PICTURES_DIR"));
  // Falls back to the home folder when the named folder is not absolute or does not exist.
  return !pictures.empty() && pictures[0] == '/' && IsFolder(pictures) ? pictures : home;
}

}  // namespace

std::string HostUserFolder(HostFolderKind kind) {
  switch (kind) {
    case HostHomeFolder: return Home();
    case HostConfigFolder: return BaseFolder("XDG_CONFIG_HOME", ".config");
    case HostStateFolder: return BaseFolder("XDG_STATE_HOME", ".local/state");
    case HostDataFolder: return BaseFolder("XDG_DATA_HOME", ".local/share");
    case HostPicturesFolder: return Pictures();
  }
  // Reached only by a value outside the listed kinds.
  return "";
}

std::string HostInstalledFile(const std::string& name) {
  char program[PATH_MAX];
  // readlink adds no terminating NUL, so the returned length bounds the string. An executable at
  // /usr/bin/lumo gives /usr/share/lumo/name.
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return "";
  std::string folder(program, size_t(length));
  folder = folder.substr(0, folder.find_last_of('/'));              // .../bin
  const std::string path = folder.substr(0, folder.find_last_of('/')) + "/share/lumo/" + name;
  return HostFileExists(path) ? path : "";
}

// Entries come in readdir's order, unsorted. IsFolder uses stat, so a link to a folder counts as a
// folder.
bool HostListFolder(const std::string& path, std::vector<HostFolderEntry>& entries) {
  entries.clear();
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return false;
  const std::string prefix = path == "/" ? "/" : path + "/";
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({name, IsFolder(prefix + name)});
  }
  ::closedir(folder);
  return true;
}

bool HostCreateFolders(const std::string& path) {
  if (path.empty()) return false;
  // Each ancestor is made in turn, starting past the leading "/", and errors such as "exists" are
  // ignored. "/a/b/c" makes "/a", then "/a/b", then "/a/b/c"; success is judged only by the final
  // check.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0777);
  ::mkdir(path.c_str(), 0777);
  return IsFolder(path);
}

// The path is normalised by text alone, without following links, and ".." above the root stays at
// the root: "/a/./b/../c" gives "/a/c". A relative path is joined to the current directory, or to
// "" when getcwd fails.
std::string HostAbsolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char here[PATH_MAX];
    full = std::string(::getcwd(here, sizeof here) ? here : "") + "/" + full;
  }
  std::vector<std::string> names;
  size_t start = 0;
  // The "<=" condition lets the last name be taken, even when it runs to the end of the string.
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string name = full.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  std::string result;
  for (const std::string& name : names) result += "/" + name;
  return result.empty() ? "/" : result;
}
