#include "cart/hiscore.h"

void LoadHiscores() {}
void SaveHiscores() {}
