// The program's entry: hands the arguments (without the program name) to the start-up
// sequence, which ends the program itself through the host.
#include <string>
#include <vector>

#include "frontend/cmdline.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  RunProgram(arguments);
  return 0;
}
