// Code 39, Code 93, Codabar and the 2-of-5 family against ZXing and zint.
#include <gtest/gtest.h>

#include <functional>

#include "barcodes/encode/codabar.h"
#include "barcodes/encode/code39.h"
#include "barcodes/encode/code93.h"
#include "barcodes/encode/two_of_five.h"
#include "encode_support.h"

namespace barcodes {
namespace {

using testing::asZintDump;
using testing::decodeModules;
using testing::elementClasses;
using testing::modulesFromZintDump;
using testing::zintDump;

using Encoder = std::function<Symbol(std::string_view)>;

// One row of the round trip: `encode` turns `data` into a Symbol, whose `text` is compared
// directly and whose modules go through ZXing to give `decoded`.
struct LinearCase {
    const char* name;
    Encoder encode;
    const char* data;
    const char* zxing;     // ZXing format; empty when ZXing cannot read the symbology
    // Differs from `data` where framing is stripped, a check digit is added or a shift pair is
    // resolved: "a40156b" reads back as "40156", and "#A" as the single byte 0x01.
    const char* decoded;   // what the reader returns
    const char* text;      // text printed under the bars
};

// The ITF-14 rows fix how input becomes 14 digits. "123" is filled with zeros on the right to 13
// digits, then the check digit follows: 3*1 + 2 + 3*3 = 14, so 6 brings it to 20. A typed 14th
// digit is replaced, so the final 9 of "12345678901239" becomes 1.
const LinearCase kDecodeCases[] = {
    {"code39", encodeCode39, "ABC-123", "Code39", "ABC-123", "*ABC-123*"},
    {"code39 framed", encodeCode39, "*HELLO WORLD*", "Code39", "HELLO WORLD", "*HELLO WORLD*"},
    {"code39 all", encodeCode39, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "Code39",
     "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "*0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*"},
    {"code93", encodeCode93, "TEST93", "Code93", "TEST93", "TEST93"},
    {"code93 15", encodeCode93, "ABCDEFGHIJKLMNO", "Code93", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
    {"code93 long", encodeCode93, "CODE 93 WITH-MANY.CHARS/+%$0123456789", "Code93",
     "CODE 93 WITH-MANY.CHARS/+%$0123456789", "CODE 93 WITH-MANY.CHARS/+%$0123456789"},
    // Shift characters with their letters: ($)A, (%)V, (/)A, (/)Z, (+)B.
    {"code93 shifts", encodeCode93, "#A^V&A&Z!B", "Code93", "\x01@!:b", "#A^V&A&Z!B"},
    {"codabar digits", encodeCodabar, "123", "Codabar", "123", "123"},
    {"codabar framed", encodeCodabar, "a40156b", "Codabar", "40156", "a40156b"},
    {"codabar symbols", encodeCodabar, "$12", "Codabar", "$12", "$12"},
    {"codabar all", encodeCodabar, "C0123456789-$:/.+D", "Codabar", "0123456789-$:/.+", "C0123456789-$:/.+D"},
    {"itf14", encodeItf14, "1540014128876", "ITF", "15400141288763", "15400141288763"},
    {"itf14 short", encodeItf14, "123", "ITF", "12300000000006", "12300000000006"},
    {"itf14 typed check", encodeItf14, "12345678901239", "ITF", "12345678901231", "12345678901231"},
    {"itf", encodeItf, "12345678", "ITF", "12345678", "12345678"},
    {"itf 10", encodeItf, "1234567890", "ITF", "1234567890", "1234567890"},
};

TEST(LinearEncode, DecodesWithZXing)
{
    for (const LinearCase& c : kDecodeCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.data);
        const Symbol s = c.encode(c.data);
        EXPECT_EQ(s.text, c.text);
        const auto d = decodeModules(s.modules, c.zxing);
        // ASSERT leaves the whole test at the first unreadable symbol, so later rows do not run;
        // the text check above uses EXPECT and lets the row go on.
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.text, c.decoded);
    }
}
// Every digit pair 00 to 99, in three symbols (zint takes at most 90 digits).
const char* const kPairs[3] = {
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839",
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879",
    "8081828384858687888990919293949596979899",
};

struct ZintCase {
    const char* name;
    Encoder encode;
    const char* data;
    const char* zintType;
    // Kept apart from `data` because zint is given the start and stop characters explicitly: the
    // bare Codabar row must equal zint's A...D symbol.
    const char* zintData;
    bool byClass;  // zint draws wide elements 3:1 here; compare narrow/wide only
};

const ZintCase kZintCases[] = {
    {"code39", encodeCode39, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "8",
     "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", false},
    {"code93", encodeCode93, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "25",
     "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", false},
    {"code93", encodeCode93, "TEST93", "25", "TEST93", false},
    {"codabar", encodeCodabar, "0123456789-$:/.+", "18", "A0123456789-$:/.+D", false},
    {"codabar", encodeCodabar, "B12C", "18", "B12C", false},
    {"itf14", encodeItf14, "1540014128876", "89", "1540014128876", true},
    {"itf", encodeItf, kPairs[0], "3", kPairs[0], true},
    {"itf", encodeItf, kPairs[1], "3", kPairs[1], true},
    {"itf", encodeItf, kPairs[2], "3", kPairs[2], true},
    {"code25", encodeCode25, "0123456789", "7", "0123456789", true},
};

// Compares the bars themselves, so check characters and framing must agree as well, not just the
// data a reader returns.
TEST(LinearEncode, ModulesAgreeWithZint)
{
    for (const ZintCase& c : kZintCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.data);
        const Symbol s = c.encode(c.data);
        // If zint exits with an error this holds its message instead of hex, so the exact
        // comparison below fails and shows the reason.
        const std::string dump = zintDump(c.zintType, c.zintData);
        // By class, a wide run of 2 modules equals one of 3. The 2:1 width is therefore pinned
        // only by the literal strings in ModuleStringsOfWorkedExamples.
        if (c.byClass)
            EXPECT_EQ(elementClasses(s.modules), elementClasses(modulesFromZintDump(dump)));
        else
            EXPECT_EQ(asZintDump(s.modules), dump);
    }
}

TEST(LinearEncode, ModuleStringsOfWorkedExamples)
{
    // Five characters with the two asterisks, 12 modules each, plus four one-module gaps: 60 + 4 =
    // 64.
    EXPECT_EQ(encodeCode39("ABC").modules.size(), 64u);
    EXPECT_EQ(encodeCode39("ABC").modules.substr(0, 12), "100101101101");
    const Symbol c93 = encodeCode93("TEST93");
    // `shownText` carries the asterisks and both check characters, which `text` leaves out. The
    // first sum is 464, and 464 mod 47 = 41, the value of +; the second is 617, which leaves 6.
    EXPECT_EQ(c93.shownText, "*TEST93+6*");
    EXPECT_EQ(c93.modules.size(), 91u);  // 90 modules and the termination bar
    // Fifteen characters make the second check's weights wrap: with L appended, the leading A is
    // 16th from the right and weighs 1 again. Weighing it 16 would give F instead of 6.
    EXPECT_EQ(encodeCode93("ABCDEFGHIJKLMNO").shownText, "*ABCDEFGHIJKLMNOL6*");
    // One literal per character: start A, the three digits, stop D. Each ends in its narrow space,
    // the last one too.
    EXPECT_EQ(encodeCodabar("123").modules, "10110010010" "1010110010" "1010010110" "1100101010" "10100110010");
    // Start 1010, then 1 in the bars interleaved with 2 in the spaces (14 modules), then stop
    // 1101.
    EXPECT_EQ(encodeItf("12").modules, "1010110100101011001101");
    EXPECT_EQ(encodeCode25("1").modules, "110110101101010101101101011");
    EXPECT_EQ(encodeCode25("12").modules, "110110101101010101101011010101101101011");
    // Start 8, three digits of 12 and stop 7: 8 + 36 + 7 = 51, so no check digit is added.
    EXPECT_EQ(encodeCode25("123").modules.size(), 51u);
    EXPECT_EQ(encodeItf14("00000000000000").modules.substr(0, 16), "1010101011001100");
    // The 14th character need not be a digit, since the computed check digit takes its place.
    EXPECT_EQ(encodeItf14("1234567890123X").data, "12345678901231");
}

TEST(LinearEncode, RefusesDataTheSymbologyCannotCarry)
{
    // Several rows are near neighbours of accepted input: "*HELLO WORLD*" encodes but "*ABC" must
    // not, and "#A" is a valid shift while "#1" is not.
    const std::pair<Encoder, const char*> bad[] = {
        {encodeCode39, "abc"},  // lower case has no pattern
        {encodeCode39, "*ABC"},  // a lone asterisk is no data character
        {encodeCode39, "A*B"},   {encodeCode39, ""},
        {encodeCode93, "a1"},  // would decode as other data
        {encodeCode93, "AB?"},
        {encodeCode93, "AB!"},  // a shift with nothing to shift
        {encodeCode93, "#1"},   // ($) shifts letters only
        {encodeCode93, "&P"},   // (/) shifts A to O and Z
        {encodeCode93, "!!A"},
        {encodeCodabar, "12B"},  // stop character inside the data
        {encodeCodabar, "A123"},  // start without stop
        {encodeCodabar, "A1x2B"}, {encodeCodabar, ""},
        {encodeItf14, "12A"},    {encodeItf, "123"},  // odd length would lose its last digit
        {encodeItf, "1A"},       {encodeItf, ""},
        {encodeCode25, "12A"},   {encodeCode39, "\xe4\xb8\xad"},  // a CJK character
    };
    for (const auto& [encode, data] : bad) {
        SCOPED_TRACE(data);
        // Only InvalidData, or a type derived from it, passes; any other exception fails the row.
        EXPECT_THROW(encode(data), InvalidData);
    }
}

}  // namespace
}  // namespace barcodes
