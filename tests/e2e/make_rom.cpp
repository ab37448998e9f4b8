// Writes a small cartridge that runs forever, for driving the desktop program from outside.
#include "tests/support/cartbuilder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  WriteImageFile(argv[1], TestCart().Title("E2E").LoopForever().Build());
  return 0;
}
