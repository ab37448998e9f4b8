#include "cart/mbc.h"

#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"

namespace {

struct MbcRoutines {
  MbcReadRoutine Read;
  MbcWriteRoutine Write;
};

// Indexed by MbcKind; kind 4 is never chosen.
constexpr MbcRoutines MbcTable[6] = {
    {MbcNoneRead, MbcNoneWrite}, {Mbc1Read, Mbc1Write}, {Mbc2Read, Mbc2Write},
    {Mbc3Read, Mbc3Write},       {MbcNoneRead, MbcNoneWrite}, {Mbc5Read, Mbc5Write},
};

}  // namespace

void SelectMbcRoutines() {
  int kind = Cart.MbcKind;
  if (kind < 0 || kind > 5) kind = 0;  // refused before the first instruction; never run
  MbcRead = MbcTable[kind].Read;
  MbcWrite = MbcTable[kind].Write;
}
