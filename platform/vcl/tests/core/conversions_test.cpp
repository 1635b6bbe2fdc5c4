// Number and date conversions.
#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <optional>

#include "vcl/vcl.h"

namespace {

// Each row holds StrToInt and StrToIntDef to the same grammar: leading blanks are accepted,
// trailing ones are not, and $, x and 0x (in either case) introduce hexadecimal, also after a
// minus sign.
TEST(StrToInt, Table) {
    struct Row {
        const char* text;
        // Empty marks a text that has to be refused. Hexadecimal may fill all 32 bits, so
        // $FFFFFFFF reads as -1, while decimal 2147483648 is one past the largest int and is
        // refused.
        std::optional<int> value;
    } rows[] = {
        {"12", 12}, {"-5", -5}, {"+7", 7}, {" 42", 42}, {"0", 0},
        {"$1F", 31}, {"0x1f", 31}, {"0X1F", 31}, {"x10", 16}, {"-$10", -16},
        {"$FFFFFFFF", -1}, {"$7FFFFFFF", 2147483647},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"$100000000", std::nullopt},
        {"42 ", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt},
        {"1.5", std::nullopt}, {"abc", std::nullopt}, {"12a", std::nullopt}, {"$", std::nullopt},
        {"１２", std::nullopt},   // full-width digits are not digits here
    };
    for (const Row& r : rows) {
        if (r.value) {
            EXPECT_EQ(StrToInt(r.text), *r.value) << r.text;
        } else {
            EXPECT_THROW(StrToInt(r.text), EConvertError) << r.text;
            // -99 is the value of no row, so getting it back proves that the default was used.
            EXPECT_EQ(StrToIntDef(r.text, -99), -99) << r.text;
        }
    }
    // The largest 64-bit value is 2^63 - 1; the next number up must throw, not wrap to a negative
    // one.
    EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

// FAIL() directly after each call turns a missing exception into a failure; without it the test
// would pass when nothing is thrown.
TEST(StrToInt, MessageNamesTheValue) {
    try {
        StrToInt("12x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'12x' is not a valid integer value");
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
    try {
        StrToFloat("1,5");
        // Caught here by the base class, so only the wording is pinned; the StrToFloat table
        // checks that 1,5 raises EConvertError.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "'1,5' is not a valid floating point value");
    }
}

// Unlike StrToInt, blanks are accepted on both sides. The comma is refused, and so are
// hexadecimal, the words inf and nan, an exponent without digits, and 1e999, which is beyond the
// range of a double.
TEST(StrToFloat, PointIsTheSeparator) {
    struct Row {
        const char* text;
        std::optional<double> value;
    } rows[] = {
        {"1.5", 1.5}, {" 2.25 ", 2.25}, {"-0.125", -0.125}, {"1e3", 1000}, {"2.5E-2", 0.025},
        {".5", 0.5}, {"5.", 5}, {"+3", 3},
        {"1,5", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"0x10", std::nullopt}, {"1e", std::nullopt}, {"1.2.3", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const Row& r : rows) {
        if (r.value) EXPECT_DOUBLE_EQ(StrToFloat(r.text), *r.value) << r.text;
        else EXPECT_THROW(StrToFloat(r.text), EConvertError) << r.text;
    }
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and
// prints 0.3. The rows also pin where the exponent form begins: 0.00001 stays plain but 1e-6 does
// not, and fifteen digits before the point stay plain but 1e15 does not.
TEST(FloatToStr, GeneralFifteenDigits) {
    struct Row {
        double v;
        const char* want;
    } rows[] = {
        {128.0 / 255, "0.501960784313725"}, {12.5, "12.5"}, {12, "12"}, {0, "0"}, {-1.5, "-1.5"},
        {1e-6, "1E-6"}, {0.00001, "0.00001"}, {1.23456789e-7, "1.23456789E-7"},
        {1e15, "1E15"}, {123456789012345.0, "123456789012345"}, {1.5e20, "1.5E20"},
        {0.1 + 0.2, "0.3"}, {100, "100"}, {-0.0, "0"}, {2.0 / 3, "0.666666666666667"},
    };
    for (const Row& r : rows) EXPECT_EQ(FloatToStr(r.v), r.want) << r.v;
    // Non-finite values come out as words; the read-back loop below uses finite values only.
    EXPECT_EQ(FloatToStr(INFINITY), "INF");
    EXPECT_EQ(FloatToStr(NAN), "NAN");
    // What FloatToStr writes, StrToFloat reads back.
    for (double v : {128.0 / 255, 1e-6, 1.5e20, -3.75})
        EXPECT_NEAR(StrToFloat(FloatToStr(v)), v, std::fabs(v) * 1e-14);
}

// A 0 in the pattern forces a digit, a # shows one only where needed: 0.## gives 1.5, but 2
// without a point. Semicolons separate the patterns for positive, negative and zero values. The
// negative pattern receives the value without its sign, so -3.25 rounds to 3.3 and prints (3.3).
TEST(FormatFloat, Patterns) {
    struct Row {
        const char* fmt;
        double v;
        const char* want;
    } rows[] = {
        {"0.00", 0.125, "0.13"},   // halves away from zero
        {"0.00", 12.5, "12.50"},
        {"0.000", 2.5, "2.500"},
        {"0.00", -1.5, "-1.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"000", 7, "007"},
        {"0", 2.5, "3"},
        {"0", -0.4, "-0"},
        {"#", 0, ""},
        {"#.##", 0.5, ".5"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0;(0.0);zero", -3.25, "(3.3)"},
        {"0.0;(0.0);zero", 0, "zero"},
        {"'mm: '0.0", 3, "mm: 3.0"},
    };
    // The sign survives rounding to zero here, -0.4 giving -0, whereas FloatToStr drops the sign
    // of -0.0.
    for (const Row& r : rows) EXPECT_EQ(FormatFloat(r.fmt, r.v), r.want) << r.fmt << " " << r.v;
}

TEST(IntToHexAndStr, Table) {
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(-1, 8), "FFFFFFFF");
    // The second argument is a minimum width: 255 is padded to four digits, but a longer number is
    // never cut to fit.
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal would
    // give the argument a wider type.
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToStr(1234567890123LL), "1234567890123");
}

TEST(MathHelpers, RoundToHalvesToEven) {
    struct Row {
        double v;
        int digit;
        double want;
    } rows[] = {
        {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {0.125, -2, 0.12}, {0.375, -2, 0.38},
        {1.2345, -3, 1.234}, {1.2355, -3, 1.236}, {15, 1, 20}, {25, 1, 20}, {12.3456, -2, 12.35},
        {-0.125, -2, -0.12}, {0.3333, -2, 0.33},
    };
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(RoundTo(r.v, r.digit), r.want) << r.v << " " << r.digit;
    // SimpleRoundTo takes the same half away from zero, where RoundTo gives 0.12.
    EXPECT_DOUBLE_EQ(SimpleRoundTo(0.125, -2), 0.13);
    // Trunc cuts towards zero, while Floor below goes down: -1.7 gives -1, but -1.2 gives -2.
    EXPECT_EQ(Trunc(-1.7), -1);
    // The result needs more than 32 bits.
    EXPECT_EQ(Trunc(1e10), 10000000000LL);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Ceil(1.2), 2);
    EXPECT_EQ(Floor(-1.2), -2);
    EXPECT_EQ(Min(3, 4.5), 3);
    EXPECT_EQ(Max(3, 4), 4);
}

// Day 0 is 30 December 1899, so 1 January 1900 is day 2 and, with 31 and 28 days following, 1
// March is day 61. The fraction is the time of day: .75 is 18 hours.
TEST(Dates, EncodeDecodeAndDaysSince1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30).Val, 0);
    EXPECT_EQ(EncodeDate(2000, 1, 1).Val, 36526);
    EXPECT_EQ(EncodeDate(1900, 3, 1).Val, 61);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    unsigned short y, m, d, h, mi, s, ms;
    DecodeDate(TDateTime(36526.75), y, m, d);
    DecodeTime(TDateTime(36526.75), h, mi, s, ms);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 18);
    // A negative value counts days back, its fraction still runs forward.
    DecodeDate(TDateTime(-1.25), y, m, d);
    DecodeTime(TDateTime(-1.25), h, mi, s, ms);
    // The whole part -1 leads to 29 December 1899 and the fraction .25 to 6 o'clock, not to 18
    // o'clock the day before.
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 10)), 1);   // a Sunday
    // Month, minute, second and millisecond differ and include single digits, so a swapped field
    // or missing padding shows in the texts below.
    TDateTime t = EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t), "2024-02-29 13:05:09.007");
    EXPECT_EQ(FormatDateTime("hh:mm", t), "13:05");     // mm after hh is minutes
    EXPECT_EQ(FormatDateTime("yyyymmdd", t), "20240229");
    EXPECT_EQ(FormatDateTime("yy/m/d h:n:s", t), "24/2/29 13:5:9");
    EXPECT_EQ(FormatDateTime("\"at\" hh 'h'", t), "at 13 h");
    // February 2024 has 29 days, so 30 days before 1 March is 31 January.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", TDateTime(EncodeDate(2024, 3, 1) - 30)), "2024-01-31");
    EXPECT_EQ(DateToStr(t), "2024/2/29");
    EXPECT_EQ(StrToDate("2024-02-29").Val, EncodeDate(2024, 2, 29).Val);
    // A day that the month lacks is refused, not carried over into March.
    EXPECT_THROW(StrToDate("2024-02-30"), EConvertError);
    for (const char* text : {"2024/2/29", "2024.2.29", " 2024-2-29 "})
        EXPECT_EQ(StrToDate(text).Val, EncodeDate(2024, 2, 29).Val) << text;
    EXPECT_THROW(StrToDate("2024-2"), EConvertError);
    EXPECT_EQ(StrToDateTime("2024-2-29 13:05").Val, EncodeDateTime(2024, 2, 29, 13, 5, 0, 0).Val);
    EXPECT_EQ(DateTimeToStr(t), "2024/2/29 13:05:09");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29)), "2024/2/29");   // no time of day, no time
    EXPECT_EQ(MinutesBetween(t, IncMinute(t, 90)), 90);
    // 31 February does not exist, so the day is cut to the last one of the month.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1).Val, EncodeDate(2024, 2, 29).Val);
}

TEST(Dates, NowIsTodayAndTicksAdvance) {
    TDateTime n = Now();
    // The whole part of Now is the day that Date returns.
    EXPECT_EQ(std::floor(n.Val), Date().Val);
    QDate q = QDate::currentDate();
    EXPECT_EQ(YearOf(n), q.year());
    std::uint64_t a = GetTickCount64();
    Sleep(20);
    // The bound lies below the 20 ms slept, leaving room for a tick count that advances in coarse
    // steps.
    EXPECT_GE(GetTickCount64() - a, 15u);
}

TEST(RandomNumbers, RangeAndSeed) {
    // RandSeed is shared by all calls of Random, so setting it again restarts the sequence; any
    // extra Random call between the two loops' draws would shift the comparison.
    RandSeed = 12345;
    int first[5];
    for (int& v : first) v = Random(100);
    RandSeed = 12345;
    for (int v : first) EXPECT_EQ(Random(100), v);   // the seed decides the sequence
    for (int i = 0; i < 1000; ++i) {
        int v = Random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
    // A range of 0 has no valid result below it, yet the call returns 0 and does not fail.
    EXPECT_EQ(Random(0), 0);
}

}  // namespace
