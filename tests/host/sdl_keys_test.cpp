// The desktop host's own keys and focus, without a display: SDL runs its dummy video driver and
// the tests push the events a desktop would send. F11 switches between full screen and a
// window, the Pause key counts presses, losing the focus releases the held keys; and the main
// loop's comforts, fed by this host, pause on a lost focus or a Pause press and resume when the
// focus comes back or Pause is pressed again.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/quit.h"
#include "frontend/pause_window.h"
#include "frontend/speed.h"
#include "host/host.h"

namespace {

constexpr uint8_t KeyA = 30;  // PC scan code of A

SDL_Event Key(SDL_Scancode key, bool down, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  return event;
}

SDL_Event Focus(bool gained) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return event;
}

const SDL_Event F11Down = Key(SDL_SCANCODE_F11, true), F11Repeat = Key(SDL_SCANCODE_F11, true, true),
                F11Up = Key(SDL_SCANCODE_F11, false);
const SDL_Event PauseDown = Key(SDL_SCANCODE_PAUSE, true), PauseRepeat = Key(SDL_SCANCODE_PAUSE, true, true),
                PauseUp = Key(SDL_SCANCODE_PAUSE, false);
const SDL_Event ADown = Key(SDL_SCANCODE_A, true);
const SDL_Event FocusLost = Focus(false), FocusGained = Focus(true);

void Push(std::vector<SDL_Event> events) {
  for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Lets the host handle every event waiting, and drops the typed keys they made.
void Deliver() {
  while (HostTakeKey() != HostNoKey) {
  }
}

// The host's one window: the last one made, as making its renderer may replace the first.
SDL_Window* HostWindow() {
  for (Uint32 id = 256; id > 0; id--)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

bool FullScreen() {
  return (SDL_GetWindowFlags(HostWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

class SdlKeysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  static void TearDownTestSuite() { SDL_Quit(); }

  // A fresh full-screen mode with the focus, every key up, no Pause press waiting.
  void SetUp() override {
    ASSERT_TRUE(HostOpenScreen(320, 200, 32)) << SDL_GetError();
    ASSERT_NE(HostWindow(), nullptr);
    HostEnableScreenSwitchKey(true);
    Push({FocusGained, Key(SDL_SCANCODE_A, false)});
    Deliver();
    HostTakePausePresses();
    Pause = PauseState{};
    Pace = PaceState{};
    Emulation.QuitRequest = QuitNone;
  }
};

TEST_F(SdlKeysTest, KeysAndFocusAsTheHostReportsThem) {
  struct Case {
    const char* Name;
    bool SwitchKey;  // F11 free to switch the screen
    std::vector<SDL_Event> Events;
    bool FullScreen;
    uint32_t PausePresses;
    bool Focused, AHeld;
  } cases[] = {
      {"F11: a window", true, {F11Down, F11Up}, false, 0, true, false},
      {"F11 twice: full screen again", true, {F11Down, F11Up, F11Down, F11Up}, true, 0, true, false},
      {"F11 held and repeating: switched once", true, {F11Down, F11Repeat, F11Up}, false, 0, true, false},
      {"F11 bound to a button: no switch", false, {F11Down, F11Up}, true, 0, true, false},
      {"Pause: one press", true, {PauseDown, PauseUp}, true, 1, true, false},
      {"Pause held and repeating: one press", true, {PauseDown, PauseRepeat, PauseRepeat, PauseUp}, true, 1, true, false},
      {"Pause twice", true, {PauseDown, PauseUp, PauseDown, PauseUp}, true, 2, true, false},
      {"A held", true, {ADown}, true, 0, true, true},
      {"A held, focus lost: released", true, {ADown, FocusLost}, true, 0, false, false},
      {"focus lost and found again", true, {FocusLost, FocusGained}, true, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    HostEnableScreenSwitchKey(c.SwitchKey);
    Push(c.Events);
    Deliver();
    EXPECT_EQ(FullScreen(), c.FullScreen);
    if (!c.FullScreen) {
      int width = 0, height = 0;
      SDL_GetWindowSize(HostWindow(), &width, &height);
      EXPECT_EQ(width, 320);
      EXPECT_EQ(height, 200);
    }
    EXPECT_EQ(HostTakePausePresses(), c.PausePresses);
    EXPECT_EQ(HostWindowFocused(), c.Focused);
    EXPECT_EQ(HostKeyHeld(KeyA), c.AHeld);
  }
}

// The main loop's look at the comforts, with events waiting before it and events that a second
// thread sends a moment later: it returns only once a pause it entered has ended. Should a
// pause never end, the thread closes the window after a minute, which fails the row.
TEST_F(SdlKeysTest, APauseByFocusOrKeyLastsUntilItsEnd) {
  struct Case {
    const char* Name;
    std::vector<SDL_Event> Before, Later;
    bool Waits;  // whether the look waited for the later events
  } cases[] = {
      {"focus lost, found again later", {FocusLost}, {FocusGained}, true},
      {"Pause, pressed again later", {PauseDown, PauseUp}, {PauseDown, PauseUp}, true},
      {"Pause held and repeating, pressed again later", {PauseDown, PauseRepeat, PauseUp}, {PauseDown, PauseUp}, true},
      {"focus lost and found again before the look", {FocusLost, FocusGained}, {}, false},
      {"Pause pressed twice before the look", {PauseDown, PauseUp, PauseDown, PauseUp}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Push(c.Before);
    Deliver();
    std::atomic<bool> sent{false}, returned{false};
    std::thread later([&] {
      using namespace std::chrono;
      std::this_thread::sleep_for(milliseconds(200));
      if (!c.Later.empty()) {
        sent = true;
        Push(c.Later);
      }
      const auto giveUp = steady_clock::now() + minutes(1);
      while (!returned && steady_clock::now() < giveUp) std::this_thread::sleep_for(milliseconds(10));
      if (!returned) Push({SDL_Event{SDL_QUIT}});
    });
    FollowComfortKeys();
    const bool waited = sent;
    returned = true;
    later.join();
    EXPECT_EQ(Emulation.QuitRequest, QuitNone) << "the pause did not end";
    EXPECT_EQ(waited, c.Waits);
    EXPECT_EQ(Pause.PausedByHand, 0);
    EXPECT_EQ(Pause.PausedByFocus, 0);
  }
}

}  // namespace
