#include "frontend/session.h"

#include <utility>
#include <vector>

#include "cart/battery.h"
#include "cart/hiscore.h"
#include "cart/info.h"
#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/mainloop.h"
#include "frontend/picker.h"
#include "frontend/speed.h"
#include "host/host.h"
#include "rewind/rewind.h"
#include "sound/sound.h"
#include "video/message.h"
#include "video/screenshot.h"

SessionSettings Session;

namespace {

bool Ended() { return Emulation.QuitRequest == QuitEnded; }

// The running game's cartridge (its image, file and header values), kept aside while another
// file is tried.
CartridgeInfo TakeCartridge() { return std::move(Cart); }

void PutBackCartridge(CartridgeInfo& copy) { Cart = std::move(copy); }

// Start-up from loading the ROM to the cartridge checks, the information screen included.
bool LoadCheckedRom(const std::string& path, bool mayRefuse) {
  Emulation.FatalStopReturns = mayRefuse ? 1 : 0;
  bool accepted = LoadRom(path) && !Ended();
  if (accepted) {
    DecodeCartridgeHeader();
    if (Settings.ShowRomInfo) ShowCartridgeInfo();
    accepted = !Ended() && CheckCartridgeSupported() && !Ended();
  }
  Emulation.FatalStopReturns = 0;
  return accepted;
}

// Start-up after the checks: the per-game files, the routines, the reset and the sound.
void LaunchLoadedGame(const std::string& path) {
  if (CartKeepsBatteryFile()) LoadBatteryRam();
  if (Settings.HiscoreMemory) LoadHiscores();
  SelectMbcRoutines();
  ResetMachine();
  StartRewind();  // a new game's history, sized for its state
  if (Session.GameStarted == 0) StartSound(Settings.NoSound == 0, Mode.FollowChannels);
  Session.GameStarted = 1;
  MuteSoundOffRealSpeed();
  if (KeepsRecentGames()) RecordRecentGame(HostAbsolutePath(path));
}

// The machine as at program start, with the start-up program's setting kept.
void ForgetRunningGame() {
  const uint8_t bootImage = Machine.BootImageMapped;
  InitMachineState();
  Machine.BootImageMapped = bootImage;
  StopBatteryTracking();
  Input = InputLatches{};
}

void OpenDroppedGame(const std::string& path) {
  SetSpeed(SpeedPaused);  // quiet while files are written and the new one is read
  SaveGameFiles();
  CartridgeInfo running = TakeCartridge();
  const std::string notice = std::move(OsdMessage);
  OsdMessage.clear();
  const uint64_t before = Machine.TotalCycles;
  if (!LoadCheckedRom(path, true)) {
    if (Ended()) return;
    PutBackCartridge(running);
    OsdMessage = notice;
    SetSpeed(SpeedReal);
    return;
  }
  ForgetRunningGame();
  Marks.OsdExpiry = 0;
  LaunchLoadedGame(path);
  MoveMarks(before, Machine.TotalCycles);
  SetSpeed(SpeedReal);
}

}  // namespace

void UseDesktopFolders() {
  const std::string data = HostUserFolder(HostDataFolder);
  if (!data.empty()) {
    HostCreateFolders(data + "/lumo");  // battmem/ itself is made by the savers, as in the current directory
    PerGameFolder = data + DesktopPerGameFolder;
  }
  const std::string pictures = HostUserFolder(HostPicturesFolder);
  if (!pictures.empty()) Screenshots.Folder = pictures + "/";
}

bool KeepsRecentGames() { return Session.Pick == 1 || Session.DesktopFiles == 1; }

bool StartGame(const std::string& path, bool mayRefuse) {
  const std::string romPath = path;  // LoadRom keeps only the bare name in RomFileName
  OsdMessage.clear();
  if (!LoadCheckedRom(romPath, mayRefuse)) return false;
  LaunchLoadedGame(romPath);
  return !Ended();
}

bool PickAndStartGame() {
  Picker.Folder = PickerStartFolder(Session.PickFolder);
  for (;;) {
    std::string path;
    if (!RunPicker(path)) {
      EndProgram();
      Emulation.QuitRequest = QuitEnded;
      return false;
    }
    if (StartGame(path, true)) return true;
    if (Ended()) return false;
  }
}

bool DroppedFileWaiting() {
  if (Session.DroppedFile.empty()) HostTakeDroppedFile(Session.DroppedFile);
  return !Session.DroppedFile.empty();
}

bool TakeDroppedFile(std::string& path) {
  if (!DroppedFileWaiting()) return false;
  path = std::move(Session.DroppedFile);
  Session.DroppedFile.clear();
  return true;
}

void FollowDroppedFiles() {
  std::string path;
  if (TakeDroppedFile(path)) OpenDroppedGame(path);
}
