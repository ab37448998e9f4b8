// The driver: reads the source with its INCLUDE files, runs the two passes (the first lays
// out every byte and defines the labels, the second writes the bytes), and finishes the
// image with the cartridge checksums when asked.
#include <algorithm>
#include <cstdio>

#include "tools/gbasm/gbasm.h"

// The one shared assembler state. Loading, both passes and every directive read and write it, and
// AssembleFile and AssembleText reset it.
AssemblerState Asm;

namespace {

// The header checksum covers 0x0134..0x014C inclusive, which is 25 bytes.
constexpr uint32_t HeaderChecksumStart = 0x0134;
constexpr uint32_t HeaderChecksumLast = 0x014C;
constexpr uint32_t HeaderChecksumAt = 0x014D;
constexpr uint32_t GlobalChecksumAt = 0x014E;  // two bytes, high byte first

// Prints at least four hex digits after '$'; larger values grow, so 0x12345 prints as "$12345".
std::string HexAddress(int64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "$%04llX", static_cast<unsigned long long>(value));
  return text;
}

// Keeps at most AsmMaxErrors messages plus one closing "too many errors" entry. Later calls add
// nothing, and the presence of that entry is what TooManyErrors detects.
void AddError(const std::string& text) {
  if (Asm.Errors.size() < AsmMaxErrors) Asm.Errors.push_back(text);
  else if (Asm.Errors.size() == AsmMaxErrors) Asm.Errors.push_back("too many errors; giving up");
}

bool TooManyErrors() { return Asm.Errors.size() > AsmMaxErrors; }

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // A path without a slash resolves includes against "."; for example, "src/main.asm" gives "src".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Declared ahead because LoadText and LoadFileAt call each other for each INCLUDE.
bool LoadFileAt(const std::string& path, const std::string& where, uint32_t depth);

// Recognises `INCLUDE "file"` standing alone on a line; name receives the file.
bool IsIncludeLine(const std::string& text, std::string& name) {
  size_t pos = text.find_first_not_of(" \t");
  // The keyword is matched case-insensitively against its first 7 characters.
  if (pos == std::string::npos || text.size() - pos < 7 || UpperCase(text.substr(pos, 7)) != "INCLUDE") return false;
  size_t open = text.find_first_not_of(" \t", pos + 7);
  // At least one blank must follow the keyword (open == pos + 7 is refused), so INCLUDE"x" and
  // INCLUDEX "x" are not includes.
  if (open == std::string::npos || open == pos + 7 || text[open] != '"') return false;
  size_t close = text.find('"', open + 1);
  if (close == std::string::npos) return false;
  size_t rest = text.find_first_not_of(" \t\r", close + 1);
  // After the closing quote, only blanks, a carriage return or a ';' comment may follow.
  if (rest != std::string::npos && text[rest] != ';') return false;
  name = text.substr(open + 1, close - open - 1);
  return true;
}

bool LoadText(const std::string& text, const std::string& fileName, const std::string& baseDir, uint32_t depth) {
  bool ok = true;
  uint32_t number = 0;
  size_t start = 0;
  // A text ending in '\n' yields one final empty line, and an empty text yields one empty line.
  // Numbers count from 1 within each file.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    number++;
    std::string include;
    if (IsIncludeLine(line, include)) {
      // Relative names resolve against the including file's directory, not the working directory.
      std::string path = include[0] == '/' ? include : baseDir + "/" + include;
      // LoadFileAt runs before && ok, so every INCLUDE is still tried and reported after an
      // earlier one failed.
      ok = LoadFileAt(path, fileName + ":" + std::to_string(number), depth + 1) && ok;
    } else {
      Asm.Lines.push_back(SourceLine{fileName, number, line});
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return ok;
}

bool LoadFileAt(const std::string& path, const std::string& where, uint32_t depth) {
  // Errors point at the including "file:line" when there is one, otherwise at the path itself.
  std::string prefix = where.empty() ? path + ": error: " : where + ": error: ";
  // Checked before opening, so a file that includes itself stops after AsmMaxIncludeDepth levels
  // with one error.
  if (depth > AsmMaxIncludeDepth) {
    AddError(prefix + "INCLUDE nested more than " + std::to_string(AsmMaxIncludeDepth) + " deep");
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    AddError(prefix + "cannot open '" + path + "'");
    return false;
  }
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // A read error discards whatever was already read.
  if (failed) {
    AddError(prefix + "cannot read '" + path + "'");
    return false;
  }
  return LoadText(text, path, DirectoryOf(path), depth);
}

// Splits the operands after a mnemonic at the commas outside brackets.
bool SplitOperands(const Token* begin, const Token* end, std::vector<TokenRange>& operands) {
  operands.clear();
  // No tokens means no operands. A trailing comma, as in "1,", leaves an empty last range for the
  // caller to reject.
  if (begin == end) return true;
  int depth = 0;
  const Token* start = begin;
  for (const Token* t = begin; t < end; t++) {
    if (t->Kind == TokOpen) depth++;
    if (t->Kind == TokClose && --depth < 0) {
      AsmError("')' without '('");
      return false;
    }
    // Only commas outside parentheses split, so "(HL+), 3" gives two operands.
    if (t->Kind == TokComma && depth == 0) {
      operands.push_back(TokenRange{start, t});
      start = t + 1;
    }
  }
  if (depth != 0) {
    AsmError("'(' without ')'");
    return false;
  }
  operands.push_back(TokenRange{start, end});
  return true;
}

void AssembleLine(const SourceLine& line) {
  Asm.Line = &line;
  // The line's start address and its output-error flag are reset per line, so each line reports at
  // most one output error.
  Asm.LineAddress = Asm.Address;
  Asm.LineHasOutputError = false;
  std::vector<Token> tokens;
  if (!TokenizeLine(line.Text, tokens) || tokens.empty()) return;
  const Token* pos = tokens.data();
  const Token* end = tokens.data() + tokens.size();

  // NAME EQU expression
  if (tokens.size() >= 2 && tokens[0].Kind == TokName && tokens[1].Kind == TokName && UpperCase(tokens[1].Text) == "EQU") {
    DefineConstant(tokens[0].Text, TokenRange{pos + 2, end});
    return;
  }
  // label:
  if (tokens.size() >= 2 && tokens[0].Kind == TokName && tokens[1].Kind == TokColon) {
    const std::string& name = tokens[0].Text;
    std::string full;
    if (!QualifyName(name, full)) return;
    // Only a name without any '.' becomes the new scope.
    if (name[0] != '.' && name.find('.') == std::string::npos) Asm.Scope = name;
    DefineSymbol(full, Asm.Address, true, true);
    pos += 2;
    // A label standing alone on its line emits nothing.
    if (pos == end) return;
  }
  if (pos->Kind != TokName) {
    AsmError("instruction or directive expected");
    return;
  }
  std::string mnemonic = UpperCase(pos->Text);
  std::vector<TokenRange> operands;
  if (!SplitOperands(pos + 1, end, operands)) return;
  if (IsDirective(mnemonic)) AssembleDirective(mnemonic, operands);
  else if (IsMnemonic(mnemonic)) AssembleInstruction(mnemonic, operands);
  else if (mnemonic == "EQU") AsmError("EQU needs a name before it, on the same line, without a colon");
  else if (mnemonic == "INCLUDE") AsmError("INCLUDE takes a file name in double quotes and stands alone on its line");
  else AsmError("unknown instruction or directive '" + pos->Text + "'");
}

bool RunPass(uint32_t pass) {
  Asm.Pass = pass;
  // Both passes start from the same scope, address, delta and bank, so the second pass reproduces
  // the first pass's layout.
  Asm.Scope.clear();
  Asm.Address = 0;
  Asm.OffsetDelta = 0;
  Asm.Bank = 0;
  for (const SourceLine& line : Asm.Lines) {
    AssembleLine(line);
    if (TooManyErrors()) break;
  }
  Asm.Line = nullptr;
  // Pass 2 runs only after a pass 1 without errors, so true here means neither pass reported
  // anything.
  return Asm.Errors.empty();
}

}  // namespace

void AsmError(const std::string& text) {
  if (Asm.Line) AddError(Asm.Line->File + ":" + std::to_string(Asm.Line->Number) + ": error: " + text);
  else AddError("error: " + text);
}

void EmitByte(uint8_t value) {
  // The address advances even after the line failed, so later labels keep the same address in both
  // passes.
  uint32_t address = Asm.Address++;
  if (Asm.LineHasOutputError) return;
  // Maps a CPU address to an image offset. For example, in BANK 2 address 0x4000 plus delta 0x4000
  // gives offset 0x8000.
  int64_t offset = int64_t(address) + Asm.OffsetDelta;
  if (Asm.Pass == 2) {
    // The first pass laid out every byte with the same values, so this only guards the array.
    if (offset >= 0 && offset < int64_t(Asm.Image.size())) {
      Asm.Image[size_t(offset)] = value;
    } else {
      AsmError("output moved between the passes");
      Asm.LineHasOutputError = true;
    }
    return;
  }
  // Pass 1 checks in this order and reports only the first problem found for the byte.
  std::string problem;
  if (address > 0xFFFF) problem = "output runs past address $FFFF";
  else if (Asm.Bank > 0 && address >= 2 * AsmBankSize)
    problem = "output of bank " + std::to_string(Asm.Bank) + " runs past its window's end at $7FFF";
  else if (Asm.Options.ImageSize > 0 && offset >= int64_t(Asm.Options.ImageSize))
    problem = "output at " + HexAddress(address) + " (image offset " + HexAddress(offset) + ") is past the end of the " +
              std::to_string(Asm.Options.ImageSize) + "-byte image";
  else if (offset >= int64_t(AsmMaxImageSize)) problem = "output at image offset " + HexAddress(offset) + " is past 4 MiB";
  else if (size_t(offset) < Asm.Written.size() && Asm.Written[size_t(offset)])
    problem = "output at " + HexAddress(address) + " (image offset " + HexAddress(offset) + ") overlaps earlier output";
  if (!problem.empty()) {
    AsmError(problem);
    Asm.LineHasOutputError = true;
    return;
  }
  if (size_t(offset) >= Asm.Written.size())
    Asm.Written.resize(std::min<size_t>(AsmMaxImageSize, std::max<size_t>(size_t(offset) + 1, 2 * Asm.Written.size())), 0);
  Asm.Written[size_t(offset)] = 1;
  // One past the highest byte written; this becomes the image size when no size is given.
  Asm.HighestOffset = std::max(Asm.HighestOffset, uint32_t(offset + 1));
}

bool LoadSourceFile(const std::string& path) { return LoadFileAt(path, "", 0); }

bool LoadSourceText(const std::string& text, const std::string& fileName, const std::string& baseDir) {
  return LoadText(text, fileName, baseDir, 0);
}

bool AssembleLines() {
  Asm.Written.assign(0x8000, 0);
  Asm.HighestOffset = 0;
  if (Asm.Options.ImageSize > AsmMaxImageSize) {
    AsmError("image size " + std::to_string(Asm.Options.ImageSize) + " is larger than 4 MiB");
    return false;
  }
  if (!RunPass(1)) return false;
  uint32_t size = Asm.Options.ImageSize > 0 ? Asm.Options.ImageSize : Asm.HighestOffset;
  // Bytes that no line wrote, such as gaps left by ORG, keep FillByte.
  Asm.Image.assign(size, Asm.Options.FillByte);
  if (!RunPass(2)) return false;
  if (Asm.Options.FixChecksums) {
    if (Asm.Image.size() < AsmHeaderEnd) {
      AsmError("the image has " + std::to_string(Asm.Image.size()) + " bytes, too few for a cartridge header");
      return false;
    }
    FixCartridgeChecksums(Asm.Image);
  }
  return true;
}

bool AssembleFile(const std::string& path, const AsmOptions& options) {
  // Starting from a fresh state stops symbols, lines or errors of an earlier run from leaking in.
  Asm = AssemblerState{};
  Asm.Options = options;
  if (!LoadSourceFile(path)) return false;
  return AssembleLines();
}

bool AssembleText(const std::string& text, const std::string& fileName, const AsmOptions& options) {
  Asm = AssemblerState{};
  Asm.Options = options;
  // Includes from text are resolved against the working directory.
  if (!LoadSourceText(text, fileName, ".")) return false;
  return AssembleLines();
}

void FixCartridgeChecksums(std::vector<uint8_t>& image) {
  if (image.size() < AsmHeaderEnd) return;
  uint8_t sum = 0;
  for (uint32_t i = HeaderChecksumStart; i <= HeaderChecksumLast; i++) sum = uint8_t(sum + image[i]);
  // Adding 0xE7 − sum is the same as subtracting each byte plus one over the 25 bytes, since −25
  // wraps to 0xE7.
  image[HeaderChecksumAt] = uint8_t(0xE7 - sum);
  uint16_t global = 0;
  for (size_t i = 0; i < image.size(); i++)
    if (i != GlobalChecksumAt && i != GlobalChecksumAt + 1) global = uint16_t(global + image[i]);
  image[GlobalChecksumAt] = uint8_t(global >> 8);
  image[GlobalChecksumAt + 1] = uint8_t(global & 0xFF);
}
