// Writing the image: a raw binary, or a C++ source that defines it as an array. Both go
// through a temporary file and a rename, so that a failed write leaves no half file.
#include <cstdio>
#include <string>

#include "tools/gbasm/gbasm.h"

namespace {

// Writes everything to "path.tmp" and renames it over path only after the write and the close have
// both succeeded. On any failure the temporary file is removed and path is left as it was.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "gbasm: cannot create '%s'\n", temporary.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs even after a failed fwrite, so the file is always closed. Its result counts
  // because buffered data can fail to be written only when the file is closed.
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "gbasm: cannot write '%s'\n", path.c_str());
  }
  return ok;
}

}  // namespace

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& image) {
  // Copies the image bytes into a string for WriteWhole.
  return WriteWhole(path, std::string(image.begin(), image.end()));
}

bool WriteCppArrayFile(const std::string& path, const std::vector<uint8_t>& image, const std::string& name,
                       const std::string& header, const std::string& sourceName) {
  std::string text = "// Assembled by gbasm from " + sourceName + "; edit that file, not this one.\n";
  text += header.empty() ? "#include <cstdint>\n" : "#include \"" + header + "\"\n";
  std::string declarator = name + "[" + std::to_string(image.size()) + "]";
  // The size goes into both declarations, e.g. name Boot with 256 bytes gives "Boot[256]". The
  // extern declaration gives the const array external linkage, which a const at namespace scope
  // would otherwise lack.
  text += "\nextern const uint8_t " + declarator + ";\nconst uint8_t " + declarator + " = {\n";
  for (size_t row = 0; row < image.size(); row += 16) {
    char rowComment[40];
    std::snprintf(rowComment, sizeof rowComment, "    /* 0x%04zX */", row);
    text += rowComment;
    for (size_t i = row; i < row + 16 && i < image.size(); i++) {
      char byte[8];
      std::snprintf(byte, sizeof byte, " 0x%02X,", image[i]);
      text += byte;
    }
    text += "\n";
  }
  text += "};\n";
  return WriteWhole(path, text);
}
