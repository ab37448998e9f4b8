#include "core/mode.h"

uint8_t AccurateMode = 0;
