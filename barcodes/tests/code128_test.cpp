// Code 128 sets A, B, C, automatic selection, GS1-128 and the supervision code.
#include <gtest/gtest.h>

#include <functional>

#include "barcodes/encode/code128.h"
#include "barcodes/encode/gs1.h"
#include "barcodes/encode/supervision.h"
#include "encode_support.h"

namespace barcodes {
namespace {

using testing::asZintDump;
using testing::decodeModules;
using testing::zintDump;

using Encoder = std::function<Symbol(std::string_view)>;

// Compares symbol by symbol, so the start, check and stop patterns are held against zint along
// with the data values. A wrong entry shows up in the trace of the chunk that uses it.
TEST(Code128Encode, PatternTableAgreesWithZint)
{
    // Set B holds values 0..94, set C values 0..99: between them the whole data table.
    std::string printable;
    // From space to tilde is 95 characters. The loop ends even where char is signed, because the
    // value after tilde is 127 and still fits.
    for (char c = ' '; c <= '~'; ++c) printable += c;
    // The 95 characters go out as 40, 40 and 15; substr cuts the last chunk to what is left.
    for (size_t from = 0; from < printable.size(); from += 40) {
        const std::string part = printable.substr(from, 40);
        SCOPED_TRACE(part);
        EXPECT_EQ(asZintDump(encodeCode128B(part).modules), zintDump("60", part));
    }
    // Four runs of 25 pairs, 50 digits each. The even length matters: an odd digit would make the
    // encoder finish in set B.
    for (int from = 0; from < 100; from += 25) {
        std::string digits;
        // Splitting v keeps the leading zero: 7 gives "07". With a plain to_string(v) the single
        // digit would shift all the pairs after it.
        for (int v = from; v < from + 25; ++v) digits += std::to_string(v / 10) + std::to_string(v % 10);
        SCOPED_TRACE(digits);
        EXPECT_EQ(asZintDump(encodeCode128C(digits).modules), zintDump("20", digits));
    }
    // The stop pattern, value 106, has 13 modules and the others 11. The length formulas in the
    // tests below rest on this.
    for (int v = 0; v <= 106; ++v) EXPECT_EQ(code128Pattern(v).size(), v == 106 ? 13u : 11u) << v;
    // A value just outside the table, on either side, gives an empty pattern instead of an
    // exception.
    EXPECT_TRUE(code128Pattern(107).empty());
    EXPECT_TRUE(code128Pattern(-1).empty());
}

// The last value of a row is the check: the start value plus each following value times its
// position, modulo 103. For "AB" that is 103 + 33 * 1 + 34 * 2 = 204, and 204 - 103 = 101.
TEST(Code128Encode, ValueSequencesOfWorkedExamples)
{
    struct Row {
        Encoder encode;
        const char* data;
        std::vector<int> values;  // start .. check
    };
    // In the automatic rows 99 switches to set C and 100 to set B. A run of four or more digits
    // goes into set C, but its last two or three digits are written in set B: "123456" becomes 12,
    // 34, then 100 and the single digits 21 and 22. A shorter run, as in "123", stays in set B
    // throughout.
    const Row rows[] = {
        {encodeCode128A, "AB", {103, 33, 34, 101}},
        {encodeCode128A, "HELLO", {103, 40, 37, 44, 44, 47, 39}},
        {encodeCode128A, "12:30", {103, 17, 18, 26, 19, 16, 81}},
        {encodeCode128B, "Hello", {104, 40, 69, 76, 76, 79, 76}},
        {encodeCode128B, "A B", {104, 33, 0, 34, 33}},
        {encodeCode128B, "~", {104, 94, 95}},
        {encodeCode128C, "1234", {105, 12, 34, 82}},
        {encodeCode128C, "00", {105, 0, 2}},
        {encodeCode128C, "99", {105, 99, 101}},
        {encodeCode128C, "123", {105, 12, 100, 19, 65}},  // the odd digit in set B, not dropped
        {encodeCode128Auto, "abc123456", {104, 65, 66, 67, 99, 12, 34, 100, 21, 22, 65}},
        {encodeCode128Auto, "123456", {105, 12, 34, 100, 21, 22, 61}},
        {encodeCode128Auto, "12345", {105, 12, 100, 19, 20, 21, 44}},
        {encodeCode128Auto, "1234", {105, 12, 100, 19, 20, 42}},
        {encodeCode128Auto, "123", {104, 17, 18, 19, 8}},
        {encodeCode128Auto, "a1234b", {104, 65, 99, 12, 100, 19, 20, 66, 38}},
        {encodeCode128Auto, "12a3456b", {104, 17, 18, 65, 99, 34, 100, 21, 22, 66, 66}},
        {encodeSupervision, "00000000000000000000", {105, 102, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 43}},
        {encodeSupervision, "81234567890123456789", {105, 102, 21, 81, 23, 45, 67, 89, 1, 23, 45, 67, 89, 81}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.data);
        const Symbol s = r.encode(r.data);
        EXPECT_EQ(s.values, r.values);
        // Start, data and check take 11 modules each; the stop adds 13 but is not among the
        // values. "AB" has four values, so 4 * 11 + 13 = 57 modules.
        EXPECT_EQ(s.modules.size(), 11 * r.values.size() + 13);
    }
    // The start, FNC1 and the fixed pair 21 add up to 105 + 102 + 2 * 21 = 249. The ten pairs of
    // 99 have weights 3 to 12, which sum to 75, so the total is 249 + 7425 = 7674, and modulo 103
    // that is 52.
    EXPECT_EQ(encodeSupervision("99999999999999999999").values.back(), 52);
    // Start, FNC1, the pair 21, ten data pairs and the check are 14 values: 14 * 11 + 13 = 167.
    EXPECT_EQ(encodeSupervision("00000000000000000000").modules.size(), 167u);
}

TEST(Code128Encode, DecodesWithZXing)
{
    struct Row {
        Encoder encode;
        const char* data;
        // Expected both in Symbol::data and from the reader. A separating FNC1 stands here as
        // 0x1d; the leading FNC1 of a GS1 symbol is not in the data and shows only in the
        // symbology identifier.
        const char* decoded;
        // "]C0" is plain Code 128, "]C1" a symbol with FNC1 right after the start.
        const char* symbologyId;
        const char* text;
    };
    // Literals are split after an escape because a hex escape swallows the hex digits that follow
    // it: "\x1d21" would be one escape, not a separator and "21".
    const Row rows[] = {
        {encodeCode128A, "HELLO WORLD 12:30", "HELLO WORLD 12:30", "]C0", "HELLO WORLD 12:30"},
        {encodeCode128A, "A\xc2\xa0" "B", "A B", "]C0", "A B"},  // a no-break space is a space
        {encodeCode128B, "Hello, world ~{}", "Hello, world ~{}", "]C0", "Hello, world ~{}"},
        {encodeCode128C, "0123456789", "0123456789", "]C0", "0123456789"},
        {encodeCode128C, "12345", "12345", "]C0", "12345"},
        {encodeCode128Auto, "abc123456", "abc123456", "]C0", "abc123456"},
        {encodeCode128Auto, "12a3456b", "12a3456b", "]C0", "12a3456b"},
        {encodeGs1_128, "(01)09501101530003(17)140704(10)AB-123", "010950110153000317140704" "10AB-123", "]C1",
         "(01)09501101530003(17)140704(10)AB-123"},
        {encodeGs1_128, "(10)ABC(21)XYZ", "10ABC\x1d" "21XYZ", "]C1", "(10)ABC(21)XYZ"},
        // A variable field needs its separator before a predefined-length one too.
        {encodeGs1_128, "(10)ABC(17)123456", "10ABC\x1d" "17123456", "]C1", "(10)ABC(17)123456"},
        {encodeGs1_128, "(400)PO123(10)AB", "400PO123\x1d" "10AB", "]C1", "(400)PO123(10)AB"},
        {encodeGs1_128, "(3103)000500", "3103000500", "]C1", "(3103)000500"},
        {encodeGs1_128, "(00)376123450000010008", "00376123450000010008", "]C1", "(00)376123450000010008"},
        {encodeGs1_128, "0112345678901231", "0112345678901231", "]C1", "0112345678901231"},
        // The text line is the data as typed, "<gs>" included.
        {encodeGs1_128, "1234567890123456<gs>21ABC", "1234567890123456\x1d" "21ABC", "]C1",
         "1234567890123456<gs>21ABC"},
        {encodeGs1_128, "10ABC<gs>21X", "10ABC\x1d" "21X", "]C1", "10ABC<gs>21X"},
        {encodeGs1_128, "(10)ABC<gs>(21)X", "10ABC\x1d" "21X", "]C1", "(10)ABC<gs>(21)X"},
        {encodeGs1_128, "(7003)1234567890(21)A1", "70031234567890\x1d" "21A1", "]C1", "(7003)1234567890(21)A1"},
        {encodeSupervision, "12345678901234567890", "2112345678901234567890", "]C1", " 12345 67890 12345 67890 "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.data);
        const Symbol s = r.encode(r.data);
        EXPECT_EQ(s.text, r.text);
        EXPECT_EQ(s.data, r.decoded);
        // The reader gets only the modules, so a wrong pattern or check value fails here even when
        // the text and data fields are right.
        const auto d = decodeModules(s.modules, "Code128");
        // Stops the whole test at the first unreadable row, since the fields compared next mean
        // nothing without a decode.
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, r.decoded);
        EXPECT_EQ(d.symbologyIdentifier, r.symbologyId);
    }
}

TEST(Code128Encode, Gs1PlacesFnc1OnlyFirstAndAfterVariableFields)
{
    // The design page shows a separator as one blank position.
    EXPECT_EQ(encodeGs1_128("10ABC<gs>21X").shownText, "10ABC 21X");
    // AI 01 has a fixed length and AI 21 ends the data, so only the value of AI 10 needs a
    // separator behind it.
    const Symbol s = encodeGs1_128("(01)12345678901231(10)AB(21)X");
    // Start C, FNC1, then data; FNC1 (102) once more: after AI 10, not after AI 01.
    ASSERT_GE(s.values.size(), 3u);
    EXPECT_EQ(s.values[0], 105);
    EXPECT_EQ(s.values[1], 102);
    // The range leaves out the start, the leading FNC1 and the check value. The check can be 102
    // by chance, as it is a remainder modulo 103; data pairs in set C stop at 99 and cannot be
    // mistaken for FNC1.
    EXPECT_EQ(std::count(s.values.begin() + 2, s.values.end() - 1, 102), 1);
}

TEST(Code128Encode, RefusesDataTheSymbolCannotCarry)
{
    // Several rows differ from accepted data in one point: 12345678901234 fails only by its last
    // digit, as 12345678901231 is encoded above.
    const std::pair<Encoder, const char*> bad[] = {
        {encodeCode128A, "Ab"},  // lower case is not in set A
        {encodeCode128B, "A\tB"},
        {encodeCode128B, "\xe4\xb8\xad"},
        {encodeCode128C, "12AB"},
        {encodeCode128C, "-1"},
        {encodeCode128C, ""},
        {encodeCode128Auto, "caf\xc3\xa9"},
        {encodeGs1_128, "(01)12345678901234"},  // wrong check digit
        {encodeGs1_128, "(01)1234567890123"},   // too short
        {encodeGs1_128, "(17)12345A"},          // numeric field
        {encodeGs1_128, "(10)"},                // empty value
        {encodeGs1_128, "(10)ABCDEFGHIJKLMNOPQRSTU"},  // 21 characters
        {encodeGs1_128, "(10ABC"},
        {encodeGs1_128, "(19)123"},  // no such AI
        {encodeGs1_128, "(10)AB<gs>21X"},  // the separator inside a bracketed value
        {encodeGs1_128, "X(01)12345678901231"},
        {encodeGs1_128, "01123"},
        {encodeGs1_128, ""},
        {encodeSupervision, "1234567890123456789"},
        {encodeSupervision, "123456789012345678901"},
        {encodeSupervision, "1234567890123456789A"},
    };
    for (const auto& [encode, data] : bad) {
        SCOPED_TRACE(data);
        // Another exception type fails the row as well, and the loop still goes on to the next
        // one.
        EXPECT_THROW(encode(data), InvalidData);
    }
}

}  // namespace
}  // namespace barcodes
