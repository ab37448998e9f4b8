// The instruction set as a table of forms: mnemonic, two operand patterns and the opcode.
// An operand's register, condition or bit number is ORed into the opcode; immediate values
// follow the opcode, low byte first.
#include <cstdio>
#include <iterator>

#include "tools/gbasm/gbasm.h"

namespace {

// What an operand looks like, before it is matched against a pattern.
enum OperandKind : uint8_t {
  OperandRegister,        // A B C D E H L AF BC DE HL SP, or a condition NZ Z NC C (in Name)
  OperandMemoryRegister,  // (BC) (DE) (HL) (HL+) (HL-) (C), Name "BC" "DE" "HL" "HL+" "HL-" "C"
  OperandMemory,          // (expression)
  OperandSpOffset,        // SP+e or SP-e (Negate for the minus)
  OperandExpression,      // expression
};

struct Operand {
  OperandKind Kind;
  std::string Name;  // upper case, for registers and memory registers
  TokenRange Value;  // the expression, for memory, SP offsets and expressions
  bool Negate;       // SP-e
};

// Operand patterns of the instruction forms.
enum Pattern : uint8_t {
  PatNone,       // no operand
  PatA,          // A
  PatHl,         // HL
  PatSp,         // SP
  PatMemHl,      // (HL)
  PatR8,         // B C D E H L (HL) A as 0..7 in bits 2-0
  PatR8Mid,      // the same in bits 5-3
  PatR16,        // BC DE HL SP as 0..3 in bits 5-4
  PatR16Stack,   // BC DE HL AF as 0..3 in bits 5-4
  PatCond,       // NZ Z NC C as 0..3 in bits 4-3
  PatMemBc,      // (BC)
  PatMemDe,      // (DE)
  PatMemHlInc,   // (HL+) or (HLI)
  PatMemHlDec,   // (HL-) or (HLD)
  PatMemC,       // (C) or ($FF00+C)
  PatMemA16,     // (a16), two bytes
  PatMemHigh,    // (a8) or (0xFF00 + a8) for LDH, one byte
  PatD8,         // immediate byte, -128..255
  PatD16,        // immediate word, -32768..65535
  PatA16,        // address 0..0xFFFF
  PatE8,         // signed byte -128..127
  PatRel8,       // JR target: the displacement from the next instruction
  PatSpE,        // SP+e, the signed byte e
  PatBit,        // bit number 0..7 in bits 5-3
  PatRst,        // 0x00, 0x08 ... 0x38, ORed into the opcode
};

struct InstructionForm {
  const char* Mnemonic;
  Pattern First;
  Pattern Second;
  uint8_t Opcode;
  bool Cb;        // prefixed by 0xCB
  bool PadZero;   // followed by a 0x00 byte (STOP)
};

// The forms are tried in order; the first one whose patterns both match is taken.
constexpr InstructionForm Forms[] = {
    {"NOP", PatNone, PatNone, 0x00, false, false},
    {"STOP", PatNone, PatNone, 0x10, false, true},
    {"STOP", PatD8, PatNone, 0x10, false, false},
    {"HALT", PatNone, PatNone, 0x76, false, false},
    {"DI", PatNone, PatNone, 0xF3, false, false},
    {"EI", PatNone, PatNone, 0xFB, false, false},
    {"DAA", PatNone, PatNone, 0x27, false, false},
    {"CPL", PatNone, PatNone, 0x2F, false, false},
    {"SCF", PatNone, PatNone, 0x37, false, false},
    {"CCF", PatNone, PatNone, 0x3F, false, false},
    {"RLCA", PatNone, PatNone, 0x07, false, false},
    {"RRCA", PatNone, PatNone, 0x0F, false, false},
    {"RLA", PatNone, PatNone, 0x17, false, false},
    {"RRA", PatNone, PatNone, 0x1F, false, false},

    // 8-bit loads
    {"LD", PatR8Mid, PatR8, 0x40, false, false},
    {"LD", PatR8Mid, PatD8, 0x06, false, false},
    {"LD", PatMemBc, PatA, 0x02, false, false},
    {"LD", PatMemDe, PatA, 0x12, false, false},
    {"LD", PatA, PatMemBc, 0x0A, false, false},
    {"LD", PatA, PatMemDe, 0x1A, false, false},
    {"LD", PatMemHlInc, PatA, 0x22, false, false},
    {"LD", PatMemHlDec, PatA, 0x32, false, false},
    {"LD", PatA, PatMemHlInc, 0x2A, false, false},
    {"LD", PatA, PatMemHlDec, 0x3A, false, false},
    {"LD", PatMemA16, PatA, 0xEA, false, false},
    {"LD", PatA, PatMemA16, 0xFA, false, false},
    {"LD", PatMemC, PatA, 0xE2, false, false},
    {"LD", PatA, PatMemC, 0xF2, false, false},
    {"LDI", PatMemHl, PatA, 0x22, false, false},
    {"LDI", PatA, PatMemHl, 0x2A, false, false},
    {"LDD", PatMemHl, PatA, 0x32, false, false},
    {"LDD", PatA, PatMemHl, 0x3A, false, false},
    {"LDH", PatMemHigh, PatA, 0xE0, false, false},
    {"LDH", PatA, PatMemHigh, 0xF0, false, false},
    {"LDH", PatMemC, PatA, 0xE2, false, false},
    {"LDH", PatA, PatMemC, 0xF2, false, false},

    // 16-bit loads and the stack
    {"LD", PatR16, PatD16, 0x01, false, false},
    {"LD", PatMemA16, PatSp, 0x08, false, false},
    {"LD", PatSp, PatHl, 0xF9, false, false},
    {"LD", PatHl, PatSpE, 0xF8, false, false},
    {"LDHL", PatSp, PatE8, 0xF8, false, false},
    {"PUSH", PatR16Stack, PatNone, 0xC5, false, false},
    {"POP", PatR16Stack, PatNone, 0xC1, false, false},

    // 8-bit arithmetic and logic, with and without the A operand written out
    {"ADD", PatA, PatR8, 0x80, false, false},  {"ADD", PatA, PatD8, 0xC6, false, false},
    {"ADC", PatA, PatR8, 0x88, false, false},  {"ADC", PatA, PatD8, 0xCE, false, false},
    {"SUB", PatA, PatR8, 0x90, false, false},  {"SUB", PatA, PatD8, 0xD6, false, false},
    {"SBC", PatA, PatR8, 0x98, false, false},  {"SBC", PatA, PatD8, 0xDE, false, false},
    {"AND", PatA, PatR8, 0xA0, false, false},  {"AND", PatA, PatD8, 0xE6, false, false},
    {"XOR", PatA, PatR8, 0xA8, false, false},  {"XOR", PatA, PatD8, 0xEE, false, false},
    {"OR", PatA, PatR8, 0xB0, false, false},   {"OR", PatA, PatD8, 0xF6, false, false},
    {"CP", PatA, PatR8, 0xB8, false, false},   {"CP", PatA, PatD8, 0xFE, false, false},
    {"ADD", PatR8, PatNone, 0x80, false, false}, {"ADD", PatD8, PatNone, 0xC6, false, false},
    {"ADC", PatR8, PatNone, 0x88, false, false}, {"ADC", PatD8, PatNone, 0xCE, false, false},
    {"SUB", PatR8, PatNone, 0x90, false, false}, {"SUB", PatD8, PatNone, 0xD6, false, false},
    {"SBC", PatR8, PatNone, 0x98, false, false}, {"SBC", PatD8, PatNone, 0xDE, false, false},
    {"AND", PatR8, PatNone, 0xA0, false, false}, {"AND", PatD8, PatNone, 0xE6, false, false},
    {"XOR", PatR8, PatNone, 0xA8, false, false}, {"XOR", PatD8, PatNone, 0xEE, false, false},
    {"OR", PatR8, PatNone, 0xB0, false, false},  {"OR", PatD8, PatNone, 0xF6, false, false},
    {"CP", PatR8, PatNone, 0xB8, false, false},  {"CP", PatD8, PatNone, 0xFE, false, false},

    // Increments, decrements, 16-bit arithmetic
    {"INC", PatR8Mid, PatNone, 0x04, false, false},
    {"DEC", PatR8Mid, PatNone, 0x05, false, false},
    {"INC", PatR16, PatNone, 0x03, false, false},
    {"DEC", PatR16, PatNone, 0x0B, false, false},
    {"ADD", PatHl, PatR16, 0x09, false, false},
    {"ADD", PatSp, PatE8, 0xE8, false, false},

    // Jumps, calls, returns
    {"JP", PatA16, PatNone, 0xC3, false, false},
    {"JP", PatCond, PatA16, 0xC2, false, false},
    {"JP", PatHl, PatNone, 0xE9, false, false},
    {"JP", PatMemHl, PatNone, 0xE9, false, false},
    {"JR", PatRel8, PatNone, 0x18, false, false},
    {"JR", PatCond, PatRel8, 0x20, false, false},
    {"CALL", PatA16, PatNone, 0xCD, false, false},
    {"CALL", PatCond, PatA16, 0xC4, false, false},
    {"RET", PatNone, PatNone, 0xC9, false, false},
    {"RET", PatCond, PatNone, 0xC0, false, false},
    {"RETI", PatNone, PatNone, 0xD9, false, false},
    {"RST", PatRst, PatNone, 0xC7, false, false},

    // CB prefix: rotates, shifts, swap, single bits
    {"RLC", PatR8, PatNone, 0x00, true, false},
    {"RRC", PatR8, PatNone, 0x08, true, false},
    {"RL", PatR8, PatNone, 0x10, true, false},
    {"RR", PatR8, PatNone, 0x18, true, false},
    {"SLA", PatR8, PatNone, 0x20, true, false},
    {"SRA", PatR8, PatNone, 0x28, true, false},
    {"SWAP", PatR8, PatNone, 0x30, true, false},
    {"SRL", PatR8, PatNone, 0x38, true, false},
    {"BIT", PatBit, PatR8, 0x40, true, false},
    {"RES", PatBit, PatR8, 0x80, true, false},
    {"SET", PatBit, PatR8, 0xC0, true, false},
};

// Register and condition codes as the opcodes carry them.
constexpr const char* Register8Names[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
constexpr const char* Register16Names[4] = {"BC", "DE", "HL", "SP"};
constexpr const char* StackPairNames[4] = {"BC", "DE", "HL", "AF"};
constexpr const char* ConditionNames[4] = {"NZ", "Z", "NC", "C"};
constexpr const char* OperandNames[] = {"A", "B", "C", "D", "E", "H", "L", "AF", "BC", "DE", "HL", "SP", "NZ", "Z", "NC"};

int IndexOf(const char* const* names, int count, const std::string& name) {
  for (int i = 0; i < count; i++)
    if (name == names[i]) return i;
  return -1;
}

bool IsOperandName(const Token& token) {
  if (token.Kind != TokName) return false;
  return IndexOf(OperandNames, int(std::size(OperandNames)), UpperCase(token.Text)) >= 0;
}

// Classifies an operand by its shape; its expressions are evaluated later.
bool ClassifyOperand(TokenRange range, Operand& operand) {
  operand = Operand{OperandExpression, "", range, false};
  if (range.Empty()) {
    AsmError("empty operand");
    return false;
  }
  const Token* first = range.Begin;
  const Token* last = range.End - 1;
  if (range.Size() == 1 && IsOperandName(*first)) {
    operand.Kind = OperandRegister;
    operand.Name = UpperCase(first->Text);
    return true;
  }
  if (range.Size() >= 3 && first->Kind == TokName && UpperCase(first->Text) == "SP" && first[1].Kind == TokOp &&
      (first[1].Text == "+" || first[1].Text == "-")) {
    operand.Kind = OperandSpOffset;
    operand.Negate = first[1].Text == "-";
    operand.Value = TokenRange{first + 2, range.End};
    return true;
  }
  if (first->Kind != TokOpen || last->Kind != TokClose || range.Size() < 3) return true;
  // Only a bracket that closes at the end of the operand makes a memory operand:
  // "(1+2)*3" is an expression.
  int depth = 0;
  for (const Token* t = first; t < last; t++) {
    if (t->Kind == TokOpen) depth++;
    if (t->Kind == TokClose && --depth == 0) return true;
  }
  if ((first->Text == "(") != (last->Text == ")")) {
    AsmError("'" + first->Text + "' closed by '" + last->Text + "'");
    return false;
  }
  TokenRange inner{first + 1, last};
  // (BC) (DE) (HL) (C) (HLI) (HLD), and (HL+) (HL-) as a name and a sign.
  std::string name = inner.Begin->Kind == TokName ? UpperCase(inner.Begin->Text) : "";
  bool single = inner.Size() == 1 &&
                (name == "BC" || name == "DE" || name == "HL" || name == "C" || name == "HLI" || name == "HLD");
  bool withSign = inner.Size() == 2 && name == "HL" && inner.Begin[1].Kind == TokOp &&
                  (inner.Begin[1].Text == "+" || inner.Begin[1].Text == "-");
  if (single || withSign) {
    operand.Kind = OperandMemoryRegister;
    operand.Name = withSign ? "HL" + inner.Begin[1].Text : name == "HLI" ? "HL+" : name == "HLD" ? "HL-" : name;
    return true;
  }
  // ($FF00+C)
  if (inner.Size() >= 3 && inner.End[-1].Kind == TokName && UpperCase(inner.End[-1].Text) == "C" &&
      inner.End[-2].Kind == TokOp && inner.End[-2].Text == "+") {
    int64_t base = 0;
    bool known = true;
    if (!EvaluateExpression(TokenRange{inner.Begin, inner.End - 2}, base, known)) return false;
    if (base != 0xFF00) {
      AsmError("only $FF00+C can be used as a memory operand with C");
      return false;
    }
    operand.Kind = OperandMemoryRegister;
    operand.Name = "C";
    return true;
  }
  operand.Kind = OperandMemory;
  operand.Value = inner;
  return true;
}

// Whether an operand fits a pattern; bits receives what it adds to the opcode.
bool MatchPattern(Pattern pattern, const Operand* operand, uint8_t& bits) {
  bits = 0;
  if (pattern == PatNone) return operand == nullptr;
  if (operand == nullptr) return false;
  const Operand& op = *operand;
  bool isRegister = op.Kind == OperandRegister;
  bool isMemoryRegister = op.Kind == OperandMemoryRegister;
  int index = -1;
  switch (pattern) {
    case PatA: return isRegister && op.Name == "A";
    case PatHl: return isRegister && op.Name == "HL";
    case PatSp: return isRegister && op.Name == "SP";
    case PatMemHl: return isMemoryRegister && op.Name == "HL";
    case PatR8:
    case PatR8Mid:
      if (isRegister) index = IndexOf(Register8Names, 8, op.Name);
      if (isMemoryRegister && op.Name == "HL") index = 6;
      if (index < 0) return false;
      bits = uint8_t(pattern == PatR8 ? index : index << 3);
      return true;
    case PatR16:
    case PatR16Stack:
      if (isRegister) index = IndexOf(pattern == PatR16 ? Register16Names : StackPairNames, 4, op.Name);
      if (index < 0) return false;
      bits = uint8_t(index << 4);
      return true;
    case PatCond:
      if (isRegister) index = IndexOf(ConditionNames, 4, op.Name);
      if (index < 0) return false;
      bits = uint8_t(index << 3);
      return true;
    case PatMemBc: return isMemoryRegister && op.Name == "BC";
    case PatMemDe: return isMemoryRegister && op.Name == "DE";
    case PatMemHlInc: return isMemoryRegister && op.Name == "HL+";
    case PatMemHlDec: return isMemoryRegister && op.Name == "HL-";
    case PatMemC: return isMemoryRegister && op.Name == "C";
    case PatMemA16:
    case PatMemHigh: return op.Kind == OperandMemory;
    case PatSpE: return op.Kind == OperandSpOffset;
    case PatD8:
    case PatD16:
    case PatA16:
    case PatE8:
    case PatRel8:
    case PatBit:
    case PatRst: return op.Kind == OperandExpression;
    case PatNone: return false;
  }
  return false;
}

std::string Hex(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, value < 0 ? "-$%llX" : "$%llX",
                static_cast<unsigned long long>(value < 0 ? -value : value));
  return text;
}

bool CheckRange(int64_t value, int64_t low, int64_t high, const char* what) {
  if (value >= low && value <= high) return true;
  AsmError(std::string(what) + " " + Hex(value) + " outside " + Hex(low) + ".." + Hex(high));
  return false;
}

// Evaluates the operand's value for a pattern with a value part; bits and immediate bytes
// are filled. Range checks run in the second pass, when every value is known.
bool OperandValue(Pattern pattern, const Operand& op, uint8_t& bits, std::vector<uint8_t>& bytes, uint32_t size) {
  if (op.Kind != OperandMemory && op.Kind != OperandSpOffset && op.Kind != OperandExpression) return true;
  int64_t value = 0;
  bool known = true;
  if (!EvaluateExpression(op.Value, value, known)) return false;
  if (op.Negate) value = -value;
  bool check = Asm.Pass == 2;
  switch (pattern) {
    case PatD8:
      if (check && !CheckRange(value, -128, 255, "value")) return false;
      bytes.push_back(uint8_t(value));
      return true;
    case PatE8:
    case PatSpE:
      if (check && !CheckRange(value, -128, 127, "signed offset")) return false;
      bytes.push_back(uint8_t(value));
      return true;
    case PatD16:
      if (check && !CheckRange(value, -32768, 65535, "value")) return false;
      bytes.push_back(uint8_t(value)), bytes.push_back(uint8_t(uint64_t(value) >> 8));
      return true;
    case PatA16:
    case PatMemA16:
      if (check && !CheckRange(value, 0, 0xFFFF, "address")) return false;
      bytes.push_back(uint8_t(value)), bytes.push_back(uint8_t(uint64_t(value) >> 8));
      return true;
    case PatMemHigh:
      if (check && !(value >= 0xFF00 && value <= 0xFFFF) && !CheckRange(value, 0, 0xFF, "high address")) return false;
      bytes.push_back(uint8_t(value));
      return true;
    case PatRel8: {
      int64_t distance = value - int64_t(Asm.LineAddress + size);
      if (check && (distance < -128 || distance > 127)) {
        AsmError("JR target " + Hex(value) + " is " + std::to_string(distance) +
                 " bytes away; JR reaches -128..127");
        return false;
      }
      bytes.push_back(uint8_t(distance));
      return true;
    }
    case PatBit:
      if (check && !CheckRange(value, 0, 7, "bit number")) return false;
      bits = uint8_t((value & 7) << 3);
      return true;
    case PatRst:
      if (check && (value < 0 || value > 0x38 || value % 8 != 0)) {
        AsmError("RST target " + Hex(value) + " is not one of $00, $08, $10 ... $38");
        return false;
      }
      bits = uint8_t(value & 0x38);
      return true;
    default:
      return true;
  }
}

uint32_t ImmediateSize(Pattern pattern) {
  switch (pattern) {
    case PatD8: case PatE8: case PatSpE: case PatMemHigh: case PatRel8: return 1;
    case PatD16: case PatA16: case PatMemA16: return 2;
    default: return 0;
  }
}

}  // namespace

bool IsMnemonic(const std::string& upperName) {
  for (const InstructionForm& form : Forms)
    if (upperName == form.Mnemonic) return true;
  return false;
}

void AssembleInstruction(const std::string& upperName, const std::vector<TokenRange>& operands) {
  if (operands.size() > 2) {
    AsmError(upperName + " takes at most two operands");
    return;
  }
  Operand parsed[2];
  for (size_t i = 0; i < operands.size(); i++)
    if (!ClassifyOperand(operands[i], parsed[i])) return;
  const Operand* first = operands.size() > 0 ? &parsed[0] : nullptr;
  const Operand* second = operands.size() > 1 ? &parsed[1] : nullptr;

  for (const InstructionForm& form : Forms) {
    uint8_t firstBits = 0, secondBits = 0;
    if (upperName != form.Mnemonic || !MatchPattern(form.First, first, firstBits) ||
        !MatchPattern(form.Second, second, secondBits))
      continue;
    if (form.Opcode == 0x40 && firstBits == (6 << 3) && secondBits == 6) {
      AsmError("LD (HL),(HL) is not an instruction (its opcode is HALT)");
      return;
    }
    uint32_t size = (form.Cb ? 2 : 1) + ImmediateSize(form.First) + ImmediateSize(form.Second) + (form.PadZero ? 1 : 0);
    std::vector<uint8_t> immediate;
    if (first && !OperandValue(form.First, *first, firstBits, immediate, size)) return;
    if (second && !OperandValue(form.Second, *second, secondBits, immediate, size)) return;
    if (form.Cb) EmitByte(0xCB);
    EmitByte(uint8_t(form.Opcode | firstBits | secondBits));
    for (uint8_t b : immediate) EmitByte(b);
    if (form.PadZero) EmitByte(0x00);
    return;
  }
  AsmError("no form of " + upperName + " takes these operands");
}
