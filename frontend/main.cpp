#include <string>
#include <vector>

#include "frontend/cmdline.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  RunProgram(arguments);
  return 0;
}
