// Timed input scripts for the headless runner: one event per line,
// "FRAME NAME down|up" for an input name as the command line knows it, or
// "FRAME type altf4" to type Alt+F4 into the keyboard buffer. '#' starts a comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/input.h"

enum ScriptAction : uint8_t { ScriptPress, ScriptRelease, ScriptTypeAltF4 };

struct ScriptEvent {
  uint64_t Frame;         // applied when this many V-blanks have started (0: before the first)
  ScriptAction Action;
  InputBinding Binding;   // the input pressed or released
};

// Parses a whole script; on a bad line returns false with "line N: what is wrong" in error.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);

// Applies one event to the headless host's keyboard and joysticks.
void ApplyScriptEvent(const ScriptEvent& event);
