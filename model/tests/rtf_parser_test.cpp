#include "model/rtf_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// One line per run: paragraph number, text, then the style.
std::string describe(const rtf_parser& p)
{
    std::ostringstream os;
    int pi = 0;
    for (const rtf_p* para : p.m_sectionList) {
        for (const rtf_lable* l : para->m_lableList) {
            const rtf_font_style& s = l->m_fontStyle;
            os << pi << "|" << l->m_text.toStdString() << "|" << s.m_fontName.Trim().toStdString() << " "
               << s.m_fontSize << (s.m_isBold ? " b" : "") << (s.m_isItalic ? " i" : "")
               << (s.m_isUnderline ? " u" : "") << " " << int(s.m_color.r) << "," << int(s.m_color.g) << ","
               << int(s.m_color.b) << "\n";
        }
        ++pi;
    }
    return os.str();
}

std::string parse(const std::string& rtf)
{
    rtf_parser p;
    EXPECT_TRUE(p.BeginParse(rtf.c_str()));
    return describe(p);
}

const std::string head = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                         "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n";

TEST(RtfParser, RichEditForms)
{
    rtf_parser p;
    ASSERT_TRUE(p.BeginParse("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                             "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\f0\\fs24\\cf1 AB\\par\r\n}"));
    ASSERT_EQ(p.m_sectionList.size(), 1u);
    ASSERT_EQ(p.m_sectionList[0]->m_lableList.size(), 1u);
    const rtf_lable* run = p.m_sectionList[0]->m_lableList[0];
    EXPECT_EQ(run->m_text, "AB");
    // The name is the text between the word and the ";", blank included.
    EXPECT_EQ(run->m_fontStyle.m_fontName, " 宋体");
    EXPECT_FLOAT_EQ(run->m_fontStyle.m_fontSize, 12.0f);
    EXPECT_EQ(run->m_fontStyle.m_color, (rtf_color{255, 0, 0}));
    ASSERT_EQ(p.m_fontNames.size(), 1u);
    EXPECT_EQ(p.FindFont(0), p.m_fontNames[0]);
    EXPECT_EQ(p.FindFont(3), nullptr);
    EXPECT_EQ(p.GetColor(-1), rtf_color{});
    EXPECT_EQ(p.GetColor(1), rtf_color{});

    struct Row {
        const char* name;
        std::string body;
        std::string want;
    };
    const Row rows[] = {
        {"bold on and off", "\\pard\\f0\\fs20\\b bold\\b0  plain\\par\r\n}",
         "0|bold|Arial 10 b 0,0,0\n0| plain|Arial 10 0,0,0\n"},
        {"typed lines stay one run", "\\pard\\f0 one\\par\r\ntwo\\par\r\n}", "0|one\r\ntwo|Arial 10 0,0,0\n"},
        {"\\cf0 is black, \\cf2 blue", "\\pard\\cf2 blue\\cf0 black\\par\r\n}",
         "0|blue|Arial 10 0,0,255\n0|black|Arial 10 0,0,0\n"},
        {"italic and underline", "\\pard\\i\\ul both\\ulnone\\i0  none\\par\r\n}",
         "0|both|Arial 10 i u 0,0,0\n0| none|Arial 10 0,0,0\n"},
        {"unknown font keeps the name", "\\pard\\f0 a\\f9 b\\par\r\n}", "0|ab|Arial 10 0,0,0\n"},
        {"\\par after a word closes the paragraph", "\\pard one\\b0\\par\r\ntwo\\par\r\n}",
         "0|one|Arial 10 0,0,0\n1|two|Arial 10 0,0,0\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(parse(head + r.body), r.want) << r.name;
}

TEST(RtfParser, FontTableAndNonRtf)
{
    rtf_parser p;
    ASSERT_TRUE(p.BeginParse("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 MS Shell Dlg 2;}{\\f1\\fnil\\fcharset0 NoSemicolon}"
                             "{\\f2\\fnil\\fcharset0 Tahoma{\\*\\falt Verdana};}}\\pard\\f0 x\\par}"));
    ASSERT_EQ(p.m_fontNames.size(), 2u);
    EXPECT_EQ(p.m_fontNames[0]->m_fontName, "Arial");
    EXPECT_EQ(p.m_fontNames[1]->code, 2);
    EXPECT_EQ(p.m_fontNames[1]->m_fontName, " Tahoma");

    EXPECT_FALSE(p.BeginParse("plain text"));
    EXPECT_TRUE(p.m_sectionList.empty() && p.m_fontNames.empty() && p.m_colorList.empty());
    EXPECT_FALSE(p.BeginParse("{\\rt"));
}

// Words outside the table, escapes and destinations no longer lose text.
TEST(RtfParser, TextAfterOtherWordsAndEscapes)
{
    const struct {
        const char* name;
        std::string body;
        std::string want;
    } rows[] = {
        {"unknown words, tab and line", "\\pard\\f0 a\\super b\\nosupersub c\\strike d\\tab e\\line f\\par\r\n}",
         "0|abcd\te\r\nf|Arial 10 0,0,0\n"},
        {"\\u with fallback, surrogates", "\\uc1\\pard\\f0 \\u8364?5 \\u-10179?\\u-8704?x\\par\r\n}",
         "0|€5 😀x|Arial 10 0,0,0\n"},
        {"\\'hh in the font's code page", "\\pard\\f0 caf\\'e9 \\f1\\'d6\\'d0\\par\r\n}",
         "0|café |Arial 10 0,0,0\n0|中|宋体 10 0,0,0\n"},
        {"groups keep their formatting", "{\\*\\generator Riched20 10.0;}\\pard\\f0{\\b bold}plain\\par\r\n}",
         "0|bold|Arial 10 b 0,0,0\n0|plain|Arial 10 0,0,0\n"},
        {"symbols", "\\pard\\f0 \\{x\\}\\\\ a\\~b\\emdash\\ldblquote q\\rdblquote\\par\r\n}",
         "0|{x}\\ a\u00a0b\u2014\u201cq\u201d|Arial 10 0,0,0\n"},
        {"text before any formatting word", "plain start\\par}", "0|plain start|Arial 10 0,0,0\n"},
        {"\\par without a line end", "\\pard\\f0 one\\par two\\par}",
         "0|one|Arial 10 0,0,0\n1|two|Arial 10 0,0,0\n"},
        {"\\binN skips its data", "\\pard\\f0 a\\bin3 }{xb\\par\r\n}", "0|ab|Arial 10 0,0,0\n"},
        {"\\binN inside a skipped group", "\\pard\\f0 a{\\*\\foo \\bin2 }}x}b\\par\r\n}",
         "0|ab|Arial 10 0,0,0\n"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(parse(head + r.body), r.want) << r.name;
}

// The blank that ends the header word delimits it, as after any other word.
TEST(RtfParser, BlankAfterTheHeaderWord)
{
    const struct {
        const char* rtf;
        std::string want;
    } rows[] = {
        {"{\\rtf1 plain\\par}", "0|plain|Arial 10 0,0,0\n"},
        {"{\\rtf plain\\par}", "0|plain|Arial 10 0,0,0\n"},
        {"{\\rtf1  two blanks\\par}", "0| two blanks|Arial 10 0,0,0\n"},
        {"{\\rtf1 \\pard\\b x\\par}", "0|x|Arial 10 b 0,0,0\n"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(parse(r.rtf), r.want) << r.rtf;
}

TEST(RtfParser, LibreOfficeDocument)
{
    std::ifstream in(TAVIK_TEST_DIR "/fixtures/libreoffice_sample.rtf", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(parse(rtf),
              "0|Plain |DejaVu Sans 12 0,0,0\n"
              "0|bold|DejaVu Sans 12 b 0,0,0\n"
              "0| and |DejaVu Sans 12 0,0,0\n"
              "0|italic|DejaVu Sans 12 i 0,0,0\n"
              "0|\tafter tab|DejaVu Sans 12 0,0,0\n"
              "1|Red big|DejaVu Sans 18 255,0,0\n"
              "1| then |DejaVu Sans 12 0,0,0\n"
              "1|under|DejaVu Sans 12 u 0,0,0\n"
              "1|\r\nsecond line €5 ñ|DejaVu Sans 12 0,0,0\n"
              "2|中文宋体|SimSun 12 0,0,0\n"
              "2| end|DejaVu Sans 12 0,0,0\n");
}

// Every cut of a real document parses without failing or hanging, as a
// damaged template would.
TEST(RtfParser, TruncatedDocuments)
{
    std::ifstream in(TAVIK_TEST_DIR "/fixtures/libreoffice_sample.rtf", std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(rtf.size(), 1000u);
    rtf_parser p;
    for (size_t n = 0; n <= rtf.size(); ++n)
        EXPECT_EQ(p.BeginParse(rtf.substr(0, n).c_str()), n >= 5) << n;
    EXPECT_EQ(p.m_sectionList.size(), 3u);
}

TEST(RtfParser, DecodeString)
{
    const struct {
        const char* in;
        std::string out;
    } rows[] = {
        {"a\\'41b", "aAb"}, {"\\\\x\\{\\}", "\\x{}"}, {"\\qz", "z"}, {"end\\", "end\\"},
        {"\\'4g!", "\xff!"}, {"\\'cb\\'ce", "\xcb\xce"},
    };
    for (const auto& r : rows) {
        std::string out;
        rtf_parser::DecodeString(r.in, out);
        EXPECT_EQ(out, r.out) << r.in;
    }
}

}  // namespace

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include "vcl/rtf.h"

namespace {

// The rich-edit control of this platform writes what the parser reads: typed
// lines stay one paragraph, each line end a "\r\n" in the run before it.
TEST(RtfParser, RichEditControlOutput)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "model_tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    QTextDocument doc;
    QTextCursor cur(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({"Arial"});
    plain.setFontPointSize(12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(255, 0, 0));
    QTextCharFormat chinese = plain;
    chinese.setFontFamilies({"宋体"});
    cur.insertText("one", plain);
    cur.insertBlock();
    cur.insertText("two ", plain);
    cur.insertText("bold", bold);
    cur.insertBlock();
    cur.insertText("中文 €", chinese);
    const QByteArray rtf = vcl::documentToRtf(&doc);
    EXPECT_EQ(parse(rtf.toStdString()),
              "0|one\r\ntwo |Arial 12 0,0,0\n"
              "0|bold\r\n|Arial 12 b 255,0,0\n"
              "0|中文 €|宋体 12 0,0,0\n")
        << rtf.toStdString();
}

}  // namespace
