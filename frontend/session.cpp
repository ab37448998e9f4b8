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
#include "core/speed.h"
#include "core/stop.h"
#include "frontend/cmdline.h"
#include "frontend/mainloop.h"
#include "frontend/picker.h"
#include "host/host.h"
#include "sound/sound.h"
#include "video/message.h"
#include "video/render.h"
#include "video/screenshot.h"

SessionSettings Session;

namespace {

bool Ended() { return QuitRequest == QuitEnded; }

// The running game's cartridge, kept aside while another file is tried.
struct CartridgeCopy {
  std::vector<uint8_t> Image;
  std::string FileName;
  uint32_t Crc32;
  CartridgeInfo Info;
};

CartridgeCopy TakeCartridge() { return {std::move(RomImage), RomFileName, RomCrc32, Cart}; }

void PutBackCartridge(CartridgeCopy& copy) {
  RomImage = std::move(copy.Image);
  RomFileName = copy.FileName;
  RomCrc32 = copy.Crc32;
  Cart = copy.Info;
}

// Start-up from loading the ROM to the cartridge checks, the information screen included.
bool LoadCheckedRom(const std::string& path, bool mayRefuse) {
  FatalStopReturns = mayRefuse ? 1 : 0;
  bool accepted = LoadRom(path) && !Ended();
  if (accepted) {
    DecodeCartridgeHeader();
    if (ShowRomInfo) ShowCartridgeInfo();
    accepted = !Ended() && CheckCartridgeSupported() && !Ended();
  }
  FatalStopReturns = 0;
  return accepted;
}

// Start-up after the checks: the per-game files, the routines, the reset and the sound.
void LaunchLoadedGame(const std::string& path) {
  if (Cart.HasBattery == 1 && Cart.CartRamSize > 0) LoadBatteryRam();
  if (HiscoreMemory) LoadHiscores();
  SelectMbcRoutines();
  SelectRenderRoutines();
  ResetMachine();
  // Without output the unit still follows the channels where NR52's channel bits are read back.
  if (Session.GameStarted == 0) StartSound(NoSound == 0, AccurateMode == 1);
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
  ForgetWindowProgress();
}

void OpenDroppedGame(const std::string& path) {
  SetSpeed(SpeedPaused);  // quiet while files are written and the new one is read
  SaveGameFiles();
  CartridgeCopy running = TakeCartridge();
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
  OsdExpiry = 0;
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
      QuitRequest = QuitEnded;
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
