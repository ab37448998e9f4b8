// Which game runs, and where its files go. A game comes from the command line, from the game
// picker (frontend/picker.h) or from a file dropped on the window; a dropped file replaces
// the running game as if the program had ended through its exit sequence and been started
// again with that file.
#pragma once
#include <cstdint>
#include <string>

struct SessionSettings {
  uint8_t Pick;             // 0 or 1: --pick: without a ROM, the game picker opens
  std::string PickFolder;   // the folder named after --pick; empty: the last one used, else home
  uint8_t DesktopFiles;     // 0 or 1: --desktop: per-game files and screenshots in the user's folders
  uint8_t GameStarted;      // 0 or 1: a game has started (the sound output opens with the first)
  std::string DroppedFile;  // dropped on the window and not opened yet; empty: none
};
extern SessionSettings Session;

// The per-game files' folder below the user's data folder, with --desktop.
constexpr char DesktopPerGameFolder[] = "/lumo/battmem/";

// With --desktop: per-game files in the data folder's lumo/battmem/ (the folders above it made
// when missing), screenshots in the pictures folder.
void UseDesktopFolders();
// Whether the games played are kept in the recent list: with --pick or --desktop.
bool KeepsRecentGames();
// Start-up from the ROM on: loads and checks the file at path, shows the information screen
// when asked, restores battery RAM and hiscores, chooses the routines, resets the machine,
// opens the sound with the first game and notes the game in the recent list. False when the
// loader refused the file: with mayRefuse, after its message and a key, with everything as it
// was; without, the program has ended.
bool StartGame(const std::string& path, bool mayRefuse);
// The picker until a game starts: false when the user quit (the program has ended).
bool PickAndStartGame();
// Takes a file dropped on the window, one waiting from before first; false when none waits.
bool TakeDroppedFile(std::string& path);
// Whether a dropped file waits (it is kept for TakeDroppedFile).
bool DroppedFileWaiting();
// At every input poll: a dropped file replaces the running game. The running game's battery
// RAM and hiscores are saved first; the new one starts from the machine at program start. A
// file the loader refuses shows its message, and after a key the running game goes on.
void FollowDroppedFiles();
