// The program's entry: hands the arguments (without the program name) to the start-up
// sequence, which ends the program itself through the host. The desktop program keeps a rewind
// history unless --rewind says otherwise; the tools built on the same start-up keep none.
#include <string>
#include <vector>

#include "frontend/cmdline.h"
#include "rewind/rewind.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  Rewind.Seconds = DesktopRewindSeconds;
  RunProgram(arguments);
  return 0;
}
