#include "tools/bench/micro/bench_machine.h"

#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "frontend/console.h"
#include "frontend/frame_end.h"
#include "host/headless.h"
#include "video/present.h"
#include "video/render.h"

// Each benchmark starts from a fresh host; the presentation forgets any screen an earlier
// benchmark opened (its framebuffer is gone with the host's state).
bool LoadBenchCartridge(const std::string& path) {
  ResetHeadlessHost();
  ResetPresentationState();
  InstallConsoleHooks();
  InitMachineState();
  Frames.NoSpeedLimit = 1;
  if (!LoadRom(path)) return false;
  DecodeCartridgeHeader();
  if (!CheckCartridgeSupported()) return false;
  SelectMbcRoutines();
  ResetMachine();
  return true;
}

void SetUpPicture(uint8_t bgp) {
  InitMachineState();
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return uint8_t(seed >> 16);
  };
  for (uint8_t& byte : Machine.VideoRam) byte = next();
  // Ten sprites of both heights' tiles, flips, palettes and priorities, spread over the screen.
  for (uint32_t i = 0; i < SpriteCount; i++) {
    uint8_t* entry = Machine.Oam + 4 * i;
    entry[0] = uint8_t(16 + (i * 37) % 144);
    entry[1] = uint8_t(8 + (i * 53) % 160);
    entry[2] = next();
    entry[3] = uint8_t((i % 8) << 4);
  }
  uint8_t* io = Machine.IoRegs;
  io[RegLCDC] = LcdcDisplayOn | LcdcWindowMap | LcdcWindowOn | LcdcUnsignedTiles | LcdcSpritesOn | LcdcBackgroundOn;
  io[RegSCX] = 3, io[RegSCY] = 5;
  io[RegWX] = 7 + 40, io[RegWY] = 0;
  io[RegBGP] = bgp, io[RegOBP0] = 0xD2, io[RegOBP1] = 0x1B;
}

void OpenDefaultScreen() {
  ResetHeadlessHost();
  ResetPresentationState();
  SetDefaultDisplayColors();
  OpenHostScreen("");
}
