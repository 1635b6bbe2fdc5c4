// RTF writer and reader: documents survive a write and a read, the writer keeps
// the rich-edit form that stored templates have, and RTF from other programs
// loads with its text and formatting.
#include <gtest/gtest.h>

#include <QFile>
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <functional>

#include "vcl/rtf.h"

#include "testsupport/gui_test_app.h"

namespace {

// Builds small rich-text documents from plain descriptions, writes them with vcl::documentToRtf,
// reads them back with vcl::rtfToDocument and compares the results as text. Span and ParaDef
// describe the input, build() turns them into a QTextDocument through formatOf(), and describe()
// flattens a document into lines that can be compared with another document or an expected string.
// The round trip also checks that a second write gives equal bytes. The reader tests feed
// hand-written, cut-off and LibreOffice input to the reader alone. A property that describe()
// leaves out can be lost without the tests built on it noticing.
struct Span {
  Span(QString t = {}, QString f = "Arial", double sz = 12, QColor c = {}, bool b = false)
      : text(std::move(t)), face(std::move(f)), size(sz), color(c), bold(b) {}
  QString text;
  QString face;
  // In points. RTF counts half points, so 12 is written as \fs24 and 10.5 would be \fs21; a finer
  // fraction has no exact form.
  double size;
  QColor color;  // invalid: automatic
  bool bold;
  bool italic = false, underline = false, strike = false;
  int vertical = 0;  // 1 super, 2 sub
  QColor highlight;
};

// One paragraph of a test document; without spans it becomes an empty paragraph, which has to
// survive the round trip too.
struct ParaDef {
  ParaDef(std::vector<Span> s = {}, Qt::Alignment a = Qt::AlignLeft, qreal l = 0, qreal r = 0,
           qreal f = 0, int lhType = QTextBlockFormat::SingleHeight, qreal lh = 0)
      : spans(std::move(s)), align(a), li(l), ri(r), fi(f), lineHeightType(lhType), lineHeight(lh) {}
  std::vector<Span> spans;
  Qt::Alignment align;
  // Left margin, right margin and first-line indent in document pixels. RTF holds them in twips,
  // 15 to the pixel: 48, 16 and -24 become \li720, \ri240 and \fi-360. A negative fi hangs the
  // first line out to the left.
  qreal li, ri, fi;
  int lineHeightType;
  // A percentage for ProportionalHeight, pixels for FixedHeight and MinimumHeight; not used for
  // SingleHeight.
  qreal lineHeight;
};

// Colour, highlight, bold and vertical position are set only when the span asks for them, while
// italic, underline and strike are set in both states. describe() reads unset and false alike for
// those three, so the difference does not show in a comparison.
QTextCharFormat formatOf(const Span& s) {
  QTextCharFormat f;
  f.setFontFamilies({s.face});
  f.setFontPointSize(s.size);
  // An invalid colour must leave the property absent: describe() tells "auto" from a real colour
  // by its presence, not by its value.
  if (s.color.isValid()) f.setForeground(s.color);
  if (s.highlight.isValid()) f.setBackground(s.highlight);
  if (s.bold) f.setFontWeight(QFont::Bold);
  f.setFontItalic(s.italic);
  f.setFontUnderline(s.underline);
  f.setFontStrikeOut(s.strike);
  if (s.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (s.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  return f;
}

// Expects an empty document, because the cursor starts at the beginning and the first paragraph
// takes over the block found there.
void build(QTextDocument& doc, const std::vector<ParaDef>& paras) {
  QTextCursor c(&doc);
  bool first = true;
  for (const ParaDef& p : paras) {
    QTextBlockFormat bf;
    bf.setAlignment(p.align);
    bf.setLeftMargin(p.li);
    bf.setRightMargin(p.ri);
    bf.setTextIndent(p.fi);
    if (p.lineHeightType != QTextBlockFormat::SingleHeight)
      bf.setLineHeight(p.lineHeight, p.lineHeightType);
    // A new QTextDocument already has one block. Inserting one for the first paragraph as well
    // would leave an empty paragraph on top.
    if (first) c.setBlockFormat(bf);
    else c.insertBlock(bf);
    first = false;
    for (const Span& s : p.spans) c.insertText(s.text, formatOf(s));
  }
}

// One line per fragment: what a reader must keep.
QStringList describe(const QTextDocument& doc) {
  // Qt joins neighbouring text of equal format into one fragment, so the lines do not depend on
  // how many insertions or RTF runs the text came from.
  QStringList out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextBlockFormat bf = b.blockFormat();
    // Alignment prints as Qt's flag value: 1 left, 2 right, 4 centre, 8 justified. lh is the line
    // height type and its value, so 1/150 is 150 per cent, 2/20 is exactly 20 pixels and 0/0 is
    // single spacing.
    out << QString("para align=%1 li=%2 ri=%3 fi=%4 lh=%5/%6")
               .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
               .arg(bf.leftMargin()).arg(bf.rightMargin()).arg(bf.textIndent())
               .arg(bf.lineHeightType()).arg(bf.lineHeight());
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextFragment fr = it.fragment();
      QTextCharFormat f = fr.charFormat();
      QStringList fam = f.property(QTextFormat::FontFamilies).toStringList();
      // Text and face go into one arg() call so that a "%2" inside the text is not taken for the
      // place of the face. Without a font family the face is empty, which leaves two spaces before
      // the size.
      out << QString("  [%1] %2 %3pt fg=%4 bg=%5 b%6 i%7 u%8 s%9 v%10")
                 .arg(fr.text(), fam.value(0)).arg(f.fontPointSize())
                 .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : "auto")
                 .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name() : "none")
                 .arg(f.fontWeight() >= QFont::DemiBold).arg(f.fontItalic()).arg(f.fontUnderline())
                 .arg(f.fontStrikeOut()).arg(int(f.verticalAlignment()));
    }
  }
  return out;
}

// In GBK the name is the bytes cb ce cc e5, which the expected font tables spell as
// \'cb\'ce\'cc\'e5.
const QString kSong = QString::fromUtf8("宋体");

struct RoundTripCase {
  const char* name;
  std::vector<ParaDef> paras;
  const char* mustContain;  // a fragment of the RTF that the form requires, or ""
};

// Each case pairs a document with a piece of RTF that pins one decision of the writer; the
// comparison after reading back covers the rest.
std::vector<RoundTripCase> roundTripCases() {
  Span red{"red"};
  red.color = QColor(255, 0, 0);
  Span boldBig{"Bold", "Times New Roman", 20};
  boldBig.bold = true;
  Span it{"it", "Arial", 10.5};
  it.italic = true;
  Span ul{"under", "Arial", 9};
  ul.underline = true;
  ul.color = QColor(0, 128, 255);
  Span chinese{QString::fromUtf8("中文文本，标点。"), kSong, 12};
  Span mixedInArial{QString::fromUtf8("Arial里的汉字")};
  Span euroInSong{QString::fromUtf8("价格 €5"), kSong, 12};  // code page 936 has the euro at 0x80
  Span notGbk{QString::fromUtf8("한글 \u20AC \U0001F600 ü")};  // Hangul, euro, emoji, umlaut
  Span special{"a\\b{c}d\te"};
  // A line separator breaks the line but stays inside the paragraph, so it must not come back as a
  // second block.
  Span lines{QString("one") + QChar::LineSeparator + "two"};
  Span sup{"2", "Arial", 12};
  sup.vertical = 1;
  Span sub{"i", "Arial", 12};
  sub.vertical = 2;
  Span hl{"marked"};
  hl.highlight = QColor(255, 255, 0);
  hl.strike = true;

  ParaDef centred{{boldBig}, Qt::AlignHCenter};
  ParaDef right{{chinese}, Qt::AlignRight};
  ParaDef justified{{it, ul}, Qt::AlignJustify};
  ParaDef indented{{Span{"indented"}}, Qt::AlignLeft, 48, 16, -24};
  // 150 is per cent here; in the next two definitions the last number is in pixels.
  ParaDef spaced{{Span{"1.5 lines"}}, Qt::AlignLeft, 0, 0, 0, QTextBlockFormat::ProportionalHeight, 150};
  ParaDef exact{{Span{"exact"}}, Qt::AlignLeft, 0, 0, 0, QTextBlockFormat::FixedHeight, 20};
  ParaDef atLeast{{Span{"at least"}}, Qt::AlignLeft, 0, 0, 0, QTextBlockFormat::MinimumHeight, 18};

  return {
      {"plain ascii", {ParaDef{{Span{"Hello, world"}}}}, "\\pard\\f0\\fs24 Hello, world\\par\r\n"},
      {"colour", {ParaDef{{Span{"a "}, red, Span{" b"}}}}, "{\\colortbl ;\\red255\\green0\\blue0;}"},
      {"chinese face and text in GBK escapes",
       {ParaDef{{chinese}}},
       "{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"},
      {"chinese text in a latin face", {ParaDef{{mixedInArial}}}, "\\fcharset134 Arial;"},
      {"euro sign in a chinese face", {ParaDef{{euroInSong}}}, "\\'80"},
      {"characters outside GBK as \\u", {ParaDef{{notGbk}}}, "\\u-10179?\\u-8704?"},
      {"escapes, tab and line break", {ParaDef{{special}}, ParaDef{{lines}}}, "a\\\\b\\{c\\}d\\tab"},
      {"styles", {ParaDef{{boldBig, it, ul, sup, sub, hl}}}, "\\b"},
      {"alignments", {centred, right, justified}, "\\pard\\qc"},
      {"indents and spacing", {indented, spaced, exact, atLeast}, "\\li720\\ri240\\fi-360"},
      {"empty paragraphs", {ParaDef{{Span{"x"}}}, ParaDef{}, ParaDef{{Span{"y"}}}}, ""},
  };
}

class RtfRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RtfRoundTrip, WriteThenReadKeepsTheDocument) {
  const RoundTripCase& c = GetParam();
  QTextDocument doc;
  build(doc, c.paras);
  QByteArray rtf = vcl::documentToRtf(&doc);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\viewkind4\\uc1\\pard")) << rtf.constData();
  if (*c.mustContain) {
    EXPECT_TRUE(rtf.contains(c.mustContain)) << rtf.constData();
  }
  // Where char is signed, a byte from 0x80 up is negative and would pass the comparison without
  // the cast.
  for (char ch : rtf) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << "RTF is 7-bit";

  QTextDocument back;
  vcl::rtfToDocument(rtf, &back);
  // Both sides go through describe(), so a mismatch shows the differing lines, followed by the RTF
  // that caused them.
  EXPECT_EQ(describe(back).join('\n'), describe(doc).join('\n')) << rtf.constData();
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());

  // Written again, the bytes are the same: nothing drifts over save cycles.
  EXPECT_EQ(vcl::documentToRtf(&back), rtf);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so the rest
// become "_": "escapes, tab and line break" gives "escapes__tab_and_line_break". Names within a
// suite must still differ after this, or registration fails.
std::string caseName(const char* name) {
  std::string n;
  for (const char* p = name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Documents, RtfRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return caseName(info.param.name); });

// The exact form of a small document: what stored templates hold and what the
// system's own parser expects (\fcharset134 with the face name in GBK, a flat
// body, each run after a formatting word, "\par" + CRLF).
TEST(RtfWriter, WritesTheRichEditForm) {
  QTextDocument doc;
  // The expected bytes show that only changes are written. The second paragraph repeats neither
  // \pard nor \f0, just \fs18 for 9 points and \cf0 to return to the automatic colour, and "D"
  // adds \f1\b but no size. Colour numbers start at 1 because the empty first entry of the table
  // is the automatic colour.
  build(doc, {ParaDef{{Span{"AB", kSong, 12, QColor(255, 0, 0)}}},
              ParaDef{{Span{"c", kSong, 9}, Span{"D", "Arial", 9, {}, true}}}});
  EXPECT_EQ(vcl::documentToRtf(&doc),
            QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
                       "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset0 Arial;}}\r\n"
                       "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                       "\\viewkind4\\uc1\\pard\\f0\\fs24\\cf1 AB\\par\r\n"
                       "\\fs18\\cf0 c\\f1\\b D\\par\r\n"
                       "}\r\n"));
}

TEST(RtfWriter, TextAfterAWordInsideARunIsPrecededByAFormattingWord) {
  // The system's parser drops text that does not follow \f, \fs, \cf, \b, \i
  // or \ul: after \tab and \uN the font is named again.
  QTextDocument doc;
  build(doc, {ParaDef{{Span{QString::fromUtf8("x\ty\u0E01z")}}}});
  QByteArray rtf = vcl::documentToRtf(&doc);
  EXPECT_TRUE(rtf.contains("x\\tab\\f0 y\\u3585?\\f0 z\\par")) << rtf.constData();
}

struct ReadCase {
  const char* name;
  const char* rtf;
  // A size that the RTF does not give is expected as 12pt, and a face that it does not give as
  // empty.
  const char* expected;  // describe() joined by '\n'
};

class RtfReader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RtfReader, ReadsWhatStoredFilesHold) {
  QTextDocument doc;
  vcl::rtfToDocument(QByteArray(GetParam().rtf), &doc);
  EXPECT_EQ(describe(doc).join('\n').toStdString(), std::string(GetParam().expected));
}

const ReadCase kReadCases[] = {
    {"rich edit with GBK font name and text",
     "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
     "\\'cb\\'ce\\'cc\\'e5;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard"
     "\\lang2052\\f0\\fs24\\cf1 AB\\'d6\\'d0\\par\r\n}\r\n",
     "para align=1 li=0 ri=0 fi=0 lh=0/0\n  [AB中] 宋体 12pt fg=#ff0000 bg=none b0 i0 u0 s0 v0"},
    {"groups restore formatting, \\plain resets",
     "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times;}\\f1\\fs20 a{\\b\\i b}c\\plain d}",
     "para align=1 li=0 ri=0 fi=0 lh=0/0\n"
     "  [a] Times 10pt fg=auto bg=none b0 i0 u0 s0 v0\n"
     "  [b] Times 10pt fg=auto bg=none b1 i1 u0 s0 v0\n"
     "  [c] Times 10pt fg=auto bg=none b0 i0 u0 s0 v0\n"
     "  [d] Arial 12pt fg=auto bg=none b0 i0 u0 s0 v0"},
    {"\\uN with \\uc skipping and code pages per font",
     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset136 "
     "MingLiU;}}\\f0 caf\\'e9 \\u8364\\'80{\\uc2\\u20013\\'a4\\'a4}\\uc0\\u8212 \\f1 \\'a4\\'a4}",
     "para align=1 li=0 ri=0 fi=0 lh=0/0\n"
     "  [café €中—] Arial 12pt fg=auto bg=none b0 i0 u0 s0 v0\n"
     "  [中] MingLiU 12pt fg=auto bg=none b0 i0 u0 s0 v0"},
    {"ignorable and non-text destinations are skipped",
     "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial{\\*\\panose 020b0604020202020204};}}{\\stylesheet{\\s0 Normal;}}"
     "{\\info{\\title T}}{\\*\\generator Other 1.0;}\\f0 x{\\*\\unknownword y}{\\field{\\*\\fldinst HYPERLINK}"
     "{\\fldrslt z}}\\~w}",
     "para align=1 li=0 ri=0 fi=0 lh=0/0\n  [xz\u00a0w] Arial 12pt fg=auto bg=none b0 i0 u0 s0 v0"},
    {"paragraph words, \\pard resets them",
     "{\\rtf1\\ansi\\pard\\qr\\li720\\ri360\\fi-360\\sl360\\slmult1 a\\par\\qj b\\par\\pard "
     "\\sl-300\\slmult0 c\\par}",
     "para align=2 li=48 ri=24 fi=-24 lh=1/150\n  [a]  12pt fg=auto bg=none b0 i0 u0 s0 v0\n"
     "para align=8 li=48 ri=24 fi=-24 lh=1/150\n  [b]  12pt fg=auto bg=none b0 i0 u0 s0 v0\n"
     "para align=1 li=0 ri=0 fi=0 lh=2/20\n  [c]  12pt fg=auto bg=none b0 i0 u0 s0 v0"},
    {"underline variants, strike, highlight, super/sub",
     "{\\rtf1{\\colortbl;\\red0\\green255\\blue0;}\\uldb a\\ulnone\\strike b\\strike0\\highlight1 c"
     "\\highlight0\\super d\\nosupersub\\sub e}",
     "para align=1 li=0 ri=0 fi=0 lh=0/0\n"
     "  [a]  12pt fg=auto bg=none b0 i0 u1 s0 v0\n"
     "  [b]  12pt fg=auto bg=none b0 i0 u0 s1 v0\n"
     "  [c]  12pt fg=auto bg=#00ff00 b0 i0 u0 s0 v0\n"
     "  [d]  12pt fg=auto bg=none b0 i0 u0 s0 v1\n"
     "  [e]  12pt fg=auto bg=none b0 i0 u0 s0 v2"},
    {"binary picture data is skipped whole",
     "{\\rtf1 a{\\pict\\bin4 }}{{}b}",
     "para align=1 li=0 ri=0 fi=0 lh=0/0\n  [ab]  12pt fg=auto bg=none b0 i0 u0 s0 v0"},
    {"\\cf0 and a missing colour are automatic",
     "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf0 a\\cf9 b\\cf1 c}",
     "para align=1 li=0 ri=0 fi=0 lh=0/0\n"
     "  [ab]  12pt fg=auto bg=none b0 i0 u0 s0 v0\n"
     "  [c]  12pt fg=#010203 bg=none b0 i0 u0 s0 v0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfReader, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return caseName(info.param.name); });

// TEST does not use the RtfReader fixture class, and the parameterized cases are registered as
// Cases/RtfReader, so the shared name does not mix the two kinds.
TEST(RtfReader, PlainTextIsTakenInTheSystemCodePage) {
  QTextDocument doc;
  // The bytes d6 d0 are 中 in code page 936, and CR LF must give one paragraph break, not two.
  vcl::rtfToDocument(QByteArray("line \xd6\xd0\r\nnext"), &doc);
  EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("line 中\nnext"));
  EXPECT_FALSE(vcl::isRtf("line"));
  EXPECT_TRUE(vcl::isRtf("{\\rtf1}"));
}

// Cut-off and unbalanced input reads as the text it holds: no control word,
// brace or half escape leaks into the text, nothing after the end of the
// document is read, and a size out of every range is not taken.
TEST(RtfReader, TruncatedAndUnbalancedInputReadsAsItsText) {
  // The text is what must be left after reading. In "{\rtf1 ab}}}}c" the first closing brace ends
  // the document, so neither the surplus braces nor the "c" may appear. The two \fs values do not
  // fit a 32-bit integer.
  const struct {
    const char* rtf;
    const char* text;
  } cases[] = {{"{\\rtf1", ""},
               {"{\\rtf1\\", ""},
               {"{\\rtf1\\'", ""},
               {"{\\rtf1\\'4", ""},
               {"{\\rtf1 ab}}}}c", "ab"},
               {"{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'cb", ""},
               {"{\\rtf1\\u", ""},
               {"{\\rtf1 x\\u", "x"},
               {"{\\rtf1\\fs-999999999999 x}", "x"},
               {"{\\rtf1\\fs999999999999 y}", "y"}};
  for (const auto& c : cases) {
    // Puts the input into the failure message, since all the cases run in one test.
    SCOPED_TRACE(c.rtf);
    QTextDocument doc;
    vcl::rtfToDocument(QByteArray(c.rtf), &doc);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.text));
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        // Qt answers 0 when no size is set, which is why 0 passes. A document without text has no
        // fragments, so this check does not run for it.
        const double pt = it.fragment().charFormat().fontPointSize();
        EXPECT_TRUE(pt >= 0 && pt < 2000) << pt;
      }
  }
}

// A document saved by LibreOffice Writer (see fixtures/README.md).
TEST(RtfReader, LoadsADocumentWrittenByLibreOffice) {
  // TAVIK_TEST_DIR must be defined by the build as a string literal, because it is joined to the
  // rest of the path at compile time.
  QFile f(QStringLiteral(TAVIK_TEST_DIR "/gui/fixtures/libreoffice_sample.rtf"));
  // Stops here when the fixture is missing, instead of failing each check below on an empty
  // document.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QTextDocument doc;
  vcl::rtfToDocument(f.readAll(), &doc);

  QStringList blocks;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) blocks << b.text();
  // QTextBlock::text() keeps the line separator as U+2028, while toPlainText() would turn it into
  // a newline.
  EXPECT_EQ(blocks, QStringList({"Bold title",
                                 QString::fromUtf8("plain italic under red café x2\u2028second line"),
                                 QString::fromUtf8("中文文本")}));

  // Gives the format of the first fragment in document order that contains the text, so a search
  // text must not occur earlier with another format. A miss is recorded with ADD_FAILURE, because
  // the fatal assertions cannot be used in a function that returns a value; the default format
  // returned then lets the remaining checks run.
  auto fragmentWith = [&](const QString& text) -> QTextCharFormat {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().text().contains(text)) return it.fragment().charFormat();
    ADD_FAILURE() << text.toStdString() << " not found";
    return {};
  };
  auto face = [](const QTextCharFormat& f) {
    return f.property(QTextFormat::FontFamilies).toStringList().value(0);
  };
  QTextCharFormat title = fragmentWith("Bold title");
  EXPECT_GE(title.fontWeight(), QFont::Bold);
  EXPECT_EQ(title.fontPointSize(), 14);
  EXPECT_EQ(face(title), "DejaVu Sans");
  EXPECT_TRUE(fragmentWith("italic").fontItalic());
  EXPECT_FALSE(fragmentWith("plain").fontItalic());
  EXPECT_TRUE(fragmentWith("under").fontUnderline());
  EXPECT_EQ(fragmentWith("red").foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(fragmentWith("plain").fontPointSize(), 10);
  EXPECT_EQ(face(fragmentWith("plain")), "DejaVu Serif");
  // The change to superscript splits "x2" into two fragments, so the "2" is found with its own
  // format.
  EXPECT_EQ(fragmentWith("2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(face(fragmentWith(QString::fromUtf8("中文"))), "WenQuanYi Micro Hei");

  // The mask drops any vertical flags, leaving only the horizontal alignment to compare.
  EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(doc.begin().blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
  EXPECT_DOUBLE_EQ(doc.begin().blockFormat().lineHeight(), 115.0);
}

}  // namespace
