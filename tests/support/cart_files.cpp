/*
 * Reads and writes whole files in binary for the tests, and checks whether a path exists, each
 * after NativeName has turned every backslash into a slash.
 */
#include "tests/support/cart_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

std::string NativeName(const std::string& name) {
  std::string native = name;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

std::vector<uint8_t> ReadFileBytes(const std::string& name) {
  std::ifstream file(NativeName(name), std::ios::binary);
  // A file that fails to open yields an empty vector, because the stream iterator then starts at
  // its end.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream file(NativeName(name), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool PathExists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(NativeName(name), ignored);
}
