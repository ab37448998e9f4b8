// The machine's behaviour mode: the default rules, or the published console behaviour where it
// differs (--accurate). Read once at start-up, where each subsystem picks its tables and routines.
#pragma once
#include <cstdint>

extern uint8_t AccurateMode;  // 0 or 1; 1 with --accurate
