// The program-wide replace-all.
#include <gtest/gtest.h>

#include "template/replacestr.h"

namespace {

TEST(Replacestr, Table) {
    struct Row {
        const char* source;
        const char* find;
        const char* content;
        const char* want;
    } rows[] = {
        {"No. [n] of [n]", "[n]", "12", "No. 12 of 12"},
        {"aaa", "aa", "b", "ba"},              // leftmost, no overlap
        {"a", "a", "aa", "aa"},                // what content brings is not scanned again
        {"", "x", "y", ""},
        {"abc", "", "y", "abc"},               // an empty find changes nothing
        {"/tpl/data.csv", "/tpl/", "", "data.csv"},
        {"HDR=Yes;hdr", "HDR", "X", "X=Yes;hdr"},   // case matters
        {"【price】 元", "price", "9.5", "【9.5】 元"},
        {"【price】", "【price】", "9.5", "9.5"},
        {"a😀b😀", "😀", "-", "a-b-"},
    };
    for (const Row& r : rows) EXPECT_EQ(replacestr(r.source, r.find, r.content), r.want) << r.source;
}

TEST(Replacestr, ArgumentsStayAsTheyWere) {
    String src = "x[n]x", find = "[n]", content = "1";
    String r = replacestr(src, find, content);
    EXPECT_EQ(r, "x1x");
    EXPECT_EQ(src, "x[n]x");
}

}  // namespace
