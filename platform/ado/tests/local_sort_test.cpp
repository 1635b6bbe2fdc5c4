#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <functional>
#include <random>

#include "provider.h"
#include "testsupport/program_folder.h"

namespace {

using namespace ado::impl;

std::string row(const std::string& key, long seq)
{
    std::string r;
    appendField(r, key);
    appendField(r, std::to_string(seq));
    return r;
}

std::pair<std::string, long> unpack(std::string_view r)
{
    std::vector<FieldSpan> s;
    fieldSpans(r, s);
    return {std::string(r.substr(s[0].off, s[0].len)), std::stol(std::string(r.substr(s[1].off, s[1].len)))};
}

// Many runs (more than are merged at once), equal keys across runs, numbers
// and texts mixed: the order is the keys' and equal keys keep the input order,
// whichever way and however small the runs.
TEST(RowSorter, SpilledRunsMergeInOrderAndStable)
{
    testsupport::ProgramFolder folder(false);
    std::mt19937 rng(7);
    const char* keys[] = {"", "10", "9", "-1.5", " 3", "b", "a", "苹果", "\"q\"", "1e2", "x, y"};
    std::vector<std::pair<std::string, long>> input;
    for (long i = 0; i < 20000; ++i)
        input.push_back({keys[rng() % std::size(keys)], i});
    auto rank = [](const std::string& k) {
        double d;
        return k.empty() ? std::pair<int, double>{0, 0} : numberOf(k, d) ? std::pair<int, double>{1, d} : std::pair<int, double>{2, 0};
    };
    for (bool desc : {false, true}) {
        for (long long runBytes : {4096ll, 64ll << 20}) {
            RowSorter s({0}, desc, runBytes);
            for (const auto& [k, i] : input)
                s.add(row(k, i));
            s.finish();
            if (runBytes == 4096)
                EXPECT_TRUE(s.spilledRuns() >= 1 && s.spilledRuns() <= 64) << "beyond 64 runs they are merged as they come";
            else
                EXPECT_EQ(s.spilledRuns(), 0u);
            auto expect = input;
            std::stable_sort(expect.begin(), expect.end(), [&](const auto& a, const auto& b) {
                const auto ra = rank(a.first), rb = rank(b.first);
                const bool less = ra != rb ? ra < rb : ra.first == 2 && a.first < b.first;
                const bool more = ra != rb ? ra > rb : ra.first == 2 && a.first > b.first;
                return desc ? more : less;
            });
            std::vector<std::pair<std::string, long>> got;
            std::string_view r;
            while (s.next(r))
                got.push_back(unpack(r));
            EXPECT_EQ(got, expect) << "desc " << desc << " runs of " << runBytes;
            EXPECT_TRUE(QDir(folder.path("temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        }
    }
}

// Rows longer than a run and than the merge's read buffer come back whole.
TEST(RowSorter, RowsLargerThanTheBuffersComeBackWhole)
{
    testsupport::ProgramFolder folder(false);
    RowSorter s({0}, true, 4096);
    std::vector<std::string> keys;
    for (int i = 0; i < 6; ++i) {
        keys.push_back(std::string(size_t(100000 + 70000 * i), char('a' + (i * 5) % 6)) + std::to_string(i));
        s.add(row(keys.back(), i));
    }
    s.finish();
    EXPECT_GT(s.spilledRuns(), 1u);
    std::sort(keys.begin(), keys.end(), std::greater<>());
    std::string_view r;
    for (const std::string& k : keys) {
        ASSERT_TRUE(s.next(r));
        EXPECT_EQ(unpack(r).first, k);
    }
    EXPECT_FALSE(s.next(r));
}

TEST(RowSorter, KeysReadNumbersAsTheProviderDoesAndTextsInCharacterOrder)
{
    struct Case {
        const char* v;
        bool number;
        double value;
    } cases[] = {
        {"12", true, 12}, {"-0.25", true, -0.25}, {" 7 ", true, 7}, {"1e3", true, 1000}, {"+4", true, 4},
        {"\xE3\x80\x80" "5", true, 5},  // an ideographic space before it
        {"12a", false, 0}, {"1,000", false, 0}, {"名称", false, 0}, {"-", false, 0},
    };
    for (const Case& c : cases) {
        double d = -99;
        EXPECT_EQ(numberOf(c.v, d), c.number) << c.v;
        if (c.number) {
            EXPECT_DOUBLE_EQ(d, c.value) << c.v;
        }
    }
    // Characters beyond U+FFFF sort before U+E000..U+FFFF, as UTF-16 texts do.
    auto cmp = [](const std::string& a, const std::string& b) {
        std::string ra, rb;
        appendField(ra, a);
        appendField(rb, b);
        return compareSortKeys(sortKeyOf(ra, {4, std::uint32_t(a.size())}), ra.data(),
                               sortKeyOf(rb, {4, std::uint32_t(b.size())}), rb.data());
    };
    EXPECT_LT(cmp("a\xF0\x9D\x84\x9E", "a\xEE\x80\x80"), 0);
    EXPECT_GT(cmp("a\xEF\xBF\xBD", "a\xF0\x9D\x84\x9E"), 0);
    EXPECT_LT(cmp("ab", "abc"), 0);
    EXPECT_LT(cmp("Z", "a"), 0);
    EXPECT_EQ(cmp("苹果", "苹果"), 0);
    const QString a = QString::fromUtf8("a\xF0\x9D\x84\x9E"), b = QString::fromUtf8("a\xEE\x80\x80");
    EXPECT_LT(a.compare(b), 0) << "the order QString gives";
}

// The in-place decoder gives what Qt's decoder gives, for valid UTF-8 of
// every length class, for broken sequences (which keep Qt's replacement
// characters) and for a leading byte-order mark (which Qt drops), into a
// string that already holds a longer or a shorter text.
TEST(RowBytes, DecodingInPlaceAgreesWithQt)
{
    const std::string pieces[] = {
        "a", "0123456789abcdef", "é", "名称", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\xED\x9F\xBF",  // U+D7FF
        "\xEE\x80\x80", "\xEF\xBF\xBF",
        // broken: a lone continuation, overlong forms, surrogates, beyond U+10FFFF, cut off
        "\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xC3",
        std::string(1, '\0'),
    };
    std::mt19937 rng(11);
    QString into = QStringLiteral("an earlier value, longer than most");
    for (int round = 0; round < 4000; ++round) {
        std::string v;
        const int parts = int(rng() % 12);
        for (int k = 0; k < parts; ++k)
            v += pieces[rng() % std::size(pieces)];
        decodeInto(v, into);
        ASSERT_EQ(into, QString::fromUtf8(v.data(), qsizetype(v.size()))) << round;
    }
}

TEST(RowSorter, AnUnwritableTempFolderIsAMessage)
{
    testsupport::ProgramFolder folder(false);
    ASSERT_TRUE(folder.writeBytes("temp", "not a folder"));
    RowSorter s({0}, false, 4096);
    EXPECT_THROW(
        {
            for (long i = 0; i < 2000; ++i)
                s.add(row("k" + std::to_string(i % 13), i));
            s.finish();
        },
        EADOError);
}

}  // namespace
