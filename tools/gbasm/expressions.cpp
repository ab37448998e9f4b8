// Symbols and constant expressions: numbers, "@", labels and constants combined with
// + - * / % << >> & ^ | ~ and parentheses, with the usual precedence of C.

#include "tools/gbasm/gbasm.h"

namespace {

// Register and condition names, plus the HLI and HLD spellings, that can never be symbols;
// IsReservedName upper-cases first, so "hl" and "Hl" are refused too.
constexpr const char* ReservedNames[] = {"A",  "B",  "C",  "D",  "E",  "H",  "L",   "AF",  "BC",
                                         "DE", "HL", "SP", "NZ", "Z",  "NC", "HLI", "HLD"};

// Gives "file:line" of the line being assembled, kept in each Symbol for redefinition messages;
// "?" when no line is current.
std::string LineWhere() {
  return Asm.Line ? Asm.Line->File + ":" + std::to_string(Asm.Line->Number) : std::string("?");
}

constexpr uint32_t MaxNesting = 200;  // parentheses and unary operators, against runaway recursion

// A recursive-descent cursor over one token range. Known drops to false on a first-pass forward
// reference, and once Failed is set every later Fail stays silent, so an expression reports at
// most one error.
struct ExpressionParser {
  const Token* Pos;
  const Token* End;
  bool Known;
  bool Failed;
  uint32_t Depth;  // current nesting of parentheses and unary operators
};

bool AtOperator(ExpressionParser& p, const char* op) {
  return p.Pos < p.End && p.Pos->Kind == TokOp && p.Pos->Text == op;
}

void Fail(ExpressionParser& p, const std::string& text) {
  if (!p.Failed) AsmError(text);
  p.Failed = true;
}

int64_t ParseOr(ExpressionParser& p);
int64_t ParseNested(ExpressionParser& p, bool unary);

// In pass 1 a symbol that is missing or not yet known reads as 0 and clears Known, so the line can
// still be sized. In pass 2 the same case is an error. QualifyName reports its own error, so
// Failed is set directly here.
int64_t LookUpSymbol(ExpressionParser& p, const std::string& name) {
  if (IsReservedName(name)) {
    Fail(p, "register or condition '" + name + "' in an expression");
    return 0;
  }
  std::string full;
  if (!QualifyName(name, full)) {
    p.Failed = true;
    return 0;
  }
  auto found = Asm.Symbols.find(full);
  if (found != Asm.Symbols.end() && found->second.Known) return found->second.Value;
  if (Asm.Pass == 1) {
    p.Known = false;
    return 0;
  }
  if (found == Asm.Symbols.end()) Fail(p, "undefined symbol '" + full + "'");
  else Fail(p, "'" + full + "' is used before its definition, which depends on a later label");
  return 0;
}

int64_t ParsePrimary(ExpressionParser& p) {
  if (p.Pos >= p.End) {
    Fail(p, "expression expected");
    return 0;
  }
  const Token& t = *p.Pos;
  switch (t.Kind) {
    case TokNumber:
      p.Pos++;
      return t.Value;
    case TokHere:
      p.Pos++;
      return Asm.LineAddress;
    case TokName:
      p.Pos++;
      return LookUpSymbol(p, t.Text);
    case TokOpen: {
      // The closer follows the opening bracket, so "(1]" is refused with "')' expected".
      char closer = t.Text == "(" ? ')' : ']';
      p.Pos++;
      int64_t value = ParseNested(p, false);
      if (p.Failed) return 0;
      if (p.Pos >= p.End || p.Pos->Kind != TokClose || p.Pos->Text[0] != closer) {
        Fail(p, std::string("'") + closer + "' expected");
        return 0;
      }
      p.Pos++;
      return value;
    }
    case TokString:
      // A one-character string is its byte, taken through uint8_t so a byte above 127 gives
      // 128..255 rather than a negative value.
      if (t.Text.size() == 1) {
        p.Pos++;
        return uint8_t(t.Text[0]);
      }
      Fail(p, "a string is not a number");
      return 0;
    default:
      Fail(p, "expression expected");
      return 0;
  }
}

int64_t ParseUnary(ExpressionParser& p);

// Parses a nested part (after "(" or a unary operator), refusing runaway nesting.
int64_t ParseNested(ExpressionParser& p, bool unary) {
  // Depth counts open parentheses and unary operators together, so a chain of 201 leading "-"
  // fails with an error instead of recursing without limit.
  if (++p.Depth > MaxNesting) {
    Fail(p, "expression nested too deeply");
    return 0;
  }
  int64_t value = unary ? ParseUnary(p) : ParseOr(p);
  p.Depth--;
  return value;
}

int64_t ParseUnary(ExpressionParser& p) {
  if (p.Failed) return 0;
  if (AtOperator(p, "-")) {
    p.Pos++;
    // Negating through uint64_t wraps instead of overflowing the signed type, so the most negative
    // value stays itself.
    return int64_t(0ULL - uint64_t(ParseNested(p, true)));
  }
  if (AtOperator(p, "+")) {
    p.Pos++;
    return ParseNested(p, true);
  }
  if (AtOperator(p, "~")) {
    p.Pos++;
    return ~ParseNested(p, true);
  }
  return ParsePrimary(p);
}

int64_t ParseProduct(ExpressionParser& p) {
  int64_t value = ParseUnary(p);
  while (!p.Failed && (AtOperator(p, "*") || AtOperator(p, "/") || AtOperator(p, "%"))) {
    char op = p.Pos->Text[0];
    p.Pos++;
    int64_t right = ParseUnary(p);
    if (op == '*') {
      value = int64_t(uint64_t(value) * uint64_t(right));
    } else if (right == 0) {
      if (p.Known) Fail(p, "division by zero");
      value = 0;
    } else if (right == -1) {
      value = op == '/' ? int64_t(0ULL - uint64_t(value)) : 0;
    } else {
      // C++ division truncates toward zero: -7 / 2 gives -3 and -7 % 2 gives -1.
      value = op == '/' ? value / right : value % right;
    }
  }
  return value;
}

int64_t ParseSum(ExpressionParser& p) {
  int64_t value = ParseProduct(p);
  while (!p.Failed && (AtOperator(p, "+") || AtOperator(p, "-"))) {
    bool add = p.Pos->Text == "+";
    p.Pos++;
    // Sums wrap modulo 2^64 through unsigned arithmetic, like products.
    uint64_t right = uint64_t(ParseProduct(p));
    value = int64_t(add ? uint64_t(value) + right : uint64_t(value) - right);
  }
  return value;
}

int64_t ParseShift(ExpressionParser& p) {
  int64_t value = ParseSum(p);
  while (!p.Failed && (AtOperator(p, "<<") || AtOperator(p, ">>"))) {
    bool left = p.Pos->Text == "<<";
    p.Pos++;
    int64_t count = ParseSum(p);
    // An out-of-range count is reported only when known; returning 0 at once also ends the rest of
    // the shift chain.
    if (count < 0 || count > 63) {
      if (p.Known) Fail(p, "shift count " + std::to_string(count) + " outside 0..63");
      return 0;
    }
    value = left ? int64_t(uint64_t(value) << count) : value >> count;
  }
  return value;
}

int64_t ParseAnd(ExpressionParser& p) {
  int64_t value = ParseShift(p);
  while (!p.Failed && AtOperator(p, "&")) {
    p.Pos++;
    value &= ParseShift(p);
  }
  return value;
}

int64_t ParseXor(ExpressionParser& p) {
  int64_t value = ParseAnd(p);
  while (!p.Failed && AtOperator(p, "^")) {
    p.Pos++;
    value ^= ParseAnd(p);
  }
  return value;
}

// Lowest precedence first: Or, Xor, And, Shift, Sum, Product, Unary. "1|2&3" gives 1|(2&3) = 3.
int64_t ParseOr(ExpressionParser& p) {
  int64_t value = ParseXor(p);
  while (!p.Failed && AtOperator(p, "|")) {
    p.Pos++;
    value |= ParseXor(p);
  }
  return value;
}

}  // namespace

bool IsReservedName(const std::string& name) {
  std::string upper = UpperCase(name);
  for (const char* reserved : ReservedNames)
    if (upper == reserved) return true;
  return false;
}

bool QualifyName(const std::string& name, std::string& full) {
  // Expects a non-empty name. With Scope "Main", ".loop" becomes "Main.loop"; names without a
  // leading dot are taken as written.
  if (name[0] != '.') {
    full = name;
    return true;
  }
  if (name.size() == 1) {
    AsmError("'.' is not a name");
    return false;
  }
  if (Asm.Scope.empty()) {
    AsmError("local label '" + name + "' without a global label before it");
    return false;
  }
  full = Asm.Scope + name;
  return true;
}

bool EvaluateExpression(TokenRange range, int64_t& value, bool& known) {
  // Known starts true and Depth at 0 for each expression.
  ExpressionParser p{range.Begin, range.End, true, false, 0};
  value = ParseOr(p);
  // The whole range must be consumed; a token left over after a complete expression is an error.
  if (!p.Failed && p.Pos != p.End) Fail(p, "unexpected '" + (p.Pos->Text.empty() ? std::string(",") : p.Pos->Text) +
                                                "' after the expression");
  known = p.Known;
  // An unknown value is forced to 0, so callers never see a partial result.
  if (!known) value = 0;
  return !p.Failed;
}

void DefineSymbol(const std::string& fullName, int64_t value, bool isLabel, bool known) {
  if (IsReservedName(fullName)) {
    AsmError("'" + fullName + "' is a register or condition name");
    return;
  }
  auto found = Asm.Symbols.find(fullName);
  if (found == Asm.Symbols.end()) {
    Asm.Symbols[fullName] = Symbol{value, isLabel, known, Asm.Pass, LineWhere()};
    return;
  }
  Symbol& symbol = found->second;
  // Two definitions in the same pass are a duplicate. A first-pass definition is updated in pass
  // 2, where a label must keep its address but a constant may change, such as an EQU that waited
  // for a later label.
  if (symbol.Pass == Asm.Pass) {
    AsmError("'" + fullName + "' is already defined at " + symbol.Where);
    return;
  }
  if (isLabel && symbol.Value != value) AsmError("label '" + fullName + "' moved between the passes");
  symbol.Value = value;
  symbol.Known = known;
  symbol.Pass = Asm.Pass;
}
