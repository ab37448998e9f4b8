// The platform layer: every service the emulator asks of the machine it runs on.
// Two implementations exist, chosen at link time: the SDL2 desktop host and the
// headless host used by tests and tools (see host/headless.h for its controls).
// The names the program builds for its own files are the current directory, "\" and its own
// names with "\" between them; the host maps those separators to the native one. The current
// directory's name and paths given by the user are taken as they are.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- Graphics screen -------------------------------------------------------
// Full-screen mode number index (0, 1, ...) of a colour depth; false past the end of the list.
bool HostListMode(uint8_t depth, uint32_t index, uint32_t& width, uint32_t& height);
// Opens a full-screen mode with one page; false when the platform could not open it.
bool HostOpenScreen(uint32_t width, uint32_t height, uint8_t depth);
void HostHideMouse();
// Sets entry index of the indexed palette (4- and 8-bit modes).
void HostSetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Fills the rectangle from (x0, y0) to (x1, y1), both corners included, with a palette index.
void HostFillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t colorIndex);
// Framebuffer: rows of exactly the mode's width, elements of 1 byte (4 and 8 bits),
// 2 bytes (16 bits, 5-6-5) or 4 bytes (32 bits, 0xAARRGGBB).
void* HostFramebuffer();
void HostLockFramebuffer();
void HostUnlockFramebuffer();  // ends direct access and brings the screen to the display
// Prints a line of text at a text row and column of the graphics screen.
void HostPrintAt(uint32_t row, uint32_t column, const std::string& text);
// Prints a line on the text console (before the graphics screen is open).
void HostPrintConsole(const std::string& line);

// ---- Keyboard ---------------------------------------------------------------
// Whether the key with this PC scan code (set 1) is held down now.
bool HostKeyHeld(uint8_t scanCode);
// Takes one typed key from the keyboard buffer without waiting: a character 0..254,
// HostExtendedKey(code) for an extended key (0xFF then its scan code), or HostNoKey.
constexpr int HostNoKey = -1;
constexpr int HostExtendedKey(uint8_t scanCode) { return 0xFF00 | scanCode; }
int HostTakeKey();
// Whether a typed key is waiting in the buffer; it is not taken.
bool HostKeyAvailable();

// ---- Joysticks ----------------------------------------------------------------
// Reads joystick 0 or 1: a button mask (bit n-1 = button n) and axes 1..4 in axes[0..3],
// nominally -1.0..+1.0.
void HostReadJoystick(uint32_t joystick, uint32_t& buttons, float axes[4]);

// ---- Clock --------------------------------------------------------------------
double HostClockSeconds();  // seconds since a fixed epoch, microsecond resolution
struct HostDateTime {
  int Year, Month, Day, Hour, Minute, Second;
};
HostDateTime HostLocalDateTime();
// The system's date and time as a UNIX time: seconds since 1970-01-01 00:00 UTC.
int64_t HostUnixTime();
void HostSleepMs(uint32_t milliseconds);

// ---- Files and directories ------------------------------------------------------
bool HostFileExists(const std::string& path);       // a regular file (or anything not a directory) exists
bool HostDirectoryExists(const std::string& path);
bool HostCreateDirectory(const std::string& path);  // one level
std::string HostCurrentDirectory();
// Length of the file in bytes, or -1 when it cannot be opened for reading.
int64_t HostFileLength(const std::string& path);
// Reads at most maxBytes from the start of the file; false when it cannot be opened or read.
bool HostReadFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxBytes);
// Writes a whole file so that it is never left half-written: the bytes go to a temporary file
// in the same directory, which replaces the old file only once it is complete. False on failure,
// in which case any earlier file of that name is unchanged. A link is written through; an
// existing file without write permission is kept (false).
bool HostWriteFileAtomic(const std::string& path, const uint8_t* data, size_t size);
// Writes a file directly (created or emptied); false on failure.
bool HostWriteFile(const std::string& path, const uint8_t* data, size_t size);
// Creates an empty file when none exists; leaves an existing one alone. False on failure.
bool HostTouchFile(const std::string& path);

// ---- Zip archives ----------------------------------------------------------------
// A file entry of a zip archive.
struct HostZipEntry {
  std::string Name;     // the name as stored, directories included ("roms/game.gb")
  uint64_t Index;       // the archive's own number of the entry
  uint64_t Size;        // bytes it declares once inflated
};
enum HostZipResult : uint8_t {
  HostZipWhole = 0,    // inflated to exactly the declared size, with the right CRC-32
  HostZipDamaged = 1,  // the entry cannot be opened or inflated, is short, or its CRC-32 is wrong
  HostZipLonger = 2,   // it inflates past the declared size
};
// The file entries of an archive in archive order, directories left out; false when the file
// cannot be read as a zip archive.
bool HostListZip(const std::string& path, std::vector<HostZipEntry>& entries);
// Inflates an entry into data, which never grows past its declared size. Past it, inflating
// goes on without keeping anything until countLimit bytes, so that inflated tells how far
// an entry longer than it says runs (at most countLimit + one read).
HostZipResult HostReadZipEntry(const std::string& path, const HostZipEntry& entry, std::vector<uint8_t>& data,
                               uint64_t countLimit, uint64_t& inflated);

// ---- Observers for tools -------------------------------------------------------------
// Called at the start of every V-blank, rendered or skipped, and for every frame shown while
// rewinding. The desktop host does nothing.
void HostFrameStarted();
// Called with SB when the game starts a transfer with the internal clock. The desktop host
// does nothing; the headless runner records the byte.
void HostSerialSent(uint8_t byte);

// ---- Desktop comforts --------------------------------------------------------------
// A window instead of full screen, the Pause and fast-forward keys and the window's focus:
// additions that the emulated machine never sees. With none of them used, the services above
// behave as they always do. The Pause key has no scan code of its own and never enters the
// buffer of typed keys; the fast-forward key is the one left of 1 (scan code 41), read with
// HostKeyHeld.
// Whether HostOpenScreen opens a resizable window of the mode's size instead of full screen.
void HostUseWindow(bool window);
// Where the emulated picture lies on the mode's screen, in mode pixels, and its size in
// emulated pixels; a window shows that part at the largest whole scale that fits.
void HostSetPictureArea(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t pictureWidth,
                        uint32_t pictureHeight);
// Whether F11 switches between window and full screen (on at start; off while a binding uses F11).
void HostEnableScreenSwitchKey(bool enabled);
// Presses of the Pause key since the last call.
uint32_t HostTakePausePresses();
// Whether the program's window has the keyboard focus; true while no window is open.
bool HostWindowFocused();
// Waits until the host has news (a key, a change of the window) or the milliseconds have
// passed, and handles it; for waits that should cost no processor time.
void HostWaitEvents(uint32_t milliseconds);
// Frames per second of the display the screen is on; 0 when it is not known.
double HostDisplayRate();

// ---- The user's desktop --------------------------------------------------------------
// Game controllers, dropped files and the user's folders: additions that a start without them
// never uses.
// Buttons of a game controller in the common layout that the platform's controller database
// maps every known model onto: the four face buttons by position, Back (Select), Start and
// the directional pad.
enum HostPadButton : uint32_t {
  HostPadSouth = 1u << 0, HostPadEast = 1u << 1, HostPadWest = 1u << 2, HostPadNorth = 1u << 3,
  HostPadBack = 1u << 4,  HostPadStart = 1u << 5, HostPadUp = 1u << 6,   HostPadDown = 1u << 7,
  HostPadLeft = 1u << 8,  HostPadRight = 1u << 9,
};
struct HostPadState {
  uint32_t Buttons;      // HostPadButton bits held on any connected controller
  float StickX, StickY;  // the left stick, -1.0 (left, up) .. +1.0 (right, down); of the controller
                         // pushed furthest
};
// Whether game controllers are opened and read: those present and those plugged in later.
void HostUseControllers(bool use);
// What the connected controllers hold now; nothing held when none is connected or they are off.
HostPadState HostReadControllers();
// Takes the path of one file dropped on the window, in the order they came; false when none waits.
bool HostTakeDroppedFile(std::string& path);

// Folders of the user, as the desktop's rules (XDG) give them, with "/" between names and no
// "/" at the end; empty when unknown. Config, state and data fall back to ~/.config,
// ~/.local/state and ~/.local/share; pictures to the home folder.
enum HostFolderKind : uint8_t { HostHomeFolder, HostConfigFolder, HostStateFolder, HostDataFolder, HostPicturesFolder };
std::string HostUserFolder(HostFolderKind kind);
// A data file installed with the program (share/lumo/ beside its bin/); empty when not there.
std::string HostInstalledFile(const std::string& name);
// An entry of a folder: its name and whether it is a folder itself (links followed).
struct HostFolderEntry {
  std::string Name;
  bool IsFolder;
};
// The entries of a folder in no particular order, "." and ".." left out; false when it cannot
// be read.
bool HostListFolder(const std::string& path, std::vector<HostFolderEntry>& entries);
// Creates a folder and every missing folder above it; true when it exists afterwards.
bool HostCreateFolders(const std::string& path);
// The path made absolute against the current directory, "." and ".." names resolved.
std::string HostAbsolutePath(const std::string& path);

// ---- Program ----------------------------------------------------------------------
// Whether the program was asked to end from outside the emulated keyboard: the window was
// closed, or SIGINT or SIGTERM arrived. Stays true once set.
bool HostQuitRequested();
// Ends the program with an exit code. The desktop host never returns from it; the headless
// host records the code and returns, and callers then unwind without further effect.
void HostExit(int code);

// ---- Sound output -------------------------------------------------------------------------
// Frames of a left and a right signed 16-bit sample, HostSoundRate a second.
constexpr uint32_t HostSoundRate = 48000;
enum HostSoundKind : uint8_t {
  HostSoundNone,      // no output: sound is not computed
  HostSoundDevice,    // played in real time from a queue (the desktop)
  HostSoundRecorder,  // every frame kept, none played (the headless host when asked)
};
// Opens the sound output; a machine without an audio device or sound server gives none,
// silently.
HostSoundKind HostOpenSound();
// Appends frames (left, right, left, right ...) to the output.
void HostQueueSound(const int16_t* samples, uint32_t frames);
// Frames queued and not played yet (0 for a recorder). A device that runs dry fades out, and
// fades back in once enough frames wait again.
uint32_t HostSoundQueued();
// Moves the play position of a device by frames through a short crossfade: forward over
// frames queued, back over frames played. The queue waits frames fewer (or more).
void HostShiftSound(int32_t frames);
