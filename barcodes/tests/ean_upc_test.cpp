// EAN/UPC encoders against the GS1 check-digit examples, ZXing and zint.
#include <gtest/gtest.h>

#include "barcodes/encode/ean_upc.h"
#include "barcodes/encode/gs1.h"
#include "encode_support.h"

namespace barcodes {
namespace {

using testing::asZintDump;
using testing::decodeModules;
using testing::zintDump;

struct EanCase {
    const char* kind;
    const char* data;       // data digits as the element holds them
    const char* expected;   // what a reader must return, check digit included
    const char* zxing;      // ZXing format
    // EAN-8 rows pass the same "13" as EAN-13 rows; only the length of the data tells zint which
    // of the two to draw.
    const char* zintType;   // zint -b
};

// The last return takes any name not matched above it, so a new kind needs its own line before it.
Symbol encodeKind(const std::string& kind, const std::string& data)
{
    if (kind == "EAN-13") return encodeEan13(data);
    if (kind == "EAN-8") return encodeEan8(data);
    if (kind == "UPC-A") return encodeUpcA(data);
    return encodeUpcE(data);
}

// The UPC-E check digit is that of the expanded UPC-A number: 0123456 expands to 01234500006,
// whose weighted sum is 3 * 12 + 9 = 45, so the check digit is 5.
const EanCase kCases[] = {
    {"EAN-13", "400638133393", "4006381333931", "EAN13", "13"},
    {"EAN-13", "590123412345", "5901234123457", "EAN13", "13"},
    {"EAN-13", "123456789012", "1234567890128", "EAN13", "13"},
    {"EAN-13", "0123456789012", "0123456789012", "EAN13", "13"},  // leading 0: all set A; typed check replaced
    {"EAN-13", "1234567890120", "1234567890128", "EAN13", "13"},
    {"EAN-8", "9638507", "96385074", "EAN8", "13"},
    {"EAN-8", "1234567", "12345670", "EAN8", "13"},
    {"UPC-A", "03600029145", "036000291452", "UPCA", "34"},
    {"UPC-A", "12345678901", "123456789012", "UPCA", "34"},
    {"UPC-E", "0123456", "01234565", "UPCE", "37"},
    {"UPC-E", "1230000", "12300006", "UPCE", "37"},
    {"UPC-E", "0654223", "06542237", "UPCE", "37"},
    {"UPC-E", "0123404", "01234048", "UPCE", "37"},
};

TEST(EanUpcEncode, DecodesToDataWithCheckDigitAndMatchesZint)
{
    for (const EanCase& c : kCases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.data);
        const Symbol s = encodeKind(c.kind, c.data);
        EXPECT_EQ(s.data, c.expected);
        EXPECT_EQ(s.text, c.expected);
        // One flag per module, so both strings can be indexed alike.
        ASSERT_EQ(s.longBars.size(), s.modules.size());
        const auto d = decodeModules(s.modules, c.zxing);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.text, c.expected);
        // zint takes the data without the check digit.
        std::string zdata = std::string(c.expected);
        // Taking the digits from the expected result also gives zint twelve digits for the EAN-13
        // rows that hold thirteen.
        zdata.pop_back();
        EXPECT_EQ(asZintDump(s.modules), zintDump(c.zintType, zdata));
    }
}

TEST(EanUpcEncode, LeadingDigitSelectsNumberSets)
{
    // 5 puts digits 2 to 7 in A B B A A B.
    const Symbol s = encodeEan13("590123412345");
    const std::string digits = s.data;
    // One letter per left-hand digit. The leading 5 has no bars of its own; it is carried only by
    // this choice of sets.
    const char* sets = "ABBAAB";
    // The start guard takes 3 modules and each digit 7. For k = 1 the modules from 10 on must be
    // digits[2], a 0, in set B.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(s.modules.substr(3 + 7 * k, 7), eanDigitPattern(digits[k + 1] - '0', sets[k])) << k;
}

TEST(EanUpcEncode, LongBarsAreGuardsAndOuterUpcADigits)
{
    const Symbol e = encodeEan13("400638133393");
    // The 95 modules are 3 for the start guard, 42 for six digits, 5 for the centre guard, 42 and
    // 3. The centre guard is therefore 45 to 49 and the end guard starts at 92.
    for (size_t i = 0; i < e.modules.size(); ++i) {
        const bool guard = i < 3 || (i >= 45 && i < 50) || i >= 92;
        EXPECT_EQ(e.longBars[i] == '1', guard) << i;
    }
    const Symbol u = encodeUpcA("03600029145");
    // The flags cover light modules too, so a whole digit reads as seven ones. The first digit is
    // at 3 and the last at 50 + 5 * 7 = 85; the second, at 10, stays short.
    EXPECT_EQ(u.longBars.substr(3, 7), "1111111");
    EXPECT_EQ(u.longBars.substr(10, 7), "0000000");
    EXPECT_EQ(u.longBars.substr(85, 7), "1111111");
}

TEST(EanUpcEncode, UpcEExpansionFollowsTheLastDigit)
{
    // Last digit 0: the first two digits after the number system, that 0, four more zeros, then
    // the remaining three digits.
    EXPECT_EQ(upcEExpand("0123450"), "01200000345");
    // A 3 keeps three digits before five zeros, and a 4 keeps four; the 3 or 4 itself is dropped.
    EXPECT_EQ(upcEExpand("0123453"), "01230000045");
    EXPECT_EQ(upcEExpand("0123454"), "01234000005");
    // From 5 up, all five digits stay and the last digit follows four zeros.
    EXPECT_EQ(upcEExpand("0123456"), "01234500006");
}

TEST(EanUpcEncode, RefusesDataTheSymbolCannotCarry)
{
    const std::pair<const char*, const char*> bad[] = {
        {"EAN-13", "12345678901X"}, {"EAN-13", "12345"},   {"EAN-8", "12a4567"},
        {"UPC-A", "0360002914"},    {"UPC-E", "2123456"},  // number systems 2-9 do not exist in UPC-E
        {"UPC-E", "9123456"},       {"UPC-E", "01 3456"},
    };
    for (const auto& [kind, data] : bad) {
        SCOPED_TRACE(std::string(kind) + " " + data);
        // Caught by hand instead of with EXPECT_THROW so that the message can be compared as well.
        try {
            encodeKind(kind, data);
            ADD_FAILURE() << "accepted";
        } catch (const InvalidData& e) {
            EXPECT_STREQ(e.what(), kInvalidDataMessage);
        }
    }
}

// Weights 3 and 1 alternate from the right, so one function serves data of different lengths. For
// 9638507 the sum is 21 + 0 + 15 + 8 + 9 + 6 + 27 = 86, and 4 is missing to 90.
TEST(Gs1CheckDigit, PublishedExamples)
{
    EXPECT_EQ(gs1CheckDigit("400638133393"), 1);
    EXPECT_EQ(gs1CheckDigit("590123412345"), 7);
    EXPECT_EQ(gs1CheckDigit("03600029145"), 2);
    EXPECT_EQ(gs1CheckDigit("9638507"), 4);
    EXPECT_EQ(gs1CheckDigit("1540014128876"), 3);
}

}  // namespace
}  // namespace barcodes
