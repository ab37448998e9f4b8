// The desktop host on SDL2: a full-screen window (or, on request, a resizable one) showing an
// in-memory framebuffer in the mode's shape, the keyboard as PC scan codes with a buffer of
// typed keys (grabbed in full screen), two joysticks, game controllers through SDL's controller
// database, files dropped on the window, the monotonic clock and the program's end. Files and
// folders live in host/files.cpp and host/folders.cpp.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "host/host.h"
#include "video/font.h"

namespace {

// The full-screen modes the program may ask for, smallest first.
struct ModeSize {
  uint32_t Width, Height;
};
constexpr ModeSize ModeSizes[] = {{320, 200}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

// SDL's key positions and the PC scan codes (set 1 make codes; 125..127 for the Windows and
// menu keys) that the emulator knows them by. Both Ctrl keys, both Alt keys and both Enter
// keys share a code; the keypad keys share theirs with the cursor block, as on a PC.
struct KeyCode {
  SDL_Scancode Sdl;
  uint8_t Pc;
};
constexpr KeyCode KeyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},          {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},          {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},         {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},    {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},         {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},         {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},         {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_KP_ENTER, 28},   {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_RCTRL, 29},     {SDL_SCANCODE_A, 30},          {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},         {SDL_SCANCODE_F, 33},          {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},         {SDL_SCANCODE_J, 36},          {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},         {SDL_SCANCODE_SEMICOLON, 39},  {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_LSHIFT, 42},     {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},         {SDL_SCANCODE_X, 45},          {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},         {SDL_SCANCODE_B, 48},          {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},         {SDL_SCANCODE_COMMA, 51},      {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},     {SDL_SCANCODE_KP_DIVIDE, 53},  {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},     {SDL_SCANCODE_RALT, 56},
    {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_CAPSLOCK, 58},   {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},        {SDL_SCANCODE_F3, 61},         {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},        {SDL_SCANCODE_F6, 64},         {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},        {SDL_SCANCODE_F9, 67},         {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_KP_7, 71},      {SDL_SCANCODE_UP, 72},         {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_PAGEUP, 73},    {SDL_SCANCODE_KP_9, 73},       {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_LEFT, 75},      {SDL_SCANCODE_KP_4, 75},       {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_RIGHT, 77},     {SDL_SCANCODE_KP_6, 77},       {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_END, 79},       {SDL_SCANCODE_KP_1, 79},       {SDL_SCANCODE_DOWN, 80},
    {SDL_SCANCODE_KP_2, 80},      {SDL_SCANCODE_PAGEDOWN, 81},   {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_INSERT, 82},    {SDL_SCANCODE_KP_0, 82},       {SDL_SCANCODE_DELETE, 83},
    {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},       {SDL_SCANCODE_LGUI, 125},      {SDL_SCANCODE_RGUI, 126},
    {SDL_SCANCODE_APPLICATION, 127},
};

// Keys that a PC keyboard never puts into the buffer of typed keys on their own.
constexpr uint8_t ShiftAndLockCodes[] = {29, 42, 54, 56, 58, 69, 70, 125, 126};

constexpr uint8_t AltF4Code = 0x6B;           // the extended code of Alt+F4
constexpr size_t KeyBufferCapacity = 16;      // typed keys kept; more are dropped, as a PC does
constexpr double PumpIntervalSeconds = 0.002; // at most this old are the held keys at a poll
constexpr uint32_t TextCell = 8;              // pixels per text row and column
constexpr uint32_t InkColor = 0xFFFFFFFF, OutlineColor = 0xFF000000;  // light on the dark border

struct SdlHostState {
  bool VideoTried = false, VideoReady = false;
  bool JoysticksTried = false;
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Picture = nullptr;      // the framebuffer as the display gets it
  SDL_Texture* Text = nullptr;         // the line printed with HostPrintAt, or none
  uint32_t TextWidth = 0, TextX = 0, TextY = 0;
  uint32_t Width = 0, Height = 0;      // the open mode
  uint8_t Depth = 0;                   // 4, 8, 16 or 32
  std::vector<uint8_t> Framebuffer;    // Width * Height elements of the depth
  uint32_t Palette[256] = {};          // 0xAARRGGBB, for 4- and 8-bit modes
  bool SdlKeyDown[SDL_NUM_SCANCODES] = {};
  bool KeysHeld[256] = {};             // by PC scan code
  std::deque<int> KeyBuffer;           // typed keys, HostTakeKey's values
  SDL_Joystick* Joysticks[2] = {nullptr, nullptr};
  double LastPump = 0;                 // host seconds
  // Desktop comforts
  bool WindowWanted = false;           // HostUseWindow: open as a window
  bool InWindow = false;               // the screen is a window now (F11 switches)
  bool SwitchKey = true;               // F11 switches window and full screen
  bool MouseHideAsked = false;         // HostHideMouse was called: no pointer in full screen
  bool Focused = true;                 // the window has the keyboard focus
  uint32_t PausePresses = 0;           // Pause presses not taken yet
  SDL_Rect PictureArea{0, 0, 0, 0};    // the emulated picture on the mode's screen, mode pixels
  uint32_t PictureWidth = 0, PictureHeight = 0;  // its size in emulated pixels
  // The user's desktop
  bool ControllersWanted = false;      // HostUseControllers: controllers are opened and read
  std::vector<SDL_GameController*> Controllers;  // open, in the order they came
  std::deque<std::string> DroppedFiles;  // paths dropped on the window, not taken yet
};
SdlHostState Sdl;

// Set by a closed window and by SIGINT and SIGTERM, whose handlers are installed at program
// start; SDL leaves handlers that are already there in place.
volatile std::sig_atomic_t QuitSignalled = 0;

void OnQuitSignal(int) { QuitSignalled = 1; }

bool CatchQuitSignals() {
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);
  return true;
}
const bool QuitSignalsCaught = CatchQuitSignals();

// The colours an indexed mode starts with, before the program sets its own: the sixteen
// standard colours of a PC display, the rest black. A message shown before the program sets
// its palette entries (a faulty palette file) is then drawn in cyan on black, not black on
// black.
constexpr uint32_t StandardColors[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

uint32_t BytesPerPixel(uint8_t depth) { return depth == 32 ? 4 : depth == 16 ? 2 : 1; }

uint16_t To565(uint32_t argb) {
  return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

// Whether SDL's video works on a real display. SDL falls back to drivers without one
// ("offscreen", "dummy") when no display is reachable; those count as no display unless
// SDL_VIDEODRIVER asks for them by name.
bool VideoReady() {
  if (!Sdl.VideoTried) {
    Sdl.VideoTried = true;
    SDL_SetMainReady();
    Sdl.VideoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const char* driver = Sdl.VideoReady ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    bool displayless = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (displayless && !(requested && SDL_strcasecmp(requested, driver) == 0)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      Sdl.VideoReady = false;
    }
  }
  return Sdl.VideoReady;
}

uint8_t PcCode(SDL_Scancode scancode) {
  for (const KeyCode& key : KeyCodes)
    if (key.Sdl == scancode) return key.Pc;
  return 0;
}

bool IsShiftOrLock(uint8_t code) {
  for (uint8_t c : ShiftAndLockCodes)
    if (c == code) return true;
  return false;
}

void PushKey(int key) {
  // Alt+F4 always gets in, so that closing with the keyboard is never lost.
  if (Sdl.KeyBuffer.size() < KeyBufferCapacity || key == HostExtendedKey(AltF4Code)) Sdl.KeyBuffer.push_back(key);
}

// The typed key of a key press: its character for the keys that type one, its extended
// code for the others, nothing for shift and lock keys.
int TypedKey(const SDL_KeyboardEvent& event, uint8_t code) {
  SDL_Keycode symbol = event.keysym.sym;
  uint16_t modifiers = event.keysym.mod;
  if (symbol == SDLK_F4 && (modifiers & KMOD_ALT)) return HostExtendedKey(AltF4Code);
  if (symbol >= 'a' && symbol <= 'z') {
    bool upper = ((modifiers & KMOD_SHIFT) != 0) != ((modifiers & KMOD_CAPS) != 0);
    return upper ? int(symbol - 'a' + 'A') : int(symbol);
  }
  if ((symbol >= ' ' && symbol <= '~') || symbol == SDLK_RETURN || symbol == SDLK_BACKSPACE || symbol == SDLK_TAB ||
      symbol == SDLK_ESCAPE)
    return int(symbol);
  if (code == 0 || IsShiftOrLock(code)) return HostNoKey;
  return HostExtendedKey(code);
}

void SwitchScreen();

// A controller device index (as SDL numbers the devices now) is opened unless it is open already.
void OpenController(int device) {
  if (!SDL_IsGameController(device)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
  for (SDL_GameController* open : Sdl.Controllers)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id) return;
  if (SDL_GameController* controller = SDL_GameControllerOpen(device)) Sdl.Controllers.push_back(controller);
}

void CloseController(SDL_JoystickID id) {
  for (size_t i = 0; i < Sdl.Controllers.size(); i++) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Sdl.Controllers[i])) != id) continue;
    SDL_GameControllerClose(Sdl.Controllers[i]);
    Sdl.Controllers.erase(Sdl.Controllers.begin() + long(i));
    return;
  }
}

void OnKey(const SDL_KeyboardEvent& event, bool down) {
  SDL_Scancode scancode = event.keysym.scancode;
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  if (down && !event.repeat && scancode == SDL_SCANCODE_PAUSE) Sdl.PausePresses++;
  if (down && !event.repeat && scancode == SDL_SCANCODE_F11 && Sdl.SwitchKey) SwitchScreen();
  Sdl.SdlKeyDown[scancode] = down;
  uint8_t code = PcCode(scancode);
  if (code != 0) {
    bool held = false;
    for (const KeyCode& key : KeyCodes)
      if (key.Pc == code && Sdl.SdlKeyDown[key.Sdl]) held = true;
    Sdl.KeysHeld[code] = held;
  }
  if (down && !event.repeat) {
    int typed = TypedKey(event, code);
    if (typed != HostNoKey) PushKey(typed);
  }
}

void ReleaseAllKeys() {
  for (bool& down : Sdl.SdlKeyDown) down = false;
  for (bool& held : Sdl.KeysHeld) held = false;
}

void RenderScreen();

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // the window was closed
      QuitSignalled = 1;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      OnKey(event.key, event.type == SDL_KEYDOWN);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (Sdl.ControllersWanted) OpenController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      break;
    case SDL_DROPFILE:
      if (event.drop.file) {
        Sdl.DroppedFiles.push_back(event.drop.file);
        SDL_free(event.drop.file);
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAllKeys();
        Sdl.Focused = false;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Sdl.Focused = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        RenderScreen();
      break;
    default:
      break;
  }
}

void PumpEvents() {
  Sdl.LastPump = HostClockSeconds();
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

// Pumps unless that was done a moment ago: for calls made many times in a row.
void PumpEventsSoon() {
  if (HostClockSeconds() - Sdl.LastPump >= PumpIntervalSeconds) PumpEvents();
}

// Copies the framebuffer into the picture texture in its colours.
void UploadFramebuffer() {
  if (!Sdl.Picture) return;
  if (Sdl.Depth > 8) {
    SDL_UpdateTexture(Sdl.Picture, nullptr, Sdl.Framebuffer.data(), int(Sdl.Width * BytesPerPixel(Sdl.Depth)));
    return;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(Sdl.Picture, nullptr, &pixels, &pitch) != 0) return;
  const uint8_t* source = Sdl.Framebuffer.data();
  for (uint32_t y = 0; y < Sdl.Height; y++) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
    for (uint32_t x = 0; x < Sdl.Width; x++) row[x] = Sdl.Palette[source[x]];
    source += Sdl.Width;
  }
  SDL_UnlockTexture(Sdl.Picture);
}

// Where a window shows the emulated picture: at the largest whole scale that fits (at least
// 1), centred; the rest of the window is the border colour.
SDL_Rect WindowPicturePlace() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(Sdl.Renderer, &width, &height);
  if (Sdl.PictureWidth == 0 || Sdl.PictureHeight == 0) return {0, 0, int(Sdl.Width), int(Sdl.Height)};
  int scale = std::min(width / int(Sdl.PictureWidth), height / int(Sdl.PictureHeight));
  if (scale < 1) scale = 1;
  const int placedWidth = scale * int(Sdl.PictureWidth), placedHeight = scale * int(Sdl.PictureHeight);
  return {(width - placedWidth) / 2, (height - placedHeight) / 2, placedWidth, placedHeight};
}

// Brings the picture, the border bars and the printed line to the display. In full screen the
// whole mode fills the display with its aspect kept; a window shows the emulated picture alone.
void RenderScreen() {
  if (!Sdl.Renderer) return;
  uint32_t border = Sdl.Depth <= 8 ? Sdl.Palette[14] : 0xFF000000;
  SDL_SetRenderDrawColor(Sdl.Renderer, uint8_t(border >> 16), uint8_t(border >> 8), uint8_t(border), 0xFF);
  SDL_RenderClear(Sdl.Renderer);
  if (Sdl.InWindow && Sdl.PictureArea.w > 0) {
    const SDL_Rect place = WindowPicturePlace();
    SDL_RenderCopy(Sdl.Renderer, Sdl.Picture, &Sdl.PictureArea, &place);
  } else {
    SDL_RenderCopy(Sdl.Renderer, Sdl.Picture, nullptr, nullptr);
  }
  if (Sdl.Text) {
    SDL_Rect place{int(Sdl.TextX), int(Sdl.TextY), int(Sdl.TextWidth), int(TextCell + 2)};
    SDL_RenderCopy(Sdl.Renderer, Sdl.Text, nullptr, &place);
  }
  SDL_RenderPresent(Sdl.Renderer);
}

bool FontInk(int glyph, int row, int column) {
  if (glyph < 0 || row < 0 || row > 7 || column < 0 || column > 7) return false;
  return (MessageFont[glyph][row] >> column) & 1;
}

// Draws the line with the built-in font, light ink outlined in black, into a texture of its
// own (one pixel of outline all round). It is shown at its text row and column of the mode's
// screen, which lies on the border above the emulated screen.
void MakeTextTexture(const std::string& text) {
  if (Sdl.Text) SDL_DestroyTexture(Sdl.Text);
  Sdl.Text = nullptr;
  if (!Sdl.Renderer || text.empty()) return;
  uint32_t width = uint32_t(text.size()) * TextCell + 2, height = TextCell + 2;
  std::vector<uint32_t> pixels(size_t(width) * height, 0);
  for (size_t i = 0; i < text.size(); i++) {
    int code = (unsigned char)text[i];
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (code < FontFirstCode || code > FontLastCode) continue;
    int glyph = code - FontFirstCode;
    for (int row = -1; row <= 8; row++) {
      for (int column = -1; column <= 8; column++) {
        uint32_t color = 0;
        if (FontInk(glyph, row, column)) {
          color = InkColor;
        } else if (FontInk(glyph, row - 1, column) || FontInk(glyph, row + 1, column) ||
                   FontInk(glyph, row, column - 1) || FontInk(glyph, row, column + 1)) {
          color = OutlineColor;
        }
        if (color == 0) continue;
        size_t x = i * TextCell + size_t(column + 1), y = size_t(row + 1);
        uint32_t& pixel = pixels[y * width + x];
        if (pixel != InkColor) pixel = color;
      }
    }
  }
  Sdl.Text = SDL_CreateTexture(Sdl.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, int(width), int(height));
  if (!Sdl.Text) return;
  SDL_SetTextureBlendMode(Sdl.Text, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(Sdl.Text, nullptr, pixels.data(), int(width * 4));
  Sdl.TextWidth = width;
}

// The pointer shows in a window and hides in full screen once the program asked for that.
void ApplyPointer() { SDL_ShowCursor(Sdl.InWindow || !Sdl.MouseHideAsked ? SDL_ENABLE : SDL_DISABLE); }

// In full screen the keyboard is grabbed, so that the desktop's own shortcuts (Alt+Tab,
// Ctrl+Alt+arrows) reach the game; F11 and the quit keys are the program's and still work.
void ApplyKeyboardGrab() {
  if (Sdl.Window) SDL_SetWindowKeyboardGrab(Sdl.Window, Sdl.InWindow ? SDL_FALSE : SDL_TRUE);
}

// The renderer's coordinates: the mode's in full screen (scaled to the display, bars around),
// the window's own pixels in a window.
void ApplyLayout() {
  if (Sdl.InWindow)
    SDL_RenderSetLogicalSize(Sdl.Renderer, 0, 0);
  else
    SDL_RenderSetLogicalSize(Sdl.Renderer, int(Sdl.Width), int(Sdl.Height));
}

// The display the window is on; the first one before there is a window, or when SDL cannot tell.
int WindowDisplay() {
  const int display = Sdl.Window ? SDL_GetWindowDisplayIndex(Sdl.Window) : 0;
  return display < 0 ? 0 : display;
}

SDL_Rect DisplayBounds() {
  SDL_Rect bounds{0, 0, int(Sdl.Width), int(Sdl.Height)};
  SDL_GetDisplayBounds(WindowDisplay(), &bounds);
  return bounds;
}

// F11: a window of the mode's size, centred, or the whole display. The window is also moved
// and sized to the display before full screen is asked for, so that it covers the display
// where no window manager carries out the request.
void SwitchScreen() {
  if (!Sdl.Window || !Sdl.Renderer) return;
  Sdl.InWindow = !Sdl.InWindow;
  if (Sdl.InWindow) {
    SDL_SetWindowFullscreen(Sdl.Window, 0);
    SDL_SetWindowResizable(Sdl.Window, SDL_TRUE);
    SDL_SetWindowSize(Sdl.Window, int(Sdl.Width), int(Sdl.Height));
    const int display = WindowDisplay();
    SDL_SetWindowPosition(Sdl.Window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  } else {
    const SDL_Rect bounds = DisplayBounds();
    SDL_SetWindowPosition(Sdl.Window, bounds.x, bounds.y);
    SDL_SetWindowSize(Sdl.Window, bounds.w, bounds.h);
    SDL_SetWindowFullscreen(Sdl.Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  ApplyLayout();
  ApplyPointer();
  ApplyKeyboardGrab();
  RenderScreen();
}

void CloseScreen() {
  if (Sdl.Text) SDL_DestroyTexture(Sdl.Text);
  if (Sdl.Picture) SDL_DestroyTexture(Sdl.Picture);
  if (Sdl.Renderer) SDL_DestroyRenderer(Sdl.Renderer);
  if (Sdl.Window) SDL_DestroyWindow(Sdl.Window);
  Sdl.Text = nullptr, Sdl.Picture = nullptr, Sdl.Renderer = nullptr, Sdl.Window = nullptr;
}

// The joystick in slot 0 or 1, opened (again) when one is plugged in; null when none is.
SDL_Joystick* Joystick(uint32_t slot) {
  if (!Sdl.JoysticksTried) {
    Sdl.JoysticksTried = true;
    SDL_SetMainReady();
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  }
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return nullptr;
  SDL_Joystick*& stick = Sdl.Joysticks[slot];
  if (stick && SDL_JoystickGetAttached(stick)) return stick;
  if (stick) SDL_JoystickClose(stick);
  stick = int(slot) < SDL_NumJoysticks() ? SDL_JoystickOpen(int(slot)) : nullptr;
  return stick;
}

float AxisPosition(Sint16 value) {
  float position = float(value) / 32767.0f;
  return position < -1.0f ? -1.0f : position;
}

}  // namespace

// ---- Graphics screen -------------------------------------------------------

bool HostListMode(uint8_t depth, uint32_t index, uint32_t& width, uint32_t& height) {
  if (depth != 4 && depth != 8 && depth != 16 && depth != 32) return false;
  if (!VideoReady()) return false;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
  uint32_t listed = 0;
  for (const ModeSize& mode : ModeSizes) {
    if (mode.Width > uint32_t(desktop.w) || mode.Height > uint32_t(desktop.h)) continue;
    if (listed++ == index) {
      width = mode.Width;
      height = mode.Height;
      return true;
    }
  }
  return false;
}

bool HostOpenScreen(uint32_t width, uint32_t height, uint8_t depth) {
  if (!VideoReady() || width == 0 || height == 0) return false;
  CloseScreen();
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the emulator paces its own frames
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Shown only once its renderer exists: making a renderer may replace the window. It is made
  // as large as the desktop and placed at its corner, so that it covers the whole screen also
  // where no window manager carries out the full-screen request; with --window it is a
  // resizable window of the mode's size instead.
  SDL_DisplayMode desktop;
  int windowWidth = int(width), windowHeight = int(height);
  Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN;
  Sdl.InWindow = Sdl.WindowWanted;
  if (Sdl.InWindow)
    flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  else if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    windowWidth = desktop.w, windowHeight = desktop.h;
  Sdl.Window = SDL_CreateWindow("Lumo", SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0), windowWidth,
                                windowHeight, flags);
  if (Sdl.Window) {
    Sdl.Renderer = SDL_CreateRenderer(Sdl.Window, -1, 0);
    if (!Sdl.Renderer) Sdl.Renderer = SDL_CreateRenderer(Sdl.Window, -1, SDL_RENDERER_SOFTWARE);
  }
  Uint32 format = depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888;
  Sdl.Width = width;  // the layout below needs the mode's size
  Sdl.Height = height;
  if (Sdl.Renderer) {
    ApplyLayout();  // in full screen: the whole display, aspect kept, bars
    Sdl.Picture = SDL_CreateTexture(Sdl.Renderer, format, SDL_TEXTUREACCESS_STREAMING, int(width), int(height));
  }
  if (!Sdl.Picture) {
    CloseScreen();
    return false;
  }
  SDL_ShowWindow(Sdl.Window);
  SDL_RaiseWindow(Sdl.Window);
  ApplyKeyboardGrab();
  Sdl.Depth = depth;
  Sdl.Framebuffer.assign(size_t(width) * height * BytesPerPixel(depth), 0);
  for (uint32_t i = 0; i < 256; i++) Sdl.Palette[i] = i < 16 ? StandardColors[i] : 0xFF000000;
  UploadFramebuffer();
  RenderScreen();
  PumpEvents();
  return true;
}

void HostHideMouse() {
  Sdl.MouseHideAsked = true;
  ApplyPointer();
}

void HostSetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  Sdl.Palette[index] = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

void HostFillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t colorIndex) {
  uint32_t argb = Sdl.Palette[colorIndex];
  uint32_t bytes = BytesPerPixel(Sdl.Depth);
  for (uint32_t y = y0; y <= y1 && y < Sdl.Height; y++) {
    for (uint32_t x = x0; x <= x1 && x < Sdl.Width; x++) {
      uint8_t* pixel = Sdl.Framebuffer.data() + (size_t(y) * Sdl.Width + x) * bytes;
      if (bytes == 4) {
        *reinterpret_cast<uint32_t*>(pixel) = argb;
      } else if (bytes == 2) {
        *reinterpret_cast<uint16_t*>(pixel) = To565(argb);
      } else {
        *pixel = colorIndex;
      }
    }
  }
}

void* HostFramebuffer() { return Sdl.Framebuffer.data(); }

void HostLockFramebuffer() {}

void HostUnlockFramebuffer() {
  UploadFramebuffer();
  RenderScreen();
  PumpEventsSoon();
}

void HostPrintAt(uint32_t row, uint32_t column, const std::string& text) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  Sdl.TextX = column * TextCell;
  Sdl.TextY = row * TextCell;
  MakeTextTexture(line);
  if (Sdl.Window) SDL_SetWindowTitle(Sdl.Window, line.empty() ? "Lumo" : ("Lumo - " + line).c_str());
  RenderScreen();
}

void HostPrintConsole(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// ---- Keyboard ---------------------------------------------------------------

bool HostKeyHeld(uint8_t scanCode) {
  PumpEventsSoon();
  return Sdl.KeysHeld[scanCode];
}

int HostTakeKey() {
  PumpEvents();
  if (Sdl.KeyBuffer.empty()) return HostNoKey;
  int key = Sdl.KeyBuffer.front();
  Sdl.KeyBuffer.pop_front();
  return key;
}

bool HostKeyAvailable() {
  PumpEvents();
  return !Sdl.KeyBuffer.empty();
}

// ---- Joysticks ----------------------------------------------------------------

// An absent joystick reads as centred with no button held, so that unplugging a pad does
// not hold every button bound to it.
void HostReadJoystick(uint32_t joystick, uint32_t& buttons, float axes[4]) {
  PumpEvents();
  buttons = 0;
  for (int i = 0; i < 4; i++) axes[i] = 0;
  SDL_Joystick* stick = joystick < 2 ? Joystick(joystick) : nullptr;
  if (!stick) return;
  SDL_JoystickUpdate();
  int axisCount = SDL_JoystickNumAxes(stick);
  for (int i = 0; i < 4 && i < axisCount; i++) axes[i] = AxisPosition(SDL_JoystickGetAxis(stick, i));
  int buttonCount = SDL_JoystickNumButtons(stick);
  for (int i = 0; i < 16 && i < buttonCount; i++)
    if (SDL_JoystickGetButton(stick, i)) buttons |= 1u << i;
  if (SDL_JoystickNumHats(stick) > 0) {  // the hat drives axes 1 and 2 at full deflection
    Uint8 hat = SDL_JoystickGetHat(stick, 0);
    if (hat & SDL_HAT_LEFT) axes[0] = -1.0f;
    if (hat & SDL_HAT_RIGHT) axes[0] = 1.0f;
    if (hat & SDL_HAT_UP) axes[1] = -1.0f;
    if (hat & SDL_HAT_DOWN) axes[1] = 1.0f;
  }
}

// ---- Clock --------------------------------------------------------------------

double HostClockSeconds() {
  using namespace std::chrono;
  return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1e6;
}

HostDateTime HostLocalDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

int64_t HostUnixTime() { return int64_t(std::time(nullptr)); }

// The speed limiter sleeps 1 ms at a time, about a thousand times a second: the events are
// pumped at most every PumpIntervalSeconds meanwhile, as for the held keys.
void HostSleepMs(uint32_t milliseconds) {
  PumpEventsSoon();
  SDL_Delay(milliseconds);
}

// ---- Observers for tools -------------------------------------------------------------

void HostFrameStarted() {}

void HostSerialSent(uint8_t) {}

// ---- Desktop comforts --------------------------------------------------------------

void HostUseWindow(bool window) { Sdl.WindowWanted = window; }

void HostSetPictureArea(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t pictureWidth,
                        uint32_t pictureHeight) {
  Sdl.PictureArea = {int(x), int(y), int(width), int(height)};
  Sdl.PictureWidth = pictureWidth;
  Sdl.PictureHeight = pictureHeight;
  if (Sdl.Window) SDL_SetWindowMinimumSize(Sdl.Window, int(pictureWidth), int(pictureHeight));
  RenderScreen();
}

void HostEnableScreenSwitchKey(bool enabled) { Sdl.SwitchKey = enabled; }

uint32_t HostTakePausePresses() {
  PumpEventsSoon();
  const uint32_t presses = Sdl.PausePresses;
  Sdl.PausePresses = 0;
  return presses;
}

bool HostWindowFocused() { return Sdl.Focused; }

void HostWaitEvents(uint32_t milliseconds) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Delay(milliseconds);
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, int(milliseconds))) HandleEvent(event);
  PumpEvents();
}

double HostDisplayRate() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(WindowDisplay(), &mode) != 0) return 0;
  return mode.refresh_rate;
}

// ---- The user's desktop --------------------------------------------------------------

void HostUseControllers(bool use) {
  Sdl.ControllersWanted = use;
  if (!use) {
    for (SDL_GameController* controller : Sdl.Controllers) SDL_GameControllerClose(controller);
    Sdl.Controllers.clear();
    return;
  }
  SDL_SetMainReady();
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  for (int device = 0; device < SDL_NumJoysticks(); device++) OpenController(device);
}

HostPadState HostReadControllers() {
  PumpEventsSoon();
  HostPadState pad{0, 0.0f, 0.0f};
  struct PadButton {
    SDL_GameControllerButton Sdl;
    uint32_t Bit;
  };
  static constexpr PadButton PadButtons[] = {
      {SDL_CONTROLLER_BUTTON_A, HostPadSouth},         {SDL_CONTROLLER_BUTTON_B, HostPadEast},
      {SDL_CONTROLLER_BUTTON_X, HostPadWest},          {SDL_CONTROLLER_BUTTON_Y, HostPadNorth},
      {SDL_CONTROLLER_BUTTON_BACK, HostPadBack},       {SDL_CONTROLLER_BUTTON_START, HostPadStart},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, HostPadUp},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, HostPadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, HostPadLeft},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, HostPadRight},
  };
  float furthest = 0;
  for (SDL_GameController* controller : Sdl.Controllers) {
    for (const PadButton& button : PadButtons)
      if (SDL_GameControllerGetButton(controller, button.Sdl)) pad.Buttons |= button.Bit;
    const float x = AxisPosition(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    const float y = AxisPosition(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    if (x * x + y * y > furthest) {
      furthest = x * x + y * y;
      pad.StickX = x, pad.StickY = y;
    }
  }
  return pad;
}

bool HostTakeDroppedFile(std::string& path) {
  PumpEventsSoon();
  if (Sdl.DroppedFiles.empty()) return false;
  path = Sdl.DroppedFiles.front();
  Sdl.DroppedFiles.pop_front();
  return true;
}

// ---- Program ----------------------------------------------------------------------

bool HostQuitRequested() {
  PumpEventsSoon();
  return QuitSignalled != 0;
}

void HostExit(int code) {
  CloseScreen();
  SDL_Quit();
  std::exit(code);
}
