// Fault injection in the host file layer, for tests of the per-game files: a disk that fills
// up part-way through a write, a read that breaks off, and a process that ends between writing
// a temporary file and renaming it. Every fault is off at program start; only tests set them.
#pragma once
#include <cstdint>

struct HostFileFaultState {
  int64_t WriteBudget = -1;      // bytes that writes may still put into files; then ENOSPC; -1 no limit
  int64_t ReadBudget = -1;       // bytes that reads may still take from files; then EIO; -1 no limit
  bool EndBeforeRename = false;  // HostWriteFileAtomic leaves its finished temporary file in place
                                 // and returns false, as a process that ended before the rename
};

extern HostFileFaultState HostFileFaults;

// Turns every fault off.
void ResetHostFileFaults();
