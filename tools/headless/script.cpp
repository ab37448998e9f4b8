/*
 * Parses the headless runner's input script into events sorted by frame, then applies one event at
 * a time to the headless host's simulated keyboard buffer, held keys, joystick buttons and
 * joystick axes. ParseInputScript wraps the line parser so that parsing leaves the joystick-used
 * marks as they were. A caller parses once and then passes the events to ApplyScriptEvent in
 * vector order; the events keep no state of their own.
 */
#include "tools/headless/script.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "frontend/mainloop.h"
#include "host/headless.h"
#include "host/host.h"

namespace {

// Goes through unsigned char so that bytes above 127 are valid arguments to std::tolower.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ParseFrame(const std::string& word, uint64_t& frame) {
  // Only plain decimal digits are accepted, with no sign or spaces, and at most 18 of them, so the
  // value stays below 10^18 and always fits in uint64_t without strtoull overflowing.
  if (word.empty() || word.size() > 18) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  frame = std::strtoull(word.c_str(), nullptr, 10);
  return true;
}

bool ParseScriptLines(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
  events.clear();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); number++) {
    // A '#' starts a comment anywhere on a line. The counter still advances for blank and comment
    // lines, so error messages name the real line in the file.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string frameWord, nameWord, actionWord, extra;
    if (!(words >> frameWord)) continue;  // blank or comment line
    // A missing name or action leaves its word empty; the checks below report it.
    words >> nameWord >> actionWord;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    ScriptEvent event{};
    if (!ParseFrame(frameWord, event.Frame)) return fail("'" + frameWord + "' is not a frame number");
    // More than three words on a line is an error, e.g. "10 a down now".
    if (words >> extra) return fail("unexpected '" + extra + "' after the action");
    if (Lower(nameWord) == "type") {
      // "type" only accepts altf4, in any letter case.
      if (Lower(actionWord) != "altf4") return fail("only 'type altf4' can be typed");
      event.Action = ScriptTypeAltF4;
    } else {
      if (nameWord.empty()) return fail("an input name is missing");
      // ParseInputName returns nonzero when the name is unknown.
      if (ParseInputName(nameWord, event.Binding) != 0) return fail("unknown input name '" + nameWord + "'");
      if (event.Binding.Kind == InputNothing) return fail("'none' cannot be pressed");
      std::string action = Lower(actionWord);
      if (action == "down")
        event.Action = ScriptPress;
      else if (action == "up")
        event.Action = ScriptRelease;
      else
        return fail("the action must be 'down' or 'up', not '" + actionWord + "'");
    }
    events.push_back(event);
  }
  // The stable sort lets lines come in any order but keeps file order among events of the same
  // frame, so "10 a down" then "10 a up" are applied in that order.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.Frame < b.Frame; });
  return true;
}

}  // namespace

// The names are parsed as the command line parses them, which marks a named joystick as
// used; a script must not change what the program reads, so the marks are put back.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
  // The marks are saved before parsing and restored after it, whether parsing succeeded or failed.
  const uint8_t joystick1Used = Mapping.Joystick1Used, joystick2Used = Mapping.Joystick2Used;
  const bool parsed = ParseScriptLines(text, events, error);
  Mapping.Joystick1Used = joystick1Used, Mapping.Joystick2Used = joystick2Used;
  return parsed;
}

void ApplyScriptEvent(const ScriptEvent& event) {
  if (event.Action == ScriptTypeAltF4) {
    // Alt+F4 is queued as an extended key instead of being held, so it takes no up event.
    Headless.KeyBuffer.push_back(HostExtendedKey(AltF4ScanCode));
    return;
  }
  bool down = event.Action == ScriptPress;
  const InputBinding& b = event.Binding;
  if (b.Kind == InputKeyboard) {
    // The key code is masked to 0..255 so that it always indexes KeysHeld.
    Headless.KeysHeld[b.KeyCode & 0xFF] = down;
  } else if (b.Kind == InputJoystick) {
    // Only the low bit is used, so the joystick index is always 0 or 1.
    uint32_t joystick = b.Joystick & 1;
    // A button binding sets its mask bits on down and clears only those bits on up, leaving other
    // held buttons as they are. Otherwise an axis 1..4 is set to its direction and returns to 0 on
    // release; any other axis is ignored.
    if (b.ButtonMask != 0) {
      if (down)
        Headless.JoyButtons[joystick] |= b.ButtonMask;
      else
        Headless.JoyButtons[joystick] &= ~b.ButtonMask;
    } else if (b.Axis >= 1 && b.Axis <= 4) {
      Headless.JoyAxes[joystick][b.Axis - 1] = down ? float(b.Direction) : 0.0f;
    }
  }
}
