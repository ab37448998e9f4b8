#include "frontend/mainloop.h"

uint64_t TurboMark[2] = {0, 0};
uint64_t OsdExpiry = 0;
uint64_t CloseKeyCheckMark = 0;
double LastFpsUpdate = 0;

void RunMainLoop() {}
void PollInput() {}
void RunExitSequence() {}
