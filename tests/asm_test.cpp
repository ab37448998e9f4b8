/*
 * Tests the assembler from source text to image bytes: instruction encodings, expression values,
 * label resolution, data and bank directives, include files, error messages, checksum fixing,
 * output files and the startup image. Assemble and Encode wrap AssembleText, which leaves its
 * result in the shared Asm state, where Image holds the bytes and Errors the messages. Each
 * AssembleText or AssembleFile call replaces that state, so every check reads Asm right after the
 * call it belongs to. Some tests also hand the assembled or built bytes to the emulator's own
 * cartridge checks through the shared Cart state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/machine.h"
#include "tests/support/cartbuilder.h"
#include "tools/gbasm/gbasm.h"

namespace {

// Puts a newline after each message in Asm.Errors, so the result is empty when there are none. It
// is used only as extra text for a failed expectation.
std::string JoinedErrors() {
  std::string all;
  for (const std::string& error : Asm.Errors) all += error + "\n";
  return all;
}

// Assembles a text that must be free of errors; the image is returned.
std::vector<uint8_t> Assemble(const std::string& source, AsmOptions options = {}) {
  // The name "test.asm" is what every error message in these tests begins with. EXPECT rather than
  // ASSERT lets the caller go on and compare whatever image was produced.
  bool ok = AssembleText(source, "test.asm", options);
  EXPECT_TRUE(ok) << source << "\n" << JoinedErrors();
  // Returned by value, so a later assembly cannot change the vector the caller holds.
  return Asm.Image;
}

// The bytes of a single line assembled at $0200.
std::vector<uint8_t> Encode(const std::string& line) {
  // The indentation keeps the instruction out of the label column, as the other sources here do.
  // The ORG places it at offset $0200, which the JR and @ cases count from.
  std::vector<uint8_t> image = Assemble("        ORG $0200\n        " + line + "\n");
  // A failed line can leave the image shorter than $200. The empty result then fails the
  // comparison and names the line instead of slicing past the end. For example, "jr @" gives a
  // $202-byte image and returns {$18, $FE}.
  if (image.size() < 0x200) return {};
  return std::vector<uint8_t>(image.begin() + 0x200, image.end());
}

// One source line and the exact bytes it must assemble to at $0200.
struct EncodingCase {
  const char* Line;
  std::vector<uint8_t> Bytes;
};

// Typed from the published opcode chart, one row or more per addressing form.
const EncodingCase EncodingCases[] = {
    // Control and the accumulator
    {"nop", {0x00}}, {"stop", {0x10, 0x00}}, {"halt", {0x76}}, {"di", {0xF3}}, {"ei", {0xFB}},
    {"daa", {0x27}}, {"cpl", {0x2F}}, {"scf", {0x37}}, {"ccf", {0x3F}},
    {"rlca", {0x07}}, {"rrca", {0x0F}}, {"rla", {0x17}}, {"rra", {0x1F}},
    // LD r,r' and LD r,(HL) / LD (HL),r
    {"ld b,b", {0x40}}, {"ld b,c", {0x41}}, {"ld c,a", {0x4F}}, {"ld d,(hl)", {0x56}}, {"ld e,h", {0x5C}},
    {"ld h,l", {0x65}}, {"ld l,e", {0x6B}}, {"ld (hl),b", {0x70}}, {"ld (hl),a", {0x77}}, {"ld a,b", {0x78}},
    {"ld a,(hl)", {0x7E}}, {"ld a,a", {0x7F}},
    // LD r,d8 and LD (HL),d8
    {"ld b,$12", {0x06, 0x12}}, {"ld c,7", {0x0E, 0x07}}, {"ld d,$FF", {0x16, 0xFF}}, {"ld e,-1", {0x1E, 0xFF}},
    {"ld h,1", {0x26, 0x01}}, {"ld l,2", {0x2E, 0x02}}, {"ld a,$42", {0x3E, 0x42}}, {"ld (hl),$5A", {0x36, 0x5A}},
    // Loads through BC, DE, HL+ and HL-
    {"ld (bc),a", {0x02}}, {"ld (de),a", {0x12}}, {"ld a,(bc)", {0x0A}}, {"ld a,(de)", {0x1A}},
    {"ld (hl+),a", {0x22}}, {"ld (hli),a", {0x22}}, {"ldi (hl),a", {0x22}},
    {"ld a,(hl+)", {0x2A}}, {"ld a,(hli)", {0x2A}}, {"ldi a,(hl)", {0x2A}},
    {"ld (hl-),a", {0x32}}, {"ld (hld),a", {0x32}}, {"ldd (hl),a", {0x32}},
    {"ld a,(hl-)", {0x3A}}, {"ld a,(hld)", {0x3A}}, {"ldd a,(hl)", {0x3A}},
    // Absolute and high-page loads
    {"ld ($C000),a", {0xEA, 0x00, 0xC0}}, {"ld a,($C000)", {0xFA, 0x00, 0xC0}},
    {"ldh ($80),a", {0xE0, 0x80}}, {"ldh ($FF44),a", {0xE0, 0x44}}, {"ldh a,($44)", {0xF0, 0x44}},
    {"ld (c),a", {0xE2}}, {"ld ($FF00+c),a", {0xE2}}, {"ldh (c),a", {0xE2}},
    {"ld a,(c)", {0xF2}}, {"ld a,($ff00+c)", {0xF2}},
    // 16-bit loads and the stack
    {"ld bc,$1234", {0x01, 0x34, 0x12}}, {"ld de,$BEEF", {0x11, 0xEF, 0xBE}}, {"ld hl,$8000", {0x21, 0x00, 0x80}},
    {"ld sp,$FFFE", {0x31, 0xFE, 0xFF}}, {"ld ($C000),sp", {0x08, 0x00, 0xC0}}, {"ld sp,hl", {0xF9}},
    {"ld hl,sp+5", {0xF8, 0x05}}, {"ld hl,sp-1", {0xF8, 0xFF}}, {"ldhl sp,3", {0xF8, 0x03}},
    {"push bc", {0xC5}}, {"push de", {0xD5}}, {"push hl", {0xE5}}, {"push af", {0xF5}},
    {"pop bc", {0xC1}}, {"pop de", {0xD1}}, {"pop hl", {0xE1}}, {"pop af", {0xF1}},
    // 8-bit arithmetic and logic: register, (HL) and immediate forms
    {"add a,b", {0x80}}, {"add a,(hl)", {0x86}}, {"add a,$10", {0xC6, 0x10}},
    {"adc a,c", {0x89}}, {"adc a,a", {0x8F}}, {"adc a,1", {0xCE, 0x01}},
    {"sub d", {0x92}}, {"sub a,e", {0x93}}, {"sub 2", {0xD6, 0x02}},
    {"sbc a,h", {0x9C}}, {"sbc a,(hl)", {0x9E}}, {"sbc a,3", {0xDE, 0x03}},
    {"and l", {0xA5}}, {"and (hl)", {0xA6}}, {"and $0F", {0xE6, 0x0F}},
    {"xor a", {0xAF}}, {"xor $FF", {0xEE, 0xFF}},
    {"or b", {0xB0}}, {"or (hl)", {0xB6}}, {"or %1010", {0xF6, 0x0A}},
    {"cp a", {0xBF}}, {"cp (hl)", {0xBE}}, {"cp 'A'", {0xFE, 0x41}},
    // Increments, decrements, 16-bit arithmetic
    {"inc b", {0x04}}, {"inc c", {0x0C}}, {"inc (hl)", {0x34}}, {"inc a", {0x3C}},
    {"dec b", {0x05}}, {"dec e", {0x1D}}, {"dec (hl)", {0x35}}, {"dec a", {0x3D}},
    {"inc bc", {0x03}}, {"inc de", {0x13}}, {"inc hl", {0x23}}, {"inc sp", {0x33}},
    {"dec bc", {0x0B}}, {"dec de", {0x1B}}, {"dec hl", {0x2B}}, {"dec sp", {0x3B}},
    {"add hl,bc", {0x09}}, {"add hl,de", {0x19}}, {"add hl,hl", {0x29}}, {"add hl,sp", {0x39}},
    {"add sp,-2", {0xE8, 0xFE}},
    // Jumps, calls, returns, restarts (the line stands at $0200)
    {"jp $0150", {0xC3, 0x50, 0x01}}, {"jp nz,$1234", {0xC2, 0x34, 0x12}}, {"jp z,$1234", {0xCA, 0x34, 0x12}},
    {"jp nc,$1234", {0xD2, 0x34, 0x12}}, {"jp c,$1234", {0xDA, 0x34, 0x12}}, {"jp hl", {0xE9}}, {"jp (hl)", {0xE9}},
    {"jr @", {0x18, 0xFE}}, {"jr nz,@+2", {0x20, 0x00}}, {"jr z,@+$81", {0x28, 0x7F}},
    {"jr nc,@-126", {0x30, 0x80}}, {"jr c,$0200", {0x38, 0xFE}},
    {"call $1234", {0xCD, 0x34, 0x12}}, {"call nz,$4000", {0xC4, 0x00, 0x40}}, {"call z,$1234", {0xCC, 0x34, 0x12}},
    {"call nc,$1234", {0xD4, 0x34, 0x12}}, {"call c,$1234", {0xDC, 0x34, 0x12}},
    {"ret", {0xC9}}, {"ret nz", {0xC0}}, {"ret z", {0xC8}}, {"ret nc", {0xD0}}, {"ret c", {0xD8}}, {"reti", {0xD9}},
    {"rst $00", {0xC7}}, {"rst 8", {0xCF}}, {"rst $10", {0xD7}}, {"rst $18", {0xDF}},
    {"rst $20", {0xE7}}, {"rst $28", {0xEF}}, {"rst $30", {0xF7}}, {"rst $38", {0xFF}},
    // CB prefix
    {"rlc b", {0xCB, 0x00}}, {"rrc c", {0xCB, 0x09}}, {"rl d", {0xCB, 0x12}}, {"rr e", {0xCB, 0x1B}},
    {"sla h", {0xCB, 0x24}}, {"sra l", {0xCB, 0x2D}}, {"swap (hl)", {0xCB, 0x36}}, {"srl a", {0xCB, 0x3F}},
    {"bit 0,b", {0xCB, 0x40}}, {"bit 3,(hl)", {0xCB, 0x5E}}, {"bit 7,a", {0xCB, 0x7F}},
    {"res 0,(hl)", {0xCB, 0x86}}, {"res 5,c", {0xCB, 0xA9}}, {"set 1,e", {0xCB, 0xCB}}, {"set 7,(hl)", {0xCB, 0xFE}},
    // Spelling: case, square brackets, spacing
    {"LD A,(HL)", {0x7E}}, {"Ld  B , $12", {0x06, 0x12}}, {"ld a,[hl]", {0x7E}}, {"ld [hl+],a", {0x22}},
    {"ldh [$ff80],a", {0xE0, 0x80}}, {"ld a, ( $C000 )", {0xFA, 0x00, 0xC0}},
    // An expression in parentheses that does not span the whole operand is an immediate
    {"ld a,(1+2)*3", {0x3E, 0x09}},
};

TEST(AsmEncoding, EveryAddressingFormMatchesTheOpcodeChart) {
  // Every case is checked even after one fails. For example, "jr z,@+$81" targets $0281; counted
  // from the next instruction at $0202 that is +$7F.
  for (const EncodingCase& c : EncodingCases) EXPECT_EQ(Encode(c.Line), c.Bytes) << c.Line;
}

TEST(AsmExpressions, LiteralsOperatorsAndPrecedence) {
  struct Case {
    const char* Expression;
    uint8_t Value;
  };
  // DB keeps the low byte, so -1 gives $FF, and -7/2 gives -3, or $FD, which shows that division
  // truncates toward zero. "1 << 3 + 1" gives 16 because + binds tighter than <<. "$12_34" reads
  // as $1234, so the underscore separates digits. A one-character string in an expression stands
  // for that character.
  const Case cases[] = {
      {"$FF", 0xFF},      {"0xfe", 0xFE},        {"%1010", 0x0A},     {"0b11", 0x03},    {"10", 10},
      {"'c'", 'c'},       {"'\\n'", '\n'},        {"2+3*4", 14},       {"(2+3)*4", 20},   {"1<<4|1", 0x11},
      {"$F0>>4", 0x0F},   {"7&3", 3},            {"5^1", 4},          {"~0 & $FF", 0xFF}, {"-1", 0xFF},
      {"17/5", 3},        {"17%5", 2},           {"17 % 5", 2},       {"-7/2", 0xFD},    {"1 << 3 + 1", 16},
      {"6 & 3 | 8", 10},  {"$12_34 & $FF", 0x34}, {"\"A\" + 1", 'B'},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = Assemble(std::string("        DB ") + c.Expression + "\n");
    // Without ORG the image starts at offset 0, and a single DB value makes it exactly one byte
    // long.
    ASSERT_EQ(image.size(), 1u) << c.Expression;
    EXPECT_EQ(image[0], c.Value) << c.Expression;
  }
}

TEST(AsmLabels, GlobalLocalForwardAndConstants) {
  // EQU may refer to a label defined later, such as AFTER. A .loop label belongs to the last
  // global label before it and is reachable elsewhere as Global.loop. The trace: First.loop is
  // $0102, and the jr at $0103 is followed by $0105, so its offset is $0102-$0105 = -3, or $FD.
  // Later is $0112, which makes AFTER $0113 and Later-First $12.
  const char* source =
      "COUNT   EQU 3\n"
      "AFTER   EQU Later + 1        ; a constant from a later label\n"
      "        ORG $0100\n"
      "First:  ld b, COUNT\n"
      ".loop:  dec b\n"
      "        jr nz, .loop\n"
      "        jp Later\n"
      "Second:\n"
      ".loop:  jr .loop             ; the local label of Second\n"
      "        jr First.loop        ; a local label of another scope, by its full name\n"
      "        DW AFTER, @, $\n"
      "Later:  DB Later - First, Second.loop & $FF\n";
  std::vector<uint8_t> image = Assemble(source);
  const std::vector<uint8_t> expected = {
      0x06, 0x03,        // $0100 ld b,3
      0x05,              // $0102 First.loop: dec b
      0x20, 0xFD,        // $0103 jr nz,$0102
      0xC3, 0x12, 0x01,  // $0105 jp Later
      0x18, 0xFE,        // $0108 Second.loop: jr $0108
      0x18, 0xF6,        // $010A jr $0102
      0x13, 0x01,        // $010C AFTER = Later + 1
      0x0C, 0x01,        //       @ and $ are the address of the line
      0x0C, 0x01,        //
      0x12, 0x08,        // $0112 Later: Later - First, low byte of Second.loop
  };
  // The image runs from offset 0 to just past the last output byte ($0113), because no ImageSize
  // was set.
  ASSERT_EQ(image.size(), 0x114u);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x100, image.end()), expected);
}

TEST(AsmDirectives, DataFillOriginBanksAndStrings) {
  AsmOptions options;
  // $C000 holds three 16 KB banks. BANK n places the $4000..$7FFF window at offset n*$4000, so ORG
  // $7FFF in bank 2 lands at $8000+$3FFF = $BFFF.
  options.ImageSize = 0xC000;
  options.FillByte = 0xFF;
  const char* source =
      "        DB \"Hi\\n\", 0, \"q\\\"\"\n"  // Hi, line feed, 0, q, quote
      "        DW $1234, -2\n"
      "        DS 3, $AA\n"
      "        DS 2\n"
      "        ORG $0020\n"
      "        DB 1\n"
      "        BANK 2\n"
      "Banked: DB 2\n"
      "        ORG $7FFF\n"
      "        DB 3\n"
      "        BANK 0\n"
      "        ORG $0030\n"
      "        DW Banked\n";
  std::vector<uint8_t> image = Assemble(source, options);
  ASSERT_EQ(image.size(), 0xC000u);
  // The trace: "Hi\n", then 0, then q and an escaped quote make six bytes. DW writes low bytes
  // first, so -2 becomes FE FF. "DS 3,$AA" gives three $AA. "DS 2" without a value writes zeros,
  // not the fill byte. Offset 15 is never written and keeps FillByte $FF.
  const std::vector<uint8_t> start = {'H', 'i', '\n', 0, 'q', '"', 0x34, 0x12, 0xFE, 0xFF, 0xAA, 0xAA, 0xAA, 0, 0, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 16), start);
  EXPECT_EQ(image[0x20], 1);
  EXPECT_EQ(image[0x8000], 2);  // bank 2 starts at image offset $8000
  EXPECT_EQ(image[0xBFFF], 3);
  // A label keeps its console address, not its image offset $8000.
  EXPECT_EQ(image[0x30], 0x00);  // Banked is the console address $4000
  EXPECT_EQ(image[0x31], 0x40);
  // Bank 1 is never written, so it holds the fill byte.
  EXPECT_EQ(image[0x4000], 0xFF);
}

TEST(AsmDirectives, IncludeReadsAFileBesideTheSource) {
  // The files are written by relative name but assembled through dir.Path, so the test expects the
  // current directory to be that directory while dir lives.
  ScopedTempDir dir;
  {
    // Each temporary stream is closed at the end of its own statement, so the files are complete
    // before any assembly reads them.
    std::ofstream("consts.inc") << "VALUE EQU $5A\n";
    std::ofstream("main.asm") << "        INCLUDE \"consts.inc\"\n        DB VALUE\n";
    std::ofstream("bad.asm") << "        DB 1\n        INCLUDE \"broken.inc\"\n";
    std::ofstream("broken.inc") << "\n        ld q,1\n";
  }
  ASSERT_TRUE(AssembleFile(dir.Path + "/main.asm", AsmOptions{})) << JoinedErrors();
  EXPECT_EQ(Asm.Image, std::vector<uint8_t>{0x5A});
  EXPECT_FALSE(AssembleFile(dir.Path + "/bad.asm", AsmOptions{}));
  // A single message shows that "DB 1" before the include assembled without error.
  ASSERT_EQ(Asm.Errors.size(), 1u);
  EXPECT_EQ(Asm.Errors[0], dir.Path + "/broken.inc:2: error: no form of LD takes these operands");
}

TEST(AsmErrors, MessagesNameTheFileAndLine) {
  struct Case {
    const char* Source;
    const char* Error;  // the first error, in full
  };
  // JR trace: nop at 0, jr at 1..2, and DS 200 covers 3..202, so Far is 203 ($CB), which is 200
  // bytes beyond the jr's next address 3. DS trace: after "ORG 4" and the nop, @ is 5, so 2-@ is
  // -3. An 8-bit operand accepts -$80..$FF, so 256 fails.
  const Case cases[] = {
      {"  nop\n  foo a\n", "test.asm:2: error: unknown instruction or directive 'foo'"},
      {"  ld b,(bc)\n", "test.asm:1: error: no form of LD takes these operands"},
      {"  ld (hl),(hl)\n", "test.asm:1: error: LD (HL),(HL) is not an instruction (its opcode is HALT)"},
      {"  nop\n  jr Far\n  DS 200\nFar:\n", "test.asm:2: error: JR target $CB is 200 bytes away; JR reaches -128..127"},
      {"  jp Nowhere\n", "test.asm:1: error: undefined symbol 'Nowhere'"},
      {"A1:\n  nop\nA1:\n", "test.asm:3: error: 'A1' is already defined at test.asm:1"},
      {"  ld a,256\n", "test.asm:1: error: value $100 outside -$80..$FF"},
      {"  bit 8,a\n", "test.asm:1: error: bit number $8 outside $0..$7"},
      {"  rst 9\n", "test.asm:1: error: RST target $9 is not one of $00, $08, $10 ... $38"},
      {"  ldh a,($FE00)\n", "test.asm:1: error: high address $FE00 outside $0..$FF"},
      {"  ORG 4\n  nop\n  DS 2 - @\n", "test.asm:3: error: DS count -3 is negative: what comes before it is too long"},
      {"  DS Later\nLater:\n", "test.asm:1: error: DS needs a value known where it stands (no later labels)"},
      {"  ORG 2\n  DB 1\n  ORG 2\n  DB 2\n",
       "test.asm:4: error: output at $0002 (image offset $0002) overlaps earlier output"},
      {".x:\n", "test.asm:1: error: local label '.x' without a global label before it"},
      {"  DB \"open\n", "test.asm:1: error: string without its closing quote"},
      {"  DB $FG\n", "test.asm:1: error: bad digit 'G' in number"},
      {"  DB 1/0\n", "test.asm:1: error: division by zero"},
      {"  DB (1\n", "test.asm:1: error: '(' without ')'"},
      {"  DB 1 +\n", "test.asm:1: error: expression expected"},
      {"  ld a,b,c\n", "test.asm:1: error: LD takes at most two operands"},
      {"  ld a,(hl]\n", "test.asm:1: error: '(' closed by ']'"},
      {"  ld a,(h l)\n", "test.asm:1: error: register or condition 'h' in an expression"},
      {"  ld a,b c\n", "test.asm:1: error: register or condition 'b' in an expression"},
      {"  DB b\n", "test.asm:1: error: register or condition 'b' in an expression"},
      {"X: EQU 1\n", "test.asm:1: error: EQU needs a name before it, on the same line, without a colon"},
      {"  DB X\nX EQU Y\nY:\n", "test.asm:1: error: 'X' is used before its definition, which depends on a later label"},
      {"  ld a,'ab'\n", "test.asm:1: error: character literal without its closing quote (one character expected)"},
      {"  INCLUDE \"missing.inc\"\n", "test.asm:1: error: cannot open './missing.inc'"},
      {"  BANK 1\n  ORG $8000\n", "test.asm:2: error: ORG address $8000 is outside the bank window $4000..$7FFF"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(AssembleText(c.Source, "test.asm", AsmOptions{})) << c.Source;
    // The ASSERT stops the loop before Errors[0] is read from an empty list.
    ASSERT_FALSE(Asm.Errors.empty()) << c.Source;
    EXPECT_EQ(Asm.Errors[0], c.Error) << c.Source;
  }
}

TEST(AsmErrors, ImageLimitsAndCartridgeChecks) {
  AsmOptions small;
  small.ImageSize = 4;
  // The fifth byte would fall at offset 4 of a 4-byte image. Only that one byte is reported.
  EXPECT_FALSE(AssembleText("  DB 1, 2, 3, 4, 5\n", "test.asm", small));
  ASSERT_EQ(Asm.Errors.size(), 1u);
  EXPECT_EQ(Asm.Errors[0], "test.asm:1: error: output at $0004 (image offset $0004) is past the end of the 4-byte image");

  AsmOptions checksums;
  checksums.FixChecksums = true;
  EXPECT_FALSE(AssembleText("  DB 1\n", "test.asm", checksums));
  ASSERT_EQ(Asm.Errors.size(), 1u);
  // This message has no file and line, because the size check is on the finished image rather than
  // on a source line.
  EXPECT_EQ(Asm.Errors[0], "error: the image has 1 bytes, too few for a cartridge header");

  // The first byte of "ld a,1" fits at $FFFF, and the second would need $10000.
  EXPECT_FALSE(AssembleText("  ORG $FFFF\n  ld a,1\n", "test.asm", AsmOptions{}));
  ASSERT_EQ(Asm.Errors.size(), 1u);
  EXPECT_EQ(Asm.Errors[0], "test.asm:2: error: output runs past address $FFFF");

  // A depth limit stops 1000 nested parentheses and, below, 1000 unary minus signs alike.
  std::string deep = "  DB " + std::string(1000, '(') + "1" + std::string(1000, ')') + "\n";
  EXPECT_FALSE(AssembleText(deep, "test.asm", AsmOptions{}));
  ASSERT_FALSE(Asm.Errors.empty());
  EXPECT_EQ(Asm.Errors[0], "test.asm:1: error: expression nested too deeply");
  EXPECT_FALSE(AssembleText("  DB " + std::string(1000, '-') + "1\n", "test.asm", AsmOptions{}));
  EXPECT_EQ(Asm.Errors[0], "test.asm:1: error: expression nested too deeply");

  std::string many;
  for (int i = 0; i < 80; i++) many += "  bogus\n";
  EXPECT_FALSE(AssembleText(many, "test.asm", AsmOptions{}));
  // Errors stop at AsmMaxErrors, and one closing notice is appended. For this count to be reached,
  // the 80 bad lines must be more than AsmMaxErrors.
  EXPECT_EQ(Asm.Errors.size(), AsmMaxErrors + 1);
  EXPECT_EQ(Asm.Errors.back(), "too many errors; giving up");
}

// The checksums of the header format: the header sum over $0134-$014C, and the 16-bit sum
// of every byte but the two that hold it.
void ExpectValidChecksums(const std::vector<uint8_t>& image) {
  uint8_t header = 0;
  // Begins at 0 and subtracts each byte plus one over the 25 bytes $0134..$014C, wrapping in 8
  // bits. If all 25 were zero, the result would be -25, or $E7.
  for (uint32_t i = 0x0134; i <= 0x014C; i++) header = uint8_t(header - image[i] - 1);
  EXPECT_EQ(image[0x014D], header);
  uint16_t global = 0;
  // The 16-bit sum wraps modulo 65536 and skips its own two bytes, so writing it does not change
  // it.
  for (size_t i = 0; i < image.size(); i++)
    if (i != 0x014E && i != 0x014F) global = uint16_t(global + image[i]);
  // The global sum is stored high byte first.
  EXPECT_EQ(image[0x014E], global >> 8);
  EXPECT_EQ(image[0x014F], global & 0xFF);
}

TEST(AsmCartridge, FixChecksumsFillsInBothSums) {
  AsmOptions options;
  options.ImageSize = 0x8000;
  options.FixChecksums = true;
  // The title bytes give the header sum something to cover, and the bytes at $4000 show that the
  // global sum covers the whole 32 KB image, including fill.
  std::vector<uint8_t> image = Assemble("  ORG $0134\n  DB \"CHECK\"\n  ORG $4000\n  DB 1, 2, 3\n", options);
  ASSERT_EQ(image.size(), 0x8000u);
  ExpectValidChecksums(image);
  // This guards against a header sum left at zero.
  EXPECT_NE(image[0x014D], 0);
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, which then fails the size checks.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(AsmCartridge, BuiltCartridgesHaveValidHeaders) {
  struct Case {
    const char* Path;
    size_t Size;
    const char* Title;  // 16 bytes, padded with zeros
    uint8_t Type, RomSizeCode, RamSizeCode;
  };
  const Case cases[] = {
      {LUMO_DEMO_CARTRIDGE, 0x8000, "LUMO DEMO", 0x03, 0x00, 0x02},  // MBC1 + RAM + battery, 8 KB RAM
      {LUMO_BUSY_CARTRIDGE, 0x10000, "LUMO BUSY", 0x01, 0x01, 0x00},  // MBC1, 64 KB
      {LUMO_WAITING_CARTRIDGE, 0x8000, "LUMO WAITING", 0x00, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    std::vector<uint8_t> image = ReadFile(c.Path);
    ASSERT_EQ(image.size(), c.Size);
    // The 48 logo bytes begin at $0104.
    EXPECT_TRUE(std::equal(CartridgeLogo, CartridgeLogo + 48, image.begin() + 0x0104));
    std::string title(c.Title);
    title.resize(16, '\0');
    EXPECT_EQ(std::string(image.begin() + 0x0134, image.begin() + 0x0144), title);
    EXPECT_EQ(image[0x0147], c.Type);
    EXPECT_EQ(image[0x0148], c.RomSizeCode);
    EXPECT_EQ(image[0x0149], c.RamSizeCode);
    ExpectValidChecksums(image);
    EXPECT_EQ(image[0x0100], 0x00);  // the entry: NOP, JP
    EXPECT_EQ(image[0x0101], 0xC3);
    // The emulator's own header checks agree.
    Cart.RomImage = image;
    EXPECT_EQ(CheckRomChecksums(uint32_t(image.size())), 0);
    DecodeCartridgeHeader();
    EXPECT_EQ(Cart.HeaderRomSize, c.Size);
    // Among these cases, only type $03 has a battery, and only RAM code $02 brings 8192 bytes.
    EXPECT_EQ(Cart.HasBattery, c.Type == 0x03 ? 1 : 0);
    EXPECT_EQ(Cart.CartRamSize, c.RamSizeCode == 0x02 ? 8192 : 0);
    EXPECT_TRUE(CheckCartridgeSupported());
  }
}

TEST(AsmOutput, BinaryAndCppArrayFiles) {
  ScopedTempDir dir;
  const std::vector<uint8_t> image = {0x00, 0x01, 0xFE, 0xFF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60,
                                      0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0};
  ASSERT_TRUE(WriteBinaryFile("image.bin", image));
  EXPECT_EQ(ReadFile("image.bin"), image);
  ASSERT_TRUE(WriteCppArrayFile("image.cpp", image, "TestImage", "core/machine.h", "test.asm"));
  std::vector<uint8_t> bytes = ReadFile("image.cpp");
  std::string text(bytes.begin(), bytes.end());
  // Rows hold 16 bytes, each after a comment with its starting offset, so the 17th byte opens a
  // second row at 0x0010.
  EXPECT_EQ(text,
            "// Assembled by gbasm from test.asm; edit that file, not this one.\n"
            "#include \"core/machine.h\"\n"
            "\n"
            "extern const uint8_t TestImage[17];\n"
            "const uint8_t TestImage[17] = {\n"
            "    /* 0x0000 */ 0x00, 0x01, 0xFE, 0xFF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0,\n"
            "    /* 0x0010 */ 0xD0,\n"
            "};\n");
  // A file that cannot be made leaves nothing behind.
  EXPECT_FALSE(WriteBinaryFile("missing/image.bin", image));
  // Checking the .tmp name also covers a partial file left by the failed write.
  EXPECT_FALSE(std::ifstream("missing/image.bin.tmp").good());
}

TEST(AsmStartup, StartupImageEndsWithTheUnmappingWrite) {
  // The last two bytes of StartupImage are LDH ($50),A.
  EXPECT_EQ(StartupImage[0xFE], 0xE0);  // LDH (a8),A
  EXPECT_EQ(StartupImage[0xFF], 0x50);
  AsmOptions options;
  options.ImageSize = StartupImageSize;
  ASSERT_TRUE(AssembleFile(LUMO_STARTUP_SOURCE_FILE, options)) << JoinedErrors();
  // With ImageSize equal to StartupImageSize, the assembled image has the same length as
  // StartupImage, so this compares every byte.
  EXPECT_TRUE(std::equal(Asm.Image.begin(), Asm.Image.end(), StartupImage));
}

}  // namespace
