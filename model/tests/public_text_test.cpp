// URL-style escaping, curve sampling and the other text helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/public_text.h"

namespace {

// Checks the text helpers with tables of inputs and expected results: hex digits, URL escaping in
// GBK bytes and its decoding, points along a cubic curve, text replacement and conversion to
// UTF-8. Encoder and decoder are also run one after the other, to show that no character is lost
// on the way.
TEST(PublicText, HexDigits) {
    const char want[] = "0123456789ABCDEF";
    const char lower[] = "0123456789abcdef";
    for (unsigned char v = 0; v < 16; ++v) {
        EXPECT_EQ(ToHex(v), want[v]);
        EXPECT_EQ(hexvalue(want[v]), v);
        EXPECT_EQ(hexvalue(lower[v]), v);
    }
    // Includes the direct neighbours of the valid ranges, such as '/' before '0', ':' after '9',
    // '@' before 'A' and '`' before 'a', where a wrong comparison would show.
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'}) EXPECT_EQ(hexvalue(c), -1) << int(c);
}

TEST(PublicText, UrlEncodeTable) {
    struct Row {
        const char* text;
        const char* want;
    } rows[] = {
        {"", ""},
        {"a b", "%61+%62"},              // letters are escaped too
        {"1.5~x", "1.5~%78"},
        {"-_.~09", "-_.~09"},
        {"中", "%D6%D0"},                // GBK bytes, as stored templates have them
        {"新建", "%D0%C2%BD%A8"},
        {"镕", "%E9%46"},
        {"%+", "%25%2B"},
        // Outside GBK: kept as GB18030's four bytes (94 39 FC 36; the digit
        // bytes stay digits).
        {"😀", "%949%FC6"},
        {"한", "%836%843"},
    };
    for (const Row& r : rows) EXPECT_EQ(URLEncode(r.text), r.want) << r.text;
}

TEST(PublicText, UrlRoundTripsKeepEveryCharacter) {
    for (const char* text : {"中文模板 Label 1", "镕€", "😀 한국어 ß", "line\r\nbreak", "100%+", ""}) {
        String s = text;
        String e = URLEncode(s);
        // Whatever the input, the escaped form must be plain ASCII.
        for (QChar c : e.qt()) ASSERT_LT(c.unicode(), 128) << text;
        EXPECT_EQ(URLDecode(e), s) << text;
    }
    // Texts that templates escaped through the system code page read the same.
    EXPECT_EQ(URLDecode("%D6%D0%CE%C4+abc"), "中文 abc");
    EXPECT_EQ(URLDecode("%d6%d0"), "中");
    // Unescaped text passes through.
    EXPECT_EQ(URLDecode("中%"), "中%");
}

// Incomplete or invalid escapes are copied as they stand. In "%%41" the first percent sign starts
// no valid escape and stays, then %41 gives A.
TEST(PublicText, Urldecode2Table) {
    struct Row {
        const char* src;
        const char* want;
    } rows[] = {
        {"%4a%4A+%", "JJ %"},
        {"%G1", "%G1"},
        {"ab%4", "ab%4"},
        {"%", "%"},
        {"", ""},
        {"%41%42c", "ABc"},
        {"%%41", "%A"},
    };
    for (const Row& r : rows) {
        char dst[64];
        // Filling the buffer with X makes a missing terminator visible, as the text would run on.
        std::memset(dst, 'X', sizeof dst);
        urldecode2(dst, r.src);
        EXPECT_STREQ(dst, r.want) << r.src;
        // Three characters of an escape shrink to one, so a target as large as the source with its
        // terminator is enough.
        EXPECT_LE(std::strlen(dst), std::strlen(r.src));
    }
}

TEST(PublicText, Curve4OnAStraightLine) {
    std::vector<CvPoint> pts;
    pts.emplace_back(-1, -1);   // the list is appended to, not cleared
    // Control points at the thirds make x linear in the parameter: x = 31t. With t = i / 31 the 32
    // points fall on 0, 1, 2 up to 31, and the point already present makes 33.
    curve4(pts, 0, 0, 31.0 / 3, 0, 62.0 / 3, 0, 31, 0);
    ASSERT_EQ(pts.size(), 33u);
    EXPECT_EQ(pts[0].x, -1);
    for (int i = 0; i <= 31; ++i) {
        EXPECT_NEAR(pts[size_t(i) + 1].x, i, 1e-4) << i;
        EXPECT_EQ(pts[size_t(i) + 1].y, 0);
        EXPECT_EQ(pts[size_t(i) + 1].type, 0);
    }
}

TEST(PublicText, Curve4MatchesTheBezierFormula) {
    std::vector<CvPoint> pts;
    const double x[4] = {0, 10, 40, 50}, y[4] = {0, 30, -20, 5};
    curve4(pts, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]);
    ASSERT_EQ(pts.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        double t = i / 31.0, u = 1 - t;
        double bx = u * u * u * x[0] + 3 * u * u * t * x[1] + 3 * u * t * t * x[2] + t * t * t * x[3];
        double by = u * u * u * y[0] + 3 * u * u * t * y[1] + 3 * u * t * t * y[2] + t * t * t * y[3];
        EXPECT_NEAR(pts[size_t(i)].x, bx, 1e-3) << i;
        EXPECT_NEAR(pts[size_t(i)].y, by, 1e-3) << i;
    }
    // The inner points have a tolerance, but the curve must end exactly on its last control point.
    EXPECT_EQ(pts.back().x, 50);
    EXPECT_EQ(pts.back().y, 5);
}

TEST(PublicText, ReplacesAndUto8) {
    // The search runs from left to right without overlap: the first two letters of "aaa" become b
    // and the third stays. Inserted text is not searched again, or replacing a by aa would not
    // end.
    EXPECT_EQ(replaces("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaces("abc", "x", "y"), "abc");
    EXPECT_EQ(replaces("a", "a", "aa"), "aa");
    EXPECT_EQ(replaces("Aa", "a", "b"), "Ab");
    // The result is an array that the caller releases with delete[], even for an empty text.
    char* e = uto8("");
    EXPECT_EQ(e[0], '\0');
    delete[] e;
    char* u = uto8("宽");
    EXPECT_STREQ(u, "\xE5\xAE\xBD");
    delete[] u;
}

}  // namespace
