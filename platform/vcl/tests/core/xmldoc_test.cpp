// The XML document object: the writer's line form, GB18030 both ways, the
// variant conversions, and refusal of hostile input.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <chrono>
#include <sys/stat.h>

#include "vcl/vcl.h"
#include "vcl/xmldoc.h"

namespace {

// These tests build a small TXMLDocument with AddChild and SetAttribute, or load one from bytes,
// and then compare the saved bytes, the values read back or the exception thrown. Expected bytes
// come from Qt's own GB18030 encoder or are spelled out, so the document's writer is not checked
// against itself. Node pointers are borrowed from the document and are used only while it lives
// and its tree has not been replaced. Each test makes its own documents, and those that need files
// use a temporary directory, so the tests can run in any order.
QByteArray gb18030(const QString& s) {
    QStringEncoder e("GB18030");
    return e.encode(s);
}

const QString kRong = QString::fromUtf8("镕");        // in GBK only, not in GB2312
// U+20000 takes two UTF-16 units in a QString. The writer and the name check must treat the pair
// as one character, while half a pair is refused (see the 0xD800 case below).
const QString kOutsideGbk = QString::fromUtf8("𠀀");  // beyond GBK: four GB18030 bytes

TEST(XmlWrite, OneElementPerLineWithItsAttributesInOrder) {
    TXMLDocument doc;
    // Not a precondition for AddChild: the other tests build on a new document without setting it.
    doc.Active = true;
    IXMLNode* root = doc.AddChild("root");
    root->SetAttribute("pagewidth", 100.5);
    root->SetAttribute("spacechk", true);
    IXMLNode* page = root->AddChild("page");
    page->SetAttribute("id", 0);
    page->SetAttribute("title", "Page0");
    IXMLNode* obj = page->AddChild("object");
    obj->SetAttribute("type", "text");
    obj->SetAttribute("foreground", "10,20,30,40");
    obj->SetAttribute("type", "qrcode");   // replaced in place, keeps its position
    root->AddChild("page")->SetAttribute("id", 1u);

    // The comparison fixes the whole layout: CRLF after every line including the last, two blanks
    // of indent per level, and "/>" for an element without children.
    const QString text = QStringDecoder("GB18030").decode(doc.SaveToBytes());
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
              "<root pagewidth=\"100.5\" spacechk=\"true\">\r\n"
              "  <page id=\"0\" title=\"Page0\">\r\n"
              "    <object type=\"qrcode\" foreground=\"10,20,30,40\"/>\r\n"
              "  </page>\r\n"
              "  <page id=\"1\"/>\r\n"
              "</root>\r\n");
}

TEST(XmlWrite, EveryValueReadsBackAsSet) {
    // Each value would change if written carelessly. A parser turns a raw line break or tab inside
    // an attribute into a blank, so these have to be saved as character references; the percent
    // sequence must come back as typed, not decoded like a URL.
    const QString values[] = {
        "a & b < c > d \"q\" 'x'",
        "line1\nline2\r\n\tend",
        "  leading and trailing  ",
        kRong + kOutsideGbk + QString::fromUtf8("【注意】[\\"),
        "C:\\Users\\A&B Co\\logo.png",
        "",
        "%E4%B8%AD+x",
    };
    TXMLDocument doc;
    IXMLNode* root = doc.AddChild("root");
    int i = 0;
    for (const QString& v : values) root->SetAttribute("a" + IntToStr(i++), String(v));
    root->AddChild(String(QString::fromUtf8("页") + kRong))->SetAttribute(String(kOutsideGbk + "n"), "v");

    const QByteArray bytes = doc.SaveToBytes();
    // One element per line, whatever the values hold.
    EXPECT_EQ(bytes.count('\n'), 4) << bytes.constData();
    EXPECT_TRUE(bytes.contains(gb18030(kRong))) << "GBK bytes E9 46 for the GBK-only character";
    // The bytes are written out here, so this check holds without QStringEncoder. The second byte,
    // 0x46, is also the letter F, so a byte below 0x80 is not necessarily a character of its own.
    EXPECT_TRUE(bytes.contains(QByteArray("\xE9\x46", 2)));

    TXMLDocument back;
    back.LoadFromBytes(bytes);
    IXMLNode* r = back.DocumentElement();
    ASSERT_NE(r, nullptr);
    // Stops the test on a mismatch, because the loop below uses the attribute number as an index
    // into values.
    ASSERT_EQ(r->AttributeCount(), int(std::size(values)));
    for (int k = 0; k < r->AttributeCount(); ++k) {
        EXPECT_EQ(r->AttributeName(k), "a" + IntToStr(k));
        EXPECT_EQ(r->GetAttribute(r->AttributeName(k)).AsString().qt(), values[k]) << k;
    }
    ASSERT_EQ(r->ChildNodes()->Count(), 1);
    EXPECT_EQ(r->ChildNodes()->Get(0)->NodeName().qt(), QString::fromUtf8("页") + kRong);
    EXPECT_TRUE(r->ChildNodes()->Get(0)->HasAttribute(String(kOutsideGbk + "n")));
}

TEST(XmlWrite, CharacterXmlCannotCarryFailsTheSaveAndKeepsTheFile) {
    QTemporaryDir tmp;
    const String path = String(tmp.path()) + "/t.vdp";
    {
        // The inner block closes the file, which flushes the old content to disk before any save
        // is tried.
        QFile f(path.qt());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    // XML 1.0 has no way to write U+0001, not even as a character reference, and 0xD800 is one
    // half of a surrogate pair without the other.
    const QString bad[] = {QString("a") + QChar(1) + "b", QString("x") + QChar(0xD800)};
    for (const QString& v : bad) {
        TXMLDocument doc;
        // Outside the try on purpose: SetAttribute accepts the bad text, and only the save reports
        // it.
        doc.AddChild("root")->AddChild("object")->SetAttribute("text", String(v));
        try {
            doc.SaveToFile(path);
            FAIL() << "saved";
        } catch (const EXMLDocError& e) {
            // The message has to lead the user to the spot, so it names both the attribute and its
            // element. Pos counts from 1 and gives 0 when nothing is found.
            EXPECT_TRUE(e.Message.Pos("\"text\"") > 0 && e.Message.Pos("<object>") > 0) << e.what();
        }
        QFile f(path.qt());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "old content");
    }
    TXMLDocument doc;
    // Names, unlike attribute values, are checked in the call itself and not at the save.
    EXPECT_THROW(doc.AddChild("1bad"), EXMLDocError);
    EXPECT_THROW(doc.AddChild("root")->SetAttribute("a b", "x"), EXMLDocError);
    // A document has a single root element, so AddChild on the document fails once "root" is
    // there.
    EXPECT_THROW(doc.AddChild("second"), EXMLDocError);
}

TEST(XmlWrite, SaveToFileReplacesTheFileWhole) {
    QTemporaryDir tmp;
    const String path = String(tmp.path()) + "/t.vdp";
    TXMLDocument doc;
    doc.AddChild("root")->SetAttribute("bl", 1.5);
    doc.SaveToFile(path);
    doc.DocumentElement()->SetAttribute("bl", 2);
    // The first save created the file; this one has to replace an existing file.
    doc.SaveToFile(path);
    TXMLDocument back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.DocumentElement()->GetAttribute("bl").AsInteger(), 2);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST(XmlRead, EveryGbDeclarationReadsTheBytesAsGb18030) {
    const QString name = QString::fromUtf8("字段") + kRong + kOutsideGbk;
    // The last two labels do not name a GB encoding, yet the bytes are still read as GB18030: the
    // label in the declaration does not choose the decoder.
    for (const char* enc : {"GB2312", "GBK", "GB18030", "gb2312", "UTF-8", "ISO-8859-1"}) {
        const QByteArray bytes = gb18030(QString("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n"
                                                 "<root t=\"%2\">\r\n  <page/>\r\n</root>\r\n")
                                             .arg(QLatin1String(enc), name));
        TXMLDocument doc;
        doc.LoadFromBytes(bytes);
        EXPECT_EQ(doc.DocumentElement()->GetAttribute("t").AsString().qt(), name) << enc;
        EXPECT_EQ(doc.DocumentElement()->ChildNodes()->Count(), 1) << enc;
    }
}

TEST(XmlRead, ChildNodesAreElementsInDocumentOrder) {
    TXMLDocument doc;
    // Text, comments, a processing instruction and a line break stand between the elements and
    // must not be counted. That leaves two pages under root, and v_line and two objects in the
    // first page.
    doc.LoadFromBytes("<?xml version=\"1.0\"?><!-- c --><root>text<page id=\"0\"><v_line/><!-- x -->"
                      "<object type=\"a\"/><?pi x?><object type=\"b\"/></page>\n<page id=\"1\"/></root>");
    IXMLNode* root = doc.DocumentElement();
    ASSERT_EQ(root->ChildNodes()->Count(), 2);
    IXMLNodeList* objs = root->ChildNodes()->Get(0)->ChildNodes();
    ASSERT_EQ(objs->Count(), 3);
    EXPECT_EQ(objs->Get(0)->NodeName(), "v_line");
    EXPECT_EQ(objs->Nodes[2]->GetAttribute("type"), "b");
    // Pointers are compared, so asking for the same node twice must give the same object.
    EXPECT_EQ(objs->Get(1)->ParentNode(), root->ChildNodes()->Get(0));
    EXPECT_EQ(root->ChildNodes()->FindNode("page"), root->ChildNodes()->Get(0));
    EXPECT_THROW(objs->Get(3), EListError);
    EXPECT_THROW(objs->Get(-1), EListError);
    // Character references and the predefined entities are resolved.
    doc.LoadFromBytes("<root a=\"&amp;&lt;&#x9547;&#37;\"/>");
    // The root is fetched again because the second load replaced the tree that root and objs point
    // into.
    EXPECT_EQ(doc.DocumentElement()->GetAttribute("a").AsString().qt(), QString::fromUtf8("&<镇%"));
    doc.ChildNodes()->Clear();
    EXPECT_EQ(doc.DocumentElement(), nullptr);
}

TEST(XmlValue, ConversionsAsTheVariantDoes) {
    // The two conversions have separate flags because they can disagree: 99999999999 is beyond a
    // 32-bit int but fits a double. Fractions are rounded, not cut off, so 16.78 gives 17.
    struct Row {
        const char* text;
        bool intOk;
        int i;
        bool dblOk;
        double d;
    } rows[] = {
        {"12", true, 12, true, 12},
        {" -7 ", true, -7, true, -7},
        {"2.5", true, 2, true, 2.5},     // halves to even
        {"3.5", true, 4, true, 3.5},
        {"-1.5", true, -2, true, -1.5},
        {"16.78", true, 17, true, 16.78},
        {"1e3", true, 1000, true, 1000},
        {"30.00005", true, 30, true, 30.00005},
        {"abc", false, 0, false, 0},
        {"12px", false, 0, false, 0},
        {"1,5", false, 0, false, 0},     // "." is the only separator
        {"", false, 0, false, 0},
        {"99999999999", false, 0, true, 99999999999.0},
    };
    for (const Row& r : rows) {
        TXMLValue v{String(r.text)};
        if (r.intOk)
            EXPECT_EQ(v.AsInteger(), r.i) << r.text;
        else
            EXPECT_THROW(v.AsInteger(), EVariantError) << r.text;
        if (r.dblOk)
            EXPECT_DOUBLE_EQ(v.AsDouble(), r.d) << r.text;
        else
            EXPECT_THROW(v.AsDouble(), EVariantError) << r.text;
        // The text is kept as given, whatever the conversions made of it: " -7 " still has its
        // blanks.
        EXPECT_EQ(v.AsString(), r.text);
    }
    // Null, the value of an absent attribute, differs from an empty string: it equals no "" and
    // even AsString throws.
    TXMLValue null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_THROW(null.AsString(), EVariantError);
    EXPECT_THROW(null.AsInteger(), EVariantError);
    EXPECT_THROW(null.AsDouble(), EVariantError);
    EXPECT_FALSE(null == "");
    EXPECT_TRUE(TXMLValue("") == "");
    EXPECT_FALSE(TXMLValue("True") == "true");   // exact comparison
    EXPECT_EQ(TXMLValue(0.1).AsString(), "0.1");
    EXPECT_EQ(TXMLValue(-3).AsString(), "-3");
}

TEST(XmlValue, AttributesPropertyReadsAndWrites) {
    TXMLDocument doc;
    IXMLNode* n = doc.AddChild("root");
    n->Attributes["x"] = 5;
    n->Attributes["y"] = "a";
    n->Attributes["x"] = 6.25;
    EXPECT_EQ(n->AttributeName(0), "x");
    double x = n->Attributes["x"];
    String y = n->Attributes["y"];
    EXPECT_DOUBLE_EQ(x, 6.25);
    EXPECT_EQ(y, "a");
    EXPECT_TRUE(n->Attributes["missing"].IsNull());
    EXPECT_FALSE(n->HasAttribute("X"));   // names are case-sensitive
    n->SetAttribute("x", TXMLValue());
    EXPECT_FALSE(n->HasAttribute("x"));
    // Only y is left. Writing a null value removed x, and reading "missing" did not create it.
    EXPECT_EQ(n->AttributeCount(), 1);
}

TEST(XmlRead, MalformedInputFailsWithLineAndLeavesTheDocumentEmpty) {
    struct Row {
        const char* bytes;
        int line;
    } rows[] = {
        {"<?xml version=\"1.0\"?>\r\n<root>\r\n  <page>\r\n", 4},        // truncated
        {"<?xml version=\"1.0\"?>\r\n<root a=\"1\" a=\"2\"/>", 2},          // repeated attribute
        {"<root>\n<page a=\"x&y\"/>\n</root>", 2},                          // bare ampersand
        {"<root>\n\n<page>{\\rtf1 rtf vdp begin</root>", 3},                // mismatched end tag
        {"<root>&undefined;</root>", 1},
        {"", 0},
        {"   ", 0},
        {"<a/><b/>", 1},
    };
    for (const Row& r : rows) {
        TXMLDocument doc;
        // Gives the document a root beforehand, so the checks after the failed load show that the
        // old content is gone too.
        doc.AddChild("old");
        try {
            doc.LoadFromBytes(r.bytes);
            FAIL() << r.bytes;
        } catch (const EDOMParseError& e) {
            if (r.line > 0) {
                EXPECT_EQ(e.Line, r.line) << r.bytes << " " << e.what();
                EXPECT_GT(e.Message.Pos("line " + IntToStr(r.line)), 0) << e.what();
            }
        }
        EXPECT_EQ(doc.DocumentElement(), nullptr) << r.bytes;
        EXPECT_FALSE(doc.Active);
    }
}

TEST(XmlRead, HostileInputIsRefusedQuickly) {
    const auto start = std::chrono::steady_clock::now();
    // Each entity repeats the one before it at least eight times, so a single &d; stands for
    // thousands of characters.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<r a=\"&d;&d;&d;&d;&d;&d;\">&d;&d;&d;&d;</r>";
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>&x;</r>";
    const QByteArray externalEntity =
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r a=\"&x;\"/>";
    // The element itself is well formed, so the refusal can only come from the DOCTYPE.
    const QByteArray network = "<!DOCTYPE r PUBLIC \"-//x//y\" \"http://127.0.0.1:9/dtd\"><r/>";
    for (const QByteArray& b : {laughs, external, externalEntity, network}) {
        TXMLDocument doc;
        EXPECT_THROW(doc.LoadFromBytes(b), EDOMParseError) << b.constData();
    }
    {
        TXMLDocument doc;
        // The loop above already requires the exception; this load is repeated to look at its
        // message.
        try {
            doc.LoadFromBytes(external);
        } catch (const EDOMParseError& e) {
            EXPECT_GT(e.Message.Pos("DTD"), 0) << e.what();
        }
    }
    // Deep nesting, within and beyond the bound.
    for (int depth : {kMaxXMLDepth - 1, 100000}) {
        QByteArray deep;
        for (int i = 0; i < depth; ++i) deep += "<a>";
        for (int i = 0; i < depth; ++i) deep += "</a>";
        TXMLDocument doc;
        // Depth just under the limit must load, while 100000 levels must end in an ordinary
        // exception and not exhaust the stack.
        if (depth < kMaxXMLDepth)
            EXPECT_NO_THROW(doc.LoadFromBytes(deep));
        else
            EXPECT_THROW(doc.LoadFromBytes(deep), EDOMParseError);
    }
    {
        QByteArray huge(kMaxXMLBytes + 1, ' ');
        TXMLDocument doc;
        EXPECT_THROW(doc.LoadFromBytes(huge), EDOMParseError);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(XmlRead, FilesThatAreNoRegularFilesAreRefusedBeforeReading) {
    QTemporaryDir tmp;
    const String fifo = String(tmp.path()) + "/pipe.vdp";
    // Without the pipe the load below would fail merely because the path is absent, so the test
    // stops here if it cannot be made.
    ASSERT_EQ(mkfifo(fifo.qt().toLocal8Bit().constData(), 0600), 0);
    TXMLDocument doc;
    EXPECT_THROW(doc.LoadFromFile(fifo), EXMLDocError);   // would block forever if opened
    EXPECT_THROW(doc.LoadFromFile(String(tmp.path())), EXMLDocError);
    // Trouble with the path is expected as EXMLDocError, whereas the tests above expect
    // EDOMParseError for bad content.
    EXPECT_THROW(doc.LoadFromFile(String(tmp.path()) + "/absent.vdp"), EXMLDocError);
    // A path with "&" and blanks is a path like any other.
    const String odd = String(tmp.path()) + "/A&B Co.vdp";
    {
        QFile f(odd.qt());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // There is no XML declaration here, and the bytes are still read as GB18030.
        f.write(gb18030("<root n=\"" + kRong + "\"/>"));
    }
    // The same document object loads normally after three refused paths.
    doc.LoadFromFile(odd);
    EXPECT_EQ(doc.DocumentElement()->GetAttribute("n").AsString().qt(), kRong);
}

}  // namespace
