// gbasm's command line: assemble one source file into a raw image or a C++ array source.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/gbasm/gbasm.h"

namespace {

// Printed after every usage error on standard error, and for --help on standard output.
const char* const Usage =
    "usage: gbasm [options] -o OUTPUT SOURCE\n"
    "  -o FILE             the file to write\n"
    "  --size N            image size in bytes (decimal, $hex or 0xhex); default: up to the last byte\n"
    "  --fill N            value of the bytes that nothing writes (default 0)\n"
    "  --fix-checksums     fill in the cartridge header checksum and global checksum\n"
    "  --cpp-array NAME    write a C++ source defining `const uint8_t NAME[size]` instead of a binary\n"
    "  --cpp-include FILE  header for the C++ source to include (it declares NAME)\n";

// Collects what the options set; Options goes to AssembleFile unchanged.
struct CommandLine {
  AsmOptions Options;
  std::string Source, Output, CppArray, CppInclude;
  bool Help = false;  // --help: print the usage and do nothing else
};

// Accepts decimal, "$hex" or "0xhex". A bare "$" or "0x" is left unstripped and then fails the end
// check, since strtoull cannot read the whole text.
bool ParseNumber(const std::string& text, uint32_t& value) {
  std::string digits = text;
  int base = 10;
  if (digits.size() > 1 && digits[0] == '$') digits = digits.substr(1), base = 16;
  else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2), base = 16;
  if (digits.empty()) return false;
  char* end = nullptr;
  unsigned long long parsed = std::strtoull(digits.c_str(), &end, base);
  // strtoull would accept "-1" by negating it, so a leading minus is rejected explicitly, along
  // with any value above 32 bits.
  if (*end != '\0' || digits[0] == '-' || parsed > 0xFFFFFFFFULL) return false;
  value = uint32_t(parsed);
  return true;
}

// Always returns false, so callers can write "return UsageError(...)".
bool UsageError(const std::string& text) {
  std::fprintf(stderr, "gbasm: %s\n%s", text.c_str(), Usage);
  return false;
}

bool ParseCommandLine(int argc, char** argv, CommandLine& line) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    // The value is checked before argv[++i] is read, so an option given last on the line is
    // reported as missing its value.
    bool hasValue = i + 1 < argc;
    if (arg == "-o" || arg == "--size" || arg == "--fill" || arg == "--cpp-array" || arg == "--cpp-include") {
      if (!hasValue) return UsageError(arg + " needs a value");
      std::string value = argv[++i];
      uint32_t number = 0;
      if (arg == "-o") line.Output = value;
      else if (arg == "--cpp-array") line.CppArray = value;
      else if (arg == "--cpp-include") line.CppInclude = value;
      else if (!ParseNumber(value, number)) return UsageError("bad number '" + value + "' after " + arg);
      else if (arg == "--size") line.Options.ImageSize = number;
      else if (number > 0xFF) return UsageError("--fill takes a byte value, 0..255");
      else line.Options.FillByte = uint8_t(number);
    } else if (arg == "--fix-checksums") {
      line.Options.FixChecksums = true;
    } else if (arg == "-h" || arg == "--help") {
      // Returns at once, so later arguments are not parsed and the source and output checks are
      // skipped.
      line.Help = true;
      return true;
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else if (!line.Source.empty()) {
      return UsageError("more than one source file");
    } else {
      line.Source = arg;
    }
  }
  if (line.Source.empty()) return UsageError("no source file");
  if (line.Output.empty()) return UsageError("no output file (-o)");
  if (line.Options.ImageSize > AsmMaxImageSize) return UsageError("--size is larger than 4 MiB");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  // Exit status 2 means a usage error, 1 an assembly or write failure, and 0 success.
  if (!ParseCommandLine(argc, argv, line)) return 2;
  if (line.Help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  bool ok = AssembleFile(line.Source, line.Options);
  // Collected messages are printed whatever the outcome; only a failed assembly stops before
  // writing.
  for (const std::string& error : Asm.Errors) std::fprintf(stderr, "%s\n", error.c_str());
  if (!ok) return 1;
  // Without --cpp-array a raw binary is written and --cpp-include has no effect.
  ok = line.CppArray.empty() ? WriteBinaryFile(line.Output, Asm.Image)
                             : WriteCppArrayFile(line.Output, Asm.Image, line.CppArray, line.CppInclude, line.Source);
  return ok ? 0 : 1;
}
