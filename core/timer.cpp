#include "core/timer.h"

void TickTimer() {}
