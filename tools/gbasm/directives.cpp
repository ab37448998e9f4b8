// The directives: EQU (constants), ORG (where the next byte goes), BANK (a switchable ROM
// bank), DB and DW (data), DS (a filled block).
#include <cstdio>

#include "tools/gbasm/gbasm.h"

namespace {

// Compared against the upper-cased mnemonic; EQU is not listed because AssembleLine handles it
// itself.
constexpr const char* Directives[] = {"DB", "DW", "DS", "ORG", "BANK"};

// The last bank whose window still lies within AsmMaxImageSize.
constexpr uint32_t MaxBank = AsmMaxImageSize / AsmBankSize - 1;

// Evaluates an expression whose value decides where later bytes go, so that it must be
// known in the first pass already.
bool EvaluateLayoutValue(TokenRange range, const std::string& directive, int64_t& value) {
  // The evaluator clears known when the expression uses a symbol not yet defined. ORG, BANK and
  // the DS count must lay out the same bytes in both passes.
  bool known = true;
  if (!EvaluateExpression(range, value, known)) return false;
  if (!known) {
    AsmError(directive + " needs a value known where it stands (no later labels)");
    return false;
  }
  return true;
}

bool ExpectOperands(const std::string& directive, const std::vector<TokenRange>& operands, size_t low, size_t high) {
  if (operands.size() >= low && operands.size() <= high) return true;
  AsmError(directive + (low == high ? " takes " + std::to_string(low) + " operand" + (low == 1 ? "" : "s")
                                    : " takes " + std::to_string(low) + " to " + std::to_string(high) + " operands"));
  return false;
}

// DB and DW accept values from the signed lower bound up to the unsigned upper bound, so -1 in DW
// emits 0xFF 0xFF.
void Data(const std::vector<TokenRange>& operands, bool words) {
  if (operands.empty()) {
    AsmError(words ? "DW needs at least one value" : "DB needs at least one value");
    return;
  }
  for (const TokenRange& operand : operands) {
    if (operand.Empty()) {
      AsmError("empty value");
      return;
    }
    // A lone string operand of DB emits its characters as bytes, with no terminator.
    if (!words && operand.Size() == 1 && operand.Begin->Kind == TokString) {
      for (char c : operand.Begin->Text) EmitByte(uint8_t(c));
      continue;
    }
    int64_t value = 0;
    bool known = true;
    // The first operand that fails ends the whole line.
    if (!EvaluateExpression(operand, value, known)) return;
    int64_t low = words ? -32768 : -128, high = words ? 0xFFFF : 0xFF;
    // Ranges are checked only in pass 2, because pass 1 may still see values of labels defined
    // later.
    if (Asm.Pass == 2 && (value < low || value > high)) {
      AsmError("value " + std::to_string(value) + " does not fit in " + (words ? "16" : "8") + " bits");
      return;
    }
    // Bytes are emitted in pass 1 too, so addresses match; DW writes the low byte first.
    EmitByte(uint8_t(value));
    if (words) EmitByte(uint8_t(uint64_t(value) >> 8));
  }
}

void Fill(const std::vector<TokenRange>& operands) {
  if (!ExpectOperands("DS", operands, 1, 2)) return;
  int64_t count = 0;
  if (!EvaluateLayoutValue(operands[0], "DS", count)) return;
  if (count < 0) {
    AsmError("DS count " + std::to_string(count) + " is negative: what comes before it is too long");
    return;
  }
  if (count > int64_t(AsmMaxImageSize)) {
    AsmError("DS count " + std::to_string(count) + " is larger than any image");
    return;
  }
  int64_t fill = 0;
  bool known = true;
  // Unlike the count, the fill value may use a later label, since it does not change the layout.
  if (operands.size() == 2 && !EvaluateExpression(operands[1], fill, known)) return;
  if (Asm.Pass == 2 && (fill < -128 || fill > 0xFF)) {
    AsmError("DS fill value " + std::to_string(fill) + " does not fit in 8 bits");
    return;
  }
  // Stops at the first output error instead of repeating it for every byte.
  for (int64_t i = 0; i < count && !Asm.LineHasOutputError; i++) EmitByte(uint8_t(fill));
}

void Origin(const std::vector<TokenRange>& operands) {
  if (!ExpectOperands("ORG", operands, 1, 1)) return;
  int64_t address = 0;
  if (!EvaluateLayoutValue(operands[0], "ORG", address)) return;
  bool banked = Asm.Bank > 0;
  // In bank 0, ORG may point anywhere in $0000..$FFFF; in a higher bank it must stay within that
  // bank's window.
  int64_t low = banked ? AsmBankSize : 0, high = banked ? 2 * AsmBankSize - 1 : 0xFFFF;
  if (address < low || address > high) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "$%04llX", static_cast<unsigned long long>(address & 0xFFFFFFFF));
    AsmError(std::string("ORG address ") + hex + (banked ? " is outside the bank window $4000..$7FFF"
                                                                 : " is outside $0000..$FFFF"));
    return;
  }
  Asm.Address = uint32_t(address);
  // Moves the line's recorded address to the new origin as well.
  Asm.LineAddress = Asm.Address;
}

void SelectBank(const std::vector<TokenRange>& operands) {
  if (!ExpectOperands("BANK", operands, 1, 1)) return;
  int64_t bank = 0;
  if (!EvaluateLayoutValue(operands[0], "BANK", bank)) return;
  if (bank < 0 || bank > int64_t(MaxBank)) {
    AsmError("BANK " + std::to_string(bank) + " is outside 0.." + std::to_string(MaxBank));
    return;
  }
  Asm.Bank = uint32_t(bank);
  // Bank n > 0 starts at the window start with delta (n − 1) × AsmBankSize, so its first byte
  // lands at offset n × AsmBankSize.
  Asm.Address = bank == 0 ? 0 : AsmBankSize;
  Asm.OffsetDelta = bank == 0 ? 0 : (bank - 1) * int64_t(AsmBankSize);
  Asm.LineAddress = Asm.Address;
}

}  // namespace

bool IsDirective(const std::string& upperName) {
  for (const char* directive : Directives)
    if (upperName == directive) return true;
  return false;
}

void AssembleDirective(const std::string& upperName, const std::vector<TokenRange>& operands) {
  // Names that are not directives do nothing here; AssembleLine checks IsDirective first.
  if (upperName == "DB") Data(operands, false);
  else if (upperName == "DW") Data(operands, true);
  else if (upperName == "DS") Fill(operands);
  else if (upperName == "ORG") Origin(operands);
  else if (upperName == "BANK") SelectBank(operands);
}

void DefineConstant(const std::string& name, TokenRange expression) {
  // Any '.' makes a name local, so constants must be plain names.
  if (name[0] == '.' || name.find('.') != std::string::npos) {
    AsmError("constant '" + name + "' cannot be local (no '.' in constant names)");
    return;
  }
  int64_t value = 0;
  bool known = true;
  if (!EvaluateExpression(expression, value, known)) return;
  // In pass 1, a constant using a later label may be unknown, and known is passed on with it.
  DefineSymbol(name, value, false, known);
}
