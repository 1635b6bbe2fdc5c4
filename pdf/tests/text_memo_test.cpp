// The memo of texts the job hands in again: the same buffer, an equal text
// in another buffer and a changed copy each get their own answer.
#include <gtest/gtest.h>

#include "pdf/text_memo.h"

using textrender::TextMemo;

TEST(TextMemo, EachTextItsOwnAnswer)
{
    TextMemo<int, 4> memo;
    QString a = "{\\rtf1 a}", b = "{\\rtf1 b}";
    EXPECT_EQ(memo.find(a), nullptr);
    EXPECT_EQ(memo.add(a, 1), 1);
    EXPECT_EQ(memo.add(b, 2), 2);
    for (int round = 0; round < 3; ++round) {
        ASSERT_NE(memo.find(a), nullptr);
        EXPECT_EQ(*memo.find(a), 1);
        EXPECT_EQ(*memo.find(b), 2);
    }
    // The same characters in a buffer of their own.
    QString equal = QString("{\\rtf1 ") + "a}";
    ASSERT_FALSE(equal.isSharedWith(a));
    ASSERT_NE(memo.find(equal), nullptr);
    EXPECT_EQ(*memo.find(equal), 1);
    // A copy changed after it was kept is another text.
    QString changed = a;
    changed[7] = u'z';
    EXPECT_EQ(memo.find(changed), nullptr);
    EXPECT_EQ(*memo.find(a), 1);
    QString shorter = a;
    shorter.chop(1);
    EXPECT_EQ(memo.find(shorter), nullptr);

    // Full: it starts afresh, and what it held is worked out again.
    for (int i = 0; i < 4; ++i) memo.add(QString::number(i), 10 + i);
    EXPECT_EQ(memo.find(a), nullptr);
    EXPECT_EQ(memo.find(b), nullptr);
    ASSERT_NE(memo.find("3"), nullptr);
    EXPECT_EQ(*memo.find("3"), 13);
}
