// Element settings from templates, tried as saved templates hold them and as
// a hostile template might: insertion lists and oversized grids.
#include <gtest/gtest.h>

#include <chrono>

#include "pdf/text_call.h"
#include "text_fixture.h"

using namespace texttests;

TEST(Insertions, FollowTheListRules)
{
    struct {
        const char* list;
        const char* in;
        const char* out;
    } cases[] = {
        {"2_3_-,4__", "ABCDEF", "AB--- CDEF"},
        {"0_2_x", "ABCDEF", "ABCDEF"},
        {"3_0_x", "ABCDEF", "ABCDEF"},
        {"3_2", "ABCDEF", "ABCDEF"},
        {"3_2_", "abcdef", "abc  def"},
        {"2_1_\\n", "abcd", "ab\ncd"},
        {"1_1_-,3_1_-", "abcd", "a-bc-d"},
        {"9_1_-", "ab", "ab-"},                  // past the end: at the end
        {"1_99999999_x", "ab", "ab"},            // no label holds that many: refused
        {"1_-3_x", "ab", "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(textrender::insertspaces(c.list, c.in), String(c.out)) << c.list;
}

// Grids far larger than their text stop where the text ends.
TEST(Insertions, OversizedGridsEndWithTheirText)
{
    Job j;
    Cell cell("biggrid.pdf");
    auto t0 = std::chrono::steady_clock::now();
    for (const char* type : {"5", "1"}) {
        htext t;
        plain(t, "ABCDEF", type);
        t.rows = 1000000;
        t.cols = type[0] == '5' ? 1 : 1000000;
        t.codecolor = "255_0_0:0_0_255";
        j.job.DrawTextA(cell.p, 0, 0, &t);
        cell.nextpage();
    }
    cell.finish();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
    auto squeezed = [](std::string s) {
        std::erase_if(s, [](char ch) { return ch == ' ' || ch == '\n' || ch == '\f'; });
        return s;
    };
    EXPECT_EQ(squeezed(pdftotext(cell.path, 1)), "ABCDEF");  // one character per row band
    EXPECT_EQ(squeezed(pdftotext(cell.path, 2)), "ABCDEF");
}
