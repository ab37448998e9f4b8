// Splits a source line into tokens: numbers in four notations, character literals,
// strings, names, operators and punctuation.
#include <cctype>

#include "tools/gbasm/gbasm.h"

namespace {

// A name may begin with a dot as well as a letter or underscore. The uint8_t cast keeps
// std::isalpha and std::isalnum defined for bytes above 127.
bool IsNameStart(char c) { return std::isalpha(uint8_t(c)) || c == '_' || c == '.'; }
bool IsNameChar(char c) { return std::isalnum(uint8_t(c)) || c == '_' || c == '.'; }

// Any character that is not a hex digit gives 99, which is at least every base used. Callers can
// therefore treat "d >= base" or "< 16" as "not a digit".
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Whether a "%" at text[pos] starts a binary number rather than being the remainder
// operator: it must be followed by a binary digit and stand where an operand begins, that
// is not after an operand, except after the mnemonic or directive ("DB %1010") or EQU.
bool StartsBinaryNumber(const std::string& text, size_t pos, const std::vector<Token>& tokens) {
  // A '%' before any other character is never binary, e.g. "%2" is the remainder operator followed
  // by 2.
  if (pos + 1 >= text.size() || (text[pos + 1] != '0' && text[pos + 1] != '1')) return false;
  if (tokens.empty()) return true;
  const Token& last = tokens.back();
  if (last.Kind == TokName) {
    // The name is in mnemonic place when it is the first token or follows a colon, e.g. "x: DB
    // %1010" gives the tokens x, :, DB, so tokens[size-2] is the colon.
    bool mnemonicPlace = tokens.size() == 1 || tokens[tokens.size() - 2].Kind == TokColon;
    bool afterEqu = UpperCase(last.Text) == "EQU";
    return mnemonicPlace || afterEqu;
  }
  // After a token that ends an operand '%' is the remainder, e.g. "3 %1"; after an operator, comma
  // or opening bracket it starts a binary number.
  return last.Kind != TokNumber && last.Kind != TokHere && last.Kind != TokClose && last.Kind != TokString;
}

// Reads digits of a base from text[pos]; underscores may separate digit groups.
bool ReadDigits(const std::string& text, size_t& pos, int base, int64_t& value) {
  // An overflow only sets a flag and reading goes on, so the whole digit run is consumed before
  // the error is reported.
  uint64_t result = 0;
  size_t digits = 0;
  bool overflow = false;
  while (pos < text.size()) {
    char c = text[pos];
    // An underscore counts only after the first digit. A leading one, as in "0x_FF", gets 99 from
    // DigitValue, ends the loop with no digits and gives "number without digits".
    if (c == '_' && digits > 0) {
      pos++;
      continue;
    }
    int d = DigitValue(c);
    // Reading stops at the first character that is not a digit of this base. In "0b102" the '2'
    // stops it and is then reported as a bad digit.
    if (d >= base) break;
    // result * base + d stays within INT64_MAX exactly when result <= (INT64_MAX - d) / base under
    // integer division, so the cast at the end never yields a negative value.
    if (result > (uint64_t(INT64_MAX) - uint64_t(d)) / uint64_t(base)) overflow = true;
    result = result * uint64_t(base) + uint64_t(d);
    digits++;
    pos++;
  }
  if (digits == 0) {
    AsmError("number without digits");
    return false;
  }
  // A letter, digit, underscore or dot right after the digits fails the whole number, e.g. "12ab"
  // or "0x1G", instead of splitting it into a number and a name.
  if (pos < text.size() && IsNameChar(text[pos])) {
    AsmError(std::string("bad digit '") + text[pos] + "' in number");
    return false;
  }
  if (overflow) {
    AsmError("number too large");
    return false;
  }
  value = int64_t(result);
  return true;
}

// Reads one character of a quoted literal at text[pos], resolving \n \r \t \0 \\ \' \".
bool ReadQuotedChar(const std::string& text, size_t& pos, char& out) {
  // The caller must make sure pos is inside text. pos advances past one character, or two for an
  // escape.
  char c = text[pos++];
  if (c != '\\') {
    out = c;
    return true;
  }
  if (pos >= text.size()) {
    AsmError("unfinished escape sequence");
    return false;
  }
  char e = text[pos++];
  switch (e) {
    case 'n': out = '\n'; return true;
    case 'r': out = '\r'; return true;
    case 't': out = '\t'; return true;
    // "\0" yields a zero byte, which a string also appends to its Text.
    case '0': out = '\0'; return true;
    case '\\': case '\'': case '"': out = e; return true;
    default: AsmError(std::string("unknown escape sequence '\\") + e + "'"); return false;
  }
}

}  // namespace

// Returns false at the first error, after AsmError, and tokens then holds only the tokens read so
// far. A ';' ends the line as a comment.
bool TokenizeLine(const std::string& text, std::vector<Token>& tokens) {
  tokens.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    char c = text[pos];
    if (c == ' ' || c == '\t' || c == '\r') {
      pos++;
      continue;
    }
    if (c == ';') break;
    // Each token starts as a number; branches that make another kind overwrite Kind.
    Token token{TokNumber, "", 0};
    if (c >= '0' && c <= '9') {
      int base = 10;
      // "0x1F" is read in base 16 and "0b101" in base 2. Any other number is decimal with a
      // leading zero kept, so "017" is 17, and pos is not advanced so that ReadDigits reads the
      // first digit itself.
      if (c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) base = 16, pos += 2;
      else if (c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'b' || text[pos + 1] == 'B')) base = 2, pos += 2;
      if (!ReadDigits(text, pos, base, token.Value)) return false;
    } else if (c == '$') {
      pos++;
      // "$" followed by a hex digit is a hex number, e.g. "$FF" is 255. A bare "$", as in "$+2",
      // becomes a TokHere token.
      if (pos < text.size() && DigitValue(text[pos]) < 16) {
        if (!ReadDigits(text, pos, 16, token.Value)) return false;
      } else {
        token.Kind = TokHere;
      }
    } else if (c == '%' && StartsBinaryNumber(text, pos, tokens)) {
      pos++;
      if (!ReadDigits(text, pos, 2, token.Value)) return false;
    } else if (c == '@') {
      pos++;
      token.Kind = TokHere;
    } else if (c == '\'') {
      pos++;
      char value = 0;
      // An empty literal '' is rejected here, before any character is read.
      if (pos >= text.size() || text[pos] == '\'') {
        AsmError("empty character literal");
        return false;
      }
      if (!ReadQuotedChar(text, pos, value)) return false;
      // Exactly one character, or one escape, may stand between the quotes, so 'ab' fails here.
      if (pos >= text.size() || text[pos] != '\'') {
        AsmError("character literal without its closing quote (one character expected)");
        return false;
      }
      pos++;
      // Going through uint8_t gives characters above 127 the values 128..255 instead of negative
      // ones.
      token.Value = uint8_t(value);
    } else if (c == '"') {
      pos++;
      token.Kind = TokString;
      while (true) {
        if (pos >= text.size()) {
          AsmError("string without its closing quote");
          return false;
        }
        // An escaped quote is consumed inside ReadQuotedChar, so only an unescaped '"' ends the
        // string. "" gives a string token with an empty Text.
        if (text[pos] == '"') break;
        char value = 0;
        if (!ReadQuotedChar(text, pos, value)) return false;
        token.Text += value;
      }
      pos++;
    } else if (IsNameStart(c)) {
      token.Kind = TokName;
      while (pos < text.size() && IsNameChar(text[pos])) token.Text += text[pos++];
    } else if (c == '(' || c == '[') {
      // Text keeps which bracket was used, '(' or '['.
      token.Kind = TokOpen, token.Text = c, pos++;
    } else if (c == ')' || c == ']') {
      token.Kind = TokClose, token.Text = c, pos++;
    } else if (c == ',') {
      token.Kind = TokComma, pos++;
    } else if (c == ':') {
      token.Kind = TokColon, token.Text = ":", pos++;
      // A doubled colon becomes one "::" token.
      if (pos < text.size() && text[pos] == ':') token.Text = "::", pos++;
    } else if ((c == '<' || c == '>') && pos + 1 < text.size() && text[pos + 1] == c) {
      token.Kind = TokOp, token.Text = std::string(2, c), pos += 2;
    } else if (std::string("+-*/%&|^~").find(c) != std::string::npos) {
      token.Kind = TokOp, token.Text = c, pos++;
    } else {
      AsmError(std::string("unexpected character '") + c + "'");
      return false;
    }
    tokens.push_back(token);
  }
  return true;
}

// The uint8_t cast keeps std::toupper defined for bytes above 127.
std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = char(std::toupper(uint8_t(c)));
  return out;
}
