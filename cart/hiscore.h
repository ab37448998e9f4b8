// Hiscore memory: a few bytes of work or high RAM kept per game for a fixed list of games.
#pragma once

void LoadHiscores();
void SaveHiscores();
