// UnicodeString, AnsiString (GBK), UTF-8 and printf-style Format.
#include <gtest/gtest.h>

#include "vcl/vcl.h"

namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

TEST(UnicodeString, IndexesAreOneBased) {
    String s = "abc中文";
    EXPECT_EQ(s.Length(), 5);
    EXPECT_EQ(s[1], u'a');
    EXPECT_EQ(s[4], u'中');
    EXPECT_EQ(s.SubString(2, 3), "bc中");
    EXPECT_EQ(s.SubString(0, 2), "a");        // index below 1 eats into the count
    EXPECT_EQ(s.SubString(4, 100), "中文");   // past the end is absent
    EXPECT_EQ(s.SubString(9, 1), "");
    EXPECT_EQ(s.Pos("中"), 4);
    EXPECT_EQ(s.Pos("x"), 0);
    EXPECT_EQ(s.Pos(""), 0);
    EXPECT_THROW(s[0], ERangeError);
    EXPECT_THROW(s[6], ERangeError);
    s[1] = u'A';
    EXPECT_EQ(s, "Abc中文");
    String copy = s;   // shared until written
    copy[2] = u'B';
    EXPECT_EQ(s, "Abc中文");
    EXPECT_EQ(copy, "ABc中文");
}

TEST(UnicodeString, TrimAndCase) {
    EXPECT_EQ(String("\t a b \r\n\x01").Trim(), "a b");
    EXPECT_EQ(String("  x ").TrimLeft(), "x ");
    EXPECT_EQ(String("  x ").TrimRight(), "  x");
    // UpperCase touches ASCII letters only; AnsiUpperCase every letter.
    EXPECT_EQ(String("abcé中").UpperCase(), "ABCé中");
    EXPECT_EQ(AnsiUpperCase("abcé"), "ABCÉ");
    EXPECT_EQ(String("ABC").LowerCase(), "abc");
}

TEST(UnicodeString, ConstructionAndOutput) {
    EXPECT_EQ(String(L"宽度"), "宽度");
    EXPECT_EQ(String(u"宽度"), "宽度");
    EXPECT_EQ(String(std::string("宽度")), "宽度");
    String s = "中";
    EXPECT_EQ(s.c_str()[0], u'中');
    EXPECT_EQ(s.c_str()[1], 0);
    EXPECT_EQ(String().c_str()[0], 0);
    EXPECT_EQ(s.toStdString(), "中");
    EXPECT_EQ("a" + String("b") + u'c' + 'd', "abcd");
    EXPECT_TRUE(String("a") < String("b"));
    String d = "ab";
    d.Delete(1, 1).Insert("xy", 2);
    EXPECT_EQ(d, "bxy");
}

TEST(UnicodeString, StringReplaceFlags) {
    const TReplaceFlags none, all{rfReplaceAll}, ic{rfIgnoreCase}, allIc{rfReplaceAll, rfIgnoreCase};
    struct Row {
        const char* s;
        const char* from;
        const char* to;
        TReplaceFlags flags;
        const char* want;
    } rows[] = {
        {"aXbxcx", "x", "-", none, "aXb-cx"},   // the first only, case kept
        {"aXbxcx", "x", "-", all, "aXb-c-"},
        {"aXbxcx", "x", "-", ic, "a-bxcx"},
        {"aXbxcx", "x", "-", allIc, "a-b-c-"},
        {"aaa", "aa", "b", all, "ba"},          // left to right, no rescan
        {"a", "a", "aa", all, "aa"},
        {"abc", "", "x", all, "abc"},            // an empty pattern changes nothing
        {"", "a", "b", all, ""},
        {"x.TTF y.ttf", ".ttf", ".TTF", allIc, "x.TTF y.TTF"},
        {"中文中", "中", "", all, "文"},
    };
    for (const Row& r : rows) EXPECT_EQ(StringReplace(r.s, r.from, r.to, r.flags), r.want) << r.s << " " << r.from;
}

TEST(AnsiString, GbkBytesAndQuestionMarks) {
    struct Row {
        const char* text;
        const char* gbkHex;
    } rows[] = {
        {"中文", "d6d0cec4"},
        {"新建", "d0c2bda8"},
        {"镕", "e946"},            // in GBK, not in GB2312
        {"a😀b", "613f62"},       // outside GBK: one "?" for the character
        {"x€", "7880"},            // code page 936 has the euro sign at 0x80
        {"한", "3f"},              // Hangul: not in GBK
        {"", ""},
    };
    for (const Row& r : rows) {
        AnsiString a = String(r.text);
        EXPECT_EQ(a.bytes(), hex(r.gbkHex)) << r.text;
    }
    // And back.
    EXPECT_EQ(String(AnsiString::FromBytes(hex("d6d0cec4e946"))), "中文镕");
    // Bytes that do not decode become "?".
    EXPECT_EQ(String(AnsiString::FromBytes(hex("41ff"))), "A?");
    EXPECT_EQ(AnsiString("中文").Length(), 4);
}

TEST(AnsiString, BytesAreOneBasedAndCaseSkipsTrailBytes) {
    const AnsiString a = AnsiString::FromBytes("abcdef");
    EXPECT_EQ(a.SubString(0, 3).bytes(), "ab");   // index below 1 eats into the count
    EXPECT_EQ(a.SubString(5, 9).bytes(), "ef");
    EXPECT_EQ(a.SubString(7, 1).bytes(), "");
    EXPECT_EQ(a[1], 'a');
    EXPECT_THROW(a[7], ERangeError);
    // The trail byte of 镕 (E9 46) is an "F", and stays one.
    EXPECT_EQ(AnsiString("镕a").UpperCase().bytes(), hex("e94641"));
    EXPECT_EQ(AnsiString("镕A").LowerCase().bytes(), hex("e94661"));
}

TEST(AnsiString, Gb18030KeepsWhatGbkLacks) {
    QString text = QString::fromUtf8("中😀€镕");
    QByteArray b = vcl::toGB18030(text);
    EXPECT_EQ(b.left(2), hex("d6d0"));   // a GBK character keeps its bytes
    EXPECT_EQ(vcl::fromGB18030(b), text);
}

TEST(Utf8, EncodeAndDecode) {
    UTF8String u = UTF8Encode("宽a");
    EXPECT_EQ(u.bytes(), hex("e5aebd61"));
    EXPECT_EQ(UTF8ToUnicode(u), "宽a");
    EXPECT_EQ(UTF8ToUnicode(UTF8String::FromBytes(QByteArray())), "");
}

TEST(Format, PrintfConversions) {
    struct Row {
        String got;
        const char* want;
    } rows[] = {
        {Format("%d-%02d-%02d", 2024, 3, 7), "2024-03-07"},
        {Format("%02d:%02d", 9, 5), "09:05"},
        {Format("#%06x", 0xFF8000), "#ff8000"},
        {Format("%X", 255), "FF"},
        {Format("%x", -1), "ffffffff"},
        {Format("%s=%s", String("键"), "值"), "键=值"},
        {Format("[%5s][%-5s]", "ab", "cd"), "[   ab][cd   ]"},
        {Format("%.2s", "abcd"), "ab"},
        {Format("%.2f", 3.14159), "3.14"},
        {Format("%8.3f", -2.5), "  -2.500"},
        {Format("%e", 12345.678), "1.234568e+04"},
        {Format("%u%%", 50u), "50%"},
        {Format("%s", 42), "42"},
        {Format("%c%c%c", 65, u'中', 0x1F600), "A中😀"},   // %c of a number is the character with that code
        {Format("%c", "xyz"), "x"},
        {Format("%d", 2147483647), "2147483647"},
        {Format("%d", (long long)1 << 40), "1099511627776"},
        {Format("%1:s %0:s", "a", "b"), "b a"},
        {Format("%*d", 4, 7), "   7"},
        {Format("%*d|", -3, 7), "7  |"},           // a negative width aligns left
        {Format("%.*f", 2, 3.14159), "3.14"},
        {Format("%*.*s|", 4u, 2, "abc"), "  ab|"},
        {Format("no args"), "no args"},
        {String().sprintf("%d/%d", 1, 2), "1/2"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(Format, BadArgumentsRaise) {
    EXPECT_THROW(Format("%d", "text"), EConvertError);
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("%f", "x"), EConvertError);
    EXPECT_THROW(Format("%q", 1), EConvertError);
    EXPECT_THROW(Format("abc %"), EConvertError);
}

}  // namespace
