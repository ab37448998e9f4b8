// The desktop host's side of the user's desktop, without a display: SDL runs its dummy video
// driver, a virtual game controller is plugged in and out, and the tests push the events a
// desktop would send. Controllers are read in the common layout, files dropped on the window
// come out in order, and the keyboard is grabbed in full screen only.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/host.h"

namespace {

SDL_Window* HostWindow() {
  for (Uint32 id = 256; id > 0; id--)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

bool KeyboardGrabbed() { return (SDL_GetWindowFlags(HostWindow()) & SDL_WINDOW_KEYBOARD_GRABBED) != 0; }

void PushKey(SDL_Scancode key, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Lets the host handle every event waiting.
void Deliver() {
  while (HostTakeKey() != HostNoKey) {
  }
}

class SdlDesktopTest : public ::testing::Test {
 protected:
  // The dummy driver's window never has the input focus, and SDL drops a controller's presses
  // while no window of the program has it: here they count all the same.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override {
    ASSERT_TRUE(HostOpenScreen(320, 200, 32)) << SDL_GetError();
    HostEnableScreenSwitchKey(true);
  }
};

// A controller plugged in while the program runs drives the layout's buttons and stick; once
// unplugged, nothing is held.
TEST_F(SdlDesktopTest, AControllerPluggedInLaterIsRead) {
  HostUseControllers(true);
  EXPECT_EQ(HostReadControllers().Buttons, 0u);
  SDL_VirtualJoystickDesc description{};
  description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  description.naxes = SDL_CONTROLLER_AXIS_MAX;
  description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  description.name = "virtual pad";
  const int device = SDL_JoystickAttachVirtualEx(&description);
  ASSERT_GE(device, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(device));
  SDL_Joystick* stick = SDL_JoystickOpen(device);  // the test's own handle, to move it
  ASSERT_NE(stick, nullptr);
  Deliver();  // the host hears of the new controller
  struct Case {
    SDL_GameControllerButton Button;
    uint32_t Bit;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, HostPadSouth},      {SDL_CONTROLLER_BUTTON_B, HostPadEast},
      {SDL_CONTROLLER_BUTTON_BACK, HostPadBack},    {SDL_CONTROLLER_BUTTON_START, HostPadStart},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, HostPadUp},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, HostPadRight},
  };
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualButton(stick, c.Button, SDL_PRESSED);
    SDL_JoystickUpdate();
    EXPECT_EQ(HostReadControllers().Buttons, c.Bit) << c.Button;
    SDL_JoystickSetVirtualButton(stick, c.Button, SDL_RELEASED);
    SDL_JoystickUpdate();
  }
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickUpdate();
  const HostPadState pad = HostReadControllers();
  EXPECT_EQ(pad.Buttons, 0u);
  EXPECT_FLOAT_EQ(pad.StickX, -1.0f);
  EXPECT_FLOAT_EQ(pad.StickY, 0.0f);

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
  SDL_JoystickUpdate();
  SDL_JoystickClose(stick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  Deliver();
  const HostPadState gone = HostReadControllers();
  EXPECT_EQ(gone.Buttons, 0u);
  EXPECT_FLOAT_EQ(gone.StickX, 0.0f);
  HostUseControllers(false);
}

TEST_F(SdlDesktopTest, FilesDroppedOnTheWindowComeOutInOrder) {
  for (const char* path : {"/games/one.gb", "/games/two.zip"}) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(path);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  Deliver();
  std::string path;
  ASSERT_TRUE(HostTakeDroppedFile(path));
  EXPECT_EQ(path, "/games/one.gb");
  ASSERT_TRUE(HostTakeDroppedFile(path));
  EXPECT_EQ(path, "/games/two.zip");
  EXPECT_FALSE(HostTakeDroppedFile(path));
}

TEST_F(SdlDesktopTest, TheKeyboardIsGrabbedInFullScreenOnly) {
  EXPECT_TRUE(KeyboardGrabbed());
  PushKey(SDL_SCANCODE_F11, true);
  PushKey(SDL_SCANCODE_F11, false);
  Deliver();
  EXPECT_FALSE(KeyboardGrabbed()) << "a window";
  PushKey(SDL_SCANCODE_F11, true);
  PushKey(SDL_SCANCODE_F11, false);
  Deliver();
  EXPECT_TRUE(KeyboardGrabbed()) << "full screen again";
  HostUseWindow(true);
  ASSERT_TRUE(HostOpenScreen(320, 200, 32));
  EXPECT_FALSE(KeyboardGrabbed()) << "opened as a window";
  HostUseWindow(false);
}

}  // namespace
