// gbasm: the project's assembler for the console's processor. Two passes over the source
// with the standard mnemonics, global and local labels, constant expressions and a few
// directives (EQU, ORG, BANK, DB, DW, DS, INCLUDE), into a raw image of the address space
// or of a cartridge, optionally with the cartridge header checksums filled in.
//
// Source syntax, one statement per line, ";" starts a comment:
//   Label:  ld a, (hl+)      ; "Label:" global, ".name:" local to the last global label
//   NAME    EQU expression   ; a constant; labels defined later are allowed
// Numbers: 255, $FF, 0xFF, %1010, 0b1010, 'c'. "@" or a lone "$" is the address of the
// line. Operators as in C: unary - + ~, then * / %, + -, << >>, &, ^, |.
// An operand in ( ) or [ ] is a memory operand when the bracket closes at its end:
// "ld a,($C000)" reads memory, "ld a,(1+2)*3" loads 9.
// ORG sets the address; BANK n places what follows in ROM bank n (at $4000, image offset
// n * $4000); DB takes bytes and strings, DW 16-bit words, DS count[, fill] a block.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr uint32_t AsmMaxImageSize = 0x400000;   // 4 MiB, the largest cartridge image
constexpr uint32_t AsmMaxErrors = 50;            // the assembly gives up after this many
constexpr uint32_t AsmMaxIncludeDepth = 16;      // INCLUDE nesting
constexpr uint32_t AsmBankSize = 0x4000;         // one switchable ROM bank, mapped at 0x4000
constexpr uint32_t AsmHeaderEnd = 0x0150;        // first byte after the cartridge header

// ---- Options (main.cpp fills them; the tests set them directly) ----
struct AsmOptions {
  uint32_t ImageSize = 0;     // bytes; 0: up to the highest byte written
  uint8_t FillByte = 0x00;    // value of the bytes that nothing writes
  bool FixChecksums = false;  // fill in the header checksum (0x014D) and global checksum (0x014E)
};

// ---- Source (assembler.cpp) ----
struct SourceLine {
  std::string File;      // the file as named on the command line or in INCLUDE
  uint32_t Number;       // 1-based line number in that file
  std::string Text;      // the line without its line break
};

// ---- Tokens (lexer.cpp) ----
enum TokenKind : uint8_t {
  TokNumber,   // Value holds it (also character literals)
  TokName,     // identifiers, mnemonics, registers, labels (".local" and "Global.local" too)
  TokString,   // Text holds the bytes between the quotes, escapes resolved
  TokHere,     // "@" or a lone "$": the address of the current line's first byte
  TokOp,       // Text: + - * / % & | ^ ~ << >>
  TokComma,
  TokColon,    // ":" (Text "::" for the exported form, treated the same)
  TokOpen,     // "(" or "["
  TokClose,    // ")" or "]"
};

struct Token {
  TokenKind Kind;
  std::string Text;  // as written (for names, operators, strings)
  int64_t Value;     // numbers and character literals
};

// Splits one line into tokens; comments (";" to the end) are dropped. False on a lexical
// error, which is reported.
bool TokenizeLine(const std::string& text, std::vector<Token>& tokens);
// Mnemonics, registers and directives are compared in upper case.
std::string UpperCase(const std::string& text);

// ---- Symbols and expressions (expressions.cpp) ----
struct Symbol {
  int64_t Value;         // address of a label, value of a constant
  bool IsLabel;          // false for EQU constants
  bool Known;            // false for a constant whose value waits for a later label (pass 1)
  uint32_t Pass;         // pass that last defined it (1 or 2)
  std::string Where;     // "file:line" of the definition, for redefinition errors
};

// A range of tokens [Begin, End) of the current line.
struct TokenRange {
  const Token* Begin;
  const Token* End;
  bool Empty() const { return Begin == End; }
  size_t Size() const { return size_t(End - Begin); }
};

// Evaluates an expression over the whole range. Known is false when it refers to a symbol
// not defined yet in the first pass (Value is then 0). False on an error, which is reported.
bool EvaluateExpression(TokenRange range, int64_t& value, bool& known);
// The full name of a label as written: ".x" belongs to the last global label.
bool QualifyName(const std::string& name, std::string& full);
// True for register and condition names, which cannot be symbols.
bool IsReservedName(const std::string& name);
// Defines a label or constant in the current pass; reports redefinitions and labels that
// moved between passes.
void DefineSymbol(const std::string& fullName, int64_t value, bool isLabel, bool known);

// ---- Instructions (encoder.cpp) ----
// True when the name is an instruction mnemonic.
bool IsMnemonic(const std::string& upperName);
// Encodes one instruction with its operands (split at top-level commas) and emits it.
void AssembleInstruction(const std::string& upperName, const std::vector<TokenRange>& operands);

// ---- Directives (directives.cpp) ----
// True when the name is a directive handled by AssembleDirective.
bool IsDirective(const std::string& upperName);
void AssembleDirective(const std::string& upperName, const std::vector<TokenRange>& operands);
// NAME EQU expression.
void DefineConstant(const std::string& name, TokenRange expression);

// ---- Assembly state and driver (assembler.cpp) ----
struct AssemblerState {
  AsmOptions Options;
  std::vector<SourceLine> Lines;          // the source with every INCLUDE expanded
  std::map<std::string, Symbol> Symbols;  // by full name
  std::string Scope;                      // last global label, owner of ".local" labels
  uint32_t Pass = 1;                      // 1: sizes and labels, 2: bytes
  const SourceLine* Line = nullptr;       // line being assembled
  uint32_t LineAddress = 0;               // address of the current line's first byte ("@")
  uint32_t Address = 0;                   // next byte's console address, 0..0x10000
  int64_t OffsetDelta = 0;                // image offset minus address (BANK)
  uint32_t Bank = 0;                      // ROM bank selected by BANK; 0 is the fixed bank
  std::vector<uint8_t> Image;             // output image
  std::vector<uint8_t> Written;           // 1 where Image has been written in pass 2
  uint32_t HighestOffset = 0;             // one past the highest byte written
  bool LineHasOutputError = false;        // only the first output error of a line is reported
  std::vector<std::string> Errors;        // "file:line: error: text"
};
extern AssemblerState Asm;

// Reports an error at the current line ("file:line: error: text").
void AsmError(const std::string& text);
// Emits one byte at the current address and advances it.
void EmitByte(uint8_t value);
// Reads a file into Lines, expanding INCLUDE lines. False on an error, which is reported.
bool LoadSourceFile(const std::string& path);
// Splits text into Lines under the given file name, expanding INCLUDE relative to baseDir.
bool LoadSourceText(const std::string& text, const std::string& fileName, const std::string& baseDir);
// Runs both passes over Lines and builds Image. False when any error was reported.
bool AssembleLines();
// Assembles a file or a text into an image; errors in Asm.Errors. False on any error.
bool AssembleFile(const std::string& path, const AsmOptions& options);
bool AssembleText(const std::string& text, const std::string& fileName, const AsmOptions& options);
// Fills in the cartridge header checksum and the global checksum of an image.
void FixCartridgeChecksums(std::vector<uint8_t>& image);

// ---- Output files (output.cpp) ----
// Writes the image as a raw binary, through a temporary file and a rename.
bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& image);
// Writes the image as a C++ source defining `const uint8_t name[size]`, including a header
// (when not empty) that declares it.
bool WriteCppArrayFile(const std::string& path, const std::vector<uint8_t>& image, const std::string& name,
                       const std::string& header, const std::string& sourceName);
