#include "core/machine.h"

// Placeholder until the start-up program is assembled at build time.
const uint8_t StartupImage[StartupImageSize] = {};
