// The template writer: value forms, the attributes of every node kind in the
// order older readers expect, the data-source attributes, and the save that
// never leaves a half-written template.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "model/trans_edit.h"
#include "model/datamatrix_code.h"
#include "model/myimage.h"
#include "model/mycode.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "template/value_forms.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "template/savexml.h"
#include "template/template_writer.h"
#include "template/write_datasource.h"
#include "template/write_forms.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "vcl/forms.h"
#include "vcl/xmldoc.h"

namespace {

using namespace tplwrite;

// This has to run before any fixture is made: Nodes below builds a TForm in a member initialiser,
// ahead of its constructor body.
struct Env : ::testing::Environment {
    void SetUp() override {
        testsupport::ensureQtApplication("template_tests");
        vcl::EnsureGlobals();
    }
};
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

std::string s(const String& v) { return v.toStdString(); }

// single prints a float with 15 significant digits, so 0.1f shows its binary rounding as
// 0.100000001490116, while 5 and 2.5 are exact and stay short. decimal prints a double in its
// short form and changes to an exponent for small values such as 1E-6.
TEST(ValueForms, Table) {
    // urlenc encodes letters too ("a" is %61), turns a blank into "+" and keeps digits and "-_.~".
    // hexcolor writes the value's low six hex digits, so clRed gives 0000ff. colorvalue is signed:
    // clWindowText is 0xFF000008, which as a 32-bit number is -16777216 + 8 = -16777208.
    struct Row {
        String got;
        const char* want;
    } rows[] = {
        {single(0.1f), "0.100000001490116"},
        {single(10.1f), "10.1000003814697"},
        {single(5), "5"},
        {single(2.5f), "2.5"},
        {decimal(0.000001), "1E-6"},
        {decimal(12.5), "12.5"},
        {decimal(6.0), "6"},
        {urlenc("ab 1"), "%61%62+1"},
        {urlenc("A-_.~9"), "%41-_.~9"},
        {hexcolor(clRed), "#0000ff"},
        {hexcolor(0x00123456), "#123456"},
        {colorvalue(clWindowText), "-16777208"},
        {colorvalue(clRed), "255"},
        {boolean(true), "true"},
        {box(20, 35.5, 40, 12.25), "20,35.5,40,12.25"},
        // GB18030 keeps what GBK lacks: no "?" in narrow forms.
        {narrow("𠀀"), "𠀀"},
    };
    for (const Row& r : rows) EXPECT_EQ(s(r.got), r.want);
}

// Both path and folder are cleaned before they are compared. "/home/u/tpl/../data/x.csv" becomes
// "/home/u/data/x.csv", one step up from "/home/u/t3/", and the folder "/home/u/t/sub/..//" counts
// as "/home/u/t/". A path that is already relative comes back untouched, backslashes included, and
// the folder itself gives an empty string.
TEST(ValueForms, RelativePaths) {
    struct Row {
        const char *path, *folder, *want;
    } rows[] = {
        {"/home/u/t/sub/x.txt", "/home/u/t/", "sub/x.txt"},
        {"/home/u/other/x.txt", "/home/u/t/", "../other/x.txt"},
        {"/mnt/x.txt", "/home/u/t/", "/mnt/x.txt"},  // another root stays whole
        {"images\\back.pdf", "/home/u/t/", "images\\back.pdf"},  // already relative
        {"", "/home/u/t/", ""},
        {"\\home\\u\\t\\a.pdf", "/home/u/t/", "a.pdf"},  // either separator on the way in
        {"/home/u/t/data/", "/home/u/t/", "data/"},
        {"/home/u/t/", "/home/u/t/", ""},
        // A path read back with ".." steps in it is written by its shortest
        // way: saving again never lengthens the chain.
        {"/home/u/tpl/../data/x.csv", "/home/u/t3/", "../data/x.csv"},
        {"/home/u/t3/../tpl/../data/x.csv", "/home/u/t3/", "../data/x.csv"},
        {"/home/u/./t/x.csv", "/home/u/t/sub/..//", "x.csv"},
    };
    for (const Row& r : rows) EXPECT_EQ(s(relativepath(r.path, r.folder)), r.want) << r.path;
}

// A ".." removes the part before it. In "a/../../x" the first removes "a" and the second has
// nothing left, so it stays: "../x". Under a root or a drive such a step is dropped instead. A
// path that cancels out entirely gives ".", whereas an empty path stays empty.
TEST(ValueForms, PathsCleanedByTheLetters) {
    struct Row {
        const char *path, *want;
    } rows[] = {
        {"/a/tpl/../data/x.csv", "/a/data/x.csv"},  // whether or not /a/tpl exists
        {"/a/./b//c/", "/a/b/c/"},                  // the trailing separator stays
        {"\\a\\b\\..\\c.txt", "/a/c.txt"},
        {"/../../x", "/x"},                          // nothing above the root
        {"C:\\t\\..\\..\\x.pdf", "C:/x.pdf"},
        {"../../d/x.csv", "../../d/x.csv"},          // a relative path keeps its climb
        {"a/../../x", "../x"},
        {"a/..", "."},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(s(tpl::cleanpath(r.path)), r.want) << r.path;
}

// Blocks are delimited by lines of these words, so the words must not appear as such in a value.
// Each guard replaces the first blank with that format's own escape for it, &#32; in XML and \'20
// in RTF, so a reader still gets a blank.
TEST(ValueForms, MarkerTextsCannotMakeMarkerLines) {
    EXPECT_EQ(guardxmlmarkers(R"(<o url="x rtf vdp begin y" t="rtf vdp end"/>)"),
              QByteArray(R"(<o url="x rtf&#32;vdp begin y" t="rtf&#32;vdp end"/>)"));
    EXPECT_EQ(guardrtfmarkers("\\f0 rtf vdp end\\par"), QByteArray("\\f0 rtf\\'20vdp end\\par"));
    // The guarded XML still reads back as the text.
    TXMLDocument doc;
    doc.LoadFromBytes("<?xml version=\"1.0\"?>\r\n" + guardxmlmarkers("<r a=\"rtf vdp begin\"/>"));
    EXPECT_EQ(s(doc.DocumentElement()->GetAttribute("a")), "rtf vdp begin");
}

// ------------------------------------------------------------ nodes

struct Nodes : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the program folder exists
    // before the owner form and outlasts it.
    testsupport::ProgramFolder folder;
    TXMLDocument doc;
    IXMLNode* page = nullptr;
    // Built before the constructor body runs, so it relies on the global environment having
    // prepared the application. It owns the controls that the tests create with new.
    std::unique_ptr<TForm> owner = std::make_unique<TForm>(nullptr);
    // One entry per block, each a list of lines whose first starts the RTF. cx keeps a pointer to
    // this vector, so both have to live equally long.
    std::vector<std::vector<QByteArray>> blocks;
    NodeContext cx;
    Nodes() {
        doc.Active = true;
        page = doc.AddChild("root")->AddChild("page");
        // The folder against which file names in nodes are made relative.
        cx.folder = "/data/tpl/";
        cx.blocks = &blocks;
    }
    // Names come in the order they stand on the element, so comparing the lists checks order as
    // well as presence.
    static std::vector<std::string> names(IXMLNode* n) {
        std::vector<std::string> v;
        for (int i = 0; i < n->AttributeCount(); ++i) v.push_back(s(n->AttributeName(i)));
        return v;
    }
    // Call it only after a node was written; on an empty page the index would be -1.
    IXMLNode* last() { return page->ChildNodes()->Get(page->ChildNodes()->Count() - 1); }
    std::string at(const char* name) { return s(last()->GetAttribute(name).AsString()); }
};

// Skipping empty parts lets the lists below be joined with blanks and optional pieces without
// yielding an empty name.
std::vector<std::string> split(const char* list) {
    std::vector<std::string> v;
    for (const QString& p : QString(list).split(' ', Qt::SkipEmptyParts)) v.push_back(p.toStdString());
    return v;
}

// XML names are case-sensitive, so ForeColor and forecolor, or GradientColor and gradientcolor,
// are separate attributes, and each has its own place in the order.
const char* const kQrNames =
    "type foreground picid colname color_colname caption expstr shapetype ForeColor BackColor curve "
    "SquareColor GradientColor degree colortype SquareColorType forecolor backcolor gradientcolor "
    "squarecolor randomcolor crosscolor cols rows gs1 qrtype randomnum level autoextent maskno version "
    "overfillprint1 overfillprint2 gradientdirect";
// The part that all text nodes share. The type stands before it, followed by a title for a
// bordered text or by the pattern attributes when a pattern is set.
const char* const kTextNames =
    "pathwidth foreground degree autotype RowSpace LetterSpace VPosition angle alignment rangle "
    "patternindex horizscale fontname spacestr rotate opacity expstr codecolor spacecnt rows cols "
    "randomchk newlinechk filename hollow stroke vertical randflag supcheck fcolor fspotcolor lspotcolor "
    "colorstart lcolor fontsize overprintfill color_colname picid";
// What a random code writes before the place of its caption; qrtype, randomcolor and randomnum
// follow after the caption's names.
const char* const kRandQrHead =
    "type foreground picid colname caption expstr url qrdegree code crosscolor cols rows level "
    "autoextent maskno version";
// These share one element with kRandQrHead, and an element cannot hold two attributes of one name.
// Hence foreground1 here beside foreground there, and degree here beside qrdegree there.
const char* const kCaptionNames =
    "foreground1 degree autotype RowSpace LetterSpace VPosition angle horizscale fontname filename fcolor "
    "hollow stroke vertical pathwidth";

TEST_F(Nodes, EveryKindWritesItsAttributesInOrder) {
    folder.write("design.ini", "[WECODE]\nd=4\nc=30\n");
    // The Name decides the kind of picture: with SIMAGE3 the node carries a path attribute, with
    // VPICTURE4 it does not, and option and degree change places.
    auto* spic = new TMyImage(owner.get());
    spic->Name = "SIMAGE3";
    auto* vpic = new TMyImage(owner.get());
    vpic->Name = "VPICTURE4";
    // The border style separates the two text forms: bsSingle adds a title attribute, bsNone does
    // not.
    auto* etext = new TMyTrans(owner.get());
    etext->SetBorderStyle(bsSingle);
    auto* stext = new TMyTrans(owner.get());
    stext->SetBorderStyle(bsNone);
    auto* ptext = new TMyTrans(owner.get());
    ptext->SetBorderStyle(bsNone);
    // A pattern puts its three attributes directly after type, ahead of the shared names.
    ptext->pattern = "/data/tpl/p.bmp";
    struct Row {
        TControl* control;
        const char* tag;
        std::string names;
    } rows[] = {
        {new TMyCode(owner.get()), "object",
         "type foreground degree picid colname fontname thin autothin autoerr rows cols fontsize fontcolor "
         "forecolor Forecolor pathwidth outcolor overprintfill offset bh offseth offsetx1 horizscaling "
         "codecolor fontstyle hastext upcscale caption expstr codetype codealign transparent pdf417eclevel"},
        {new TMonCode(owner.get()), "object",
         "type picid foreground colname expstr fontname fontsize caption thin autothin degree offseth"},
        {new TQrCode(owner.get()), "object", kQrNames},
        {new TMatrxCode(owner.get()), "object",
         "type foreground picid degree colname caption expstr gs1 ver forecolor ForeColor"},
        {new TWeCode(owner.get()), "object", "type picid foreground expstr"},
        {new TRandQr(owner.get()), "object", std::string(kRandQrHead) + " qrtype randomcolor randomnum"},
        {stext, "object", std::string("type ") + kTextNames},
        {etext, "object", std::string("type title ") + kTextNames},
        {ptext, "object", std::string("type pattern xlines ylines ") + kTextNames},
        {spic, "object", "picid type path foreground expstr option degree filename"},
        {vpic, "object", "picid type foreground expstr degree option filename"},
        {new TCurveImage(owner.get()), "object",
         "type foreground expstr picid itemindex fontsize fontname fontcolor degree bold_ratio charspacing f w"},
        {new TRandLine(owner.get()), "object",
         "picid type foreground rows cols rtype count checked len color colornum thick"},
        {new TRandGrid(owner.get()), "object", "type foreground colname filename pathname randomcolor"},
    };
    for (const Row& r : rows) {
        // ASSERT, because a refused control adds no node and last() would return the previous
        // row's.
        ASSERT_TRUE(writenode(page, r.control, cx)) << r.control->ClassName().toStdString();
        EXPECT_EQ(s(last()->NodeName()), r.tag);
        EXPECT_EQ(names(last()), split(r.names.c_str())) << r.names;
    }
    // One block per text node, none for the other kinds.
    EXPECT_EQ(blocks.size(), 3u);
}

// A false result has to mean that nothing was added, neither node nor block. A text named like
// "cedit7" is a caption, written with its code and not by itself, and an image whose name has
// neither known beginning is passed over.
TEST_F(Nodes, ControlsWithoutNodes) {
    auto* caption = new TMyTrans(owner.get());
    caption->Name = "cedit7";
    auto* plain = new TMyImage(owner.get());
    plain->Name = "Image9";
    for (TControl* c : std::vector<TControl*>{new TRichImage(owner.get()), caption, plain})
        EXPECT_FALSE(writenode(page, c, cx)) << c->ClassName().toStdString();
    EXPECT_EQ(page->ChildNodes()->Count(), 0);
    EXPECT_TRUE(blocks.empty());
}

// The caption hangs on the code through image and myedit, so writing q alone must bring out both
// the caption's attributes and its block.
TEST_F(Nodes, RandomQrCaptionFollowsTheCodeWithItsBlock) {
    auto* q = new TRandQr(owner.get());
    auto* img = new TRichImage(owner.get());
    auto* cap = new TMyTrans(owner.get());
    cap->Name = "cedit1";
    cap->Text = "防伪 𠀀";
    img->myedit = cap;
    q->image = img;
    q->caption = "AB";
    q->url = "x y";
    // The same code is written twice. Type 2 adds a color attribute between the caption's names
    // and qrtype; type 1 comes last, so the checks after the loop look at its node.
    for (int type : {2, 1}) {
        cap->FColorType = type;
        writenode(page, q, cx);
        std::string want = std::string(kRandQrHead) + " " + kCaptionNames + (type == 2 ? " color" : "") +
                           " qrtype randomcolor randomnum";
        auto got = names(last());
        EXPECT_EQ(got, split(want.c_str()));
        // The attributes older readers know: 33 with a CMYK caption colour, 32 with RGB.
        EXPECT_EQ(got.size() - 2, type == 2 ? 33u : 32u);
    }
    // caption is URL-encoded, but url is stored as typed, with its blank.
    EXPECT_EQ(at("caption"), "%41%42");
    EXPECT_EQ(at("url"), "x y");
    // Each writenode call appended one block for the caption, although both wrote the same
    // control.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].front().startsWith("{\\rtf"));
}

// Mixes values set here with defaults that a new control writes unasked, such as horizscaling
// "100" and the straight curve.
TEST_F(Nodes, Values) {
    auto* b = new TMyCode(owner.get());
    // Written in the short decimal form. In the single form it would read 0.330000013113022.
    b->thin = 0.33;
    b->FCaption = "A 1";
    writenode(page, b, cx);
    EXPECT_EQ(at("fontcolor"), "-16777208");
    EXPECT_EQ(at("thin"), "0.33");
    EXPECT_EQ(at("caption"), "%41+1");
    EXPECT_EQ(at("colname"), "");
    EXPECT_EQ(at("horizscaling"), "100");

    auto* q = new TQrCode(owner.get());
    q->caption = "固定";
    writenode(page, q, cx);
    // The default curve is eleven points with equal x and y, from 0 to 250 in steps of 25.
    EXPECT_EQ(at("curve"), "0,0,25,25,50,50,75,75,100,100,125,125,150,150,175,175,200,200,225,225,250,250");
    EXPECT_EQ(at("GradientColor"), "#0000ff");
    // Compared after decoding, so the check covers the round trip and does not depend on the
    // encoded bytes.
    EXPECT_EQ(s(URLDecode(String(at("caption").c_str()))), "固定");

    auto* m = new TMonCode(owner.get());
    // Unlike the captions of the other codes here, this one is stored unencoded. A reader that
    // decoded it would turn the "+" into a blank.
    m->caption = "5%+1";
    writenode(page, m, cx);
    EXPECT_EQ(at("caption"), "5%+1");

    auto* pic = new TMyImage(owner.get());
    pic->Name = "SIMAGE1";
    // The node keeps the file twice: whole in path and relative to cx.folder in filename.
    pic->filename = "/data/tpl/images/logo.jpg";
    writenode(page, pic, cx);
    EXPECT_EQ(at("path"), "/data/tpl/images/logo.jpg");
    EXPECT_EQ(at("filename"), "images/logo.jpg");

    auto* t = new TMyTrans(owner.get());
    t->SetBorderStyle(bsNone);
    // Lies beside the template folder /data/tpl/, so the relative name climbs one step.
    t->filename = "/data/fonts/a.txt";
    t->expstr = "【名】";
    writenode(page, t, cx);
    EXPECT_EQ(at("filename"), "../fonts/a.txt");
    EXPECT_EQ(at("type"), "stxt");
    // Without this callback a borderless text is an "stxt"; where it returns true the type becomes
    // "vtxt". The test writes t both ways to show that nothing else about the control changed.
    cx.isvariabletext = [t](const TMyTrans* e) { return e == t; };
    writenode(page, t, cx);
    EXPECT_EQ(at("type"), "vtxt");
}

TEST(FontStyle, DistinctTextsWithoutTheLanguageKeys) {
    testsupport::ProgramFolder empty(false);
    EXPECT_EQ(s(fontstyletext(false, false)), "常规");
    EXPECT_EQ(s(fontstyletext(true, false)), "粗体");
    EXPECT_EQ(s(fontstyletext(false, true)), "斜体");
    // The combined style has a text of its own, not the two single ones joined, so the four
    // results stay distinct.
    EXPECT_EQ(s(fontstyletext(true, true)), "粗斜体");
}

// ------------------------------------------------------------ data source

TEST(DataSource, ConnectionAndQuery) {
    // The two folders that paths are shortened against: the template's own turns into "./" or a
    // bare file name, and a workbook under the program's templ folder gets the prefix dosktemplt/.
    const String prog = "/opt/tavik/", folder = "/home/u/t/";
    // HDR and Mode are added only where the connection has no HDR of its own: the third row keeps
    // Yes although textheader is false. Table names come from tables and not from the query, so a
    // row without tables has an empty sql. Workbook sheets are bracketed one by one, 【】 for 表一 and
    // [] for b, while the DSN row joins its tables with a comma.
    struct Row {
        const char* connection;
        const char* querysql;
        bool textheader, bookheader;
        const char* caption;
        std::vector<String> tables;
        const char *connectstr, *sql;
        bool isvirtual;
    } rows[] = {
        {"Provider=Text;Data Source=/home/u/t/;", "select * from [a#csv]", true, false, "文本文件", {"a#csv"},
         "Provider=Text;HDR=Yes;Mode=Read;Data Source=./;", "a#csv", false},
        {"Provider=Text;Data Source=/home/u/t/;", "select * from [a#txt]", false, false, "文本文件", {},
         "Provider=Text;HDR=No;Mode=Read;Data Source=./;", "", false},
        {"Provider=Text;HDR=Yes;Data Source=/home/u/t/;", "x#csv", false, false, "", {},
         "Provider=Text;HDR=Yes;Data Source=./;", "", false},
        {"Provider=Excel;Data Source=/opt/tavik/templ/da.xlsx;", "", false, true, "Excel 电子表格(.xls;.xlsx)",
         {"a", "b"}, "Provider=Excel;HDR=Yes;Mode=Read;Data Source=dosktemplt/da.xlsx;", "[a][b]", false},
        {"Provider=Excel;Data Source=/home/u/t/b.xls;", "", false, false, "Excel", {"表一", "b"},
         "Provider=Excel;HDR=No;Mode=Read;Data Source=b.xls;", "【表一】[b]", false},
        {"DSN=pg;Data Source=db", "", false, false, "ODBC", {"a", "b"}, "DSN=pg;Data Source=db", "a,b", false},
        {"Provider=Text;Data Source=/opt/tavik/temp/;", "select * from virtual#csv", true, false, "虚拟", {},
         "Provider=Text;HDR=Yes;Mode=Read;Data Source=./;", "", true},
        {"Server=h;UID=u;PWD=s;e;cr;et;Password=x;Pwd=y", "", false, false, "", {}, "Server=h;UID=u;e;cr;et", "", false},
    };
    for (const Row& r : rows) {
        DataSourceState st;
        st.connection = r.connection;
        st.querysql = r.querysql;
        st.textheader = r.textheader;
        st.bookheader = r.bookheader;
        st.typecaption = r.caption;
        // Left empty so that the tables decide sql; a custom query would replace them, as the
        // check after the loop shows.
        st.customsql = "";
        st.tables = r.tables;
        DataSourceAttrs a = datasourceattrs(st, prog, folder, "lab.vdp");
        EXPECT_EQ(s(a.connectstr), r.connectstr) << r.connection;
        EXPECT_EQ(s(a.sql), r.sql) << r.connection;
        EXPECT_EQ(a.virtualsource, r.isvirtual) << r.connection;
    }
    // The lambda copies v and gives the copy another connection, so querysql is what carries over.
    // Inside the connection virtual#csv becomes lab#csv, the name taken from lab.vdp.
    DataSourceState v;
    v.connection = "Data Source=/opt/tavik/temp/;";
    v.querysql = "select * from virtual#csv";
    // The virtual source names the template's own copy.
    EXPECT_EQ(s(datasourceattrs([&] { DataSourceState x = v; x.connection = "DS=virtual#csv;"; return x; }(),
                                prog, folder, "lab.vdp").connectstr),
              "DS=lab#csv;");
    // With a custom query set, sql is that query word for word, and no table list is needed.
    DataSourceState custom;
    custom.connection = "DSN=x";
    custom.customsql = "select 1";
    EXPECT_EQ(s(datasourceattrs(custom, prog, folder, "lab.vdp").sql), "select 1");
    // An empty connection stays empty: no provider, HDR or Mode is added to it.
    EXPECT_TRUE(datasourceattrs(DataSourceState(), prog, folder, "lab.vdp").connectstr.IsEmpty());
}

TEST(DataSource, PasswordGoesToTheCredentialsFile) {
    testsupport::ProgramFolder prog(false);
    String secret;
    // The password leaves together with one separator, so the kept text has no ";;". What was
    // taken out comes back through the second argument.
    const String kept = withoutpassword("Driver=PG;Server=h;Password=s3cr3t;Database=d", secret);
    EXPECT_EQ(s(kept), "Driver=PG;Server=h;Database=d");
    EXPECT_EQ(s(secret), "Password=s3cr3t");
    // The reader puts the secret back into the kept text: taken out again,
    // that gives the same kept text and secret (also after a final ";"), and
    // no part of a quoted password stays in the template.
    struct Case {
        // A password at the end takes the ";" before it, and a final ";" stays. Inside {…} or
        // quotes a ";" does not end the value, and a doubled "}}" or quote mark stands for one
        // character of it. Several passwords are collected in order and joined with ";". Without
        // one, the text is unchanged and the secret empty.
        const char* connection;
        const char* kept;
        const char* secret;
    } cases[] = {
        {"Provider=P;User ID=u;PWD=x", "Provider=P;User ID=u", "PWD=x"},
        {"Provider=P;User ID=u;PWD=x;", "Provider=P;User ID=u;", "PWD=x"},
        {"Driver=D;UID=u;PWD={a;b}}c};Database=d;", "Driver=D;UID=u;Database=d;", "PWD={a;b}}c}"},
        {"Provider=P;Password=\"a;\"\"b\";User ID=u", "Provider=P;User ID=u", "Password=\"a;\"\"b\""},
        {"PWD=x", "", "PWD=x"},
        {"A=1; Password=p;PWD=q", "A=1", "Password=p;PWD=q"},
        {"Data Source=x.csv;", "Data Source=x.csv;", ""},
    };
    for (const Case& c : cases) {
        String taken;
        const String k = withoutpassword(c.connection, taken);
        EXPECT_EQ(s(k), c.kept) << c.connection;
        EXPECT_EQ(s(taken), c.secret) << c.connection;
        String again;
        // The kept text is also the key under which the secret is stored. If putting the secret
        // back and taking it out again gave a different text, the next lookup would miss.
        EXPECT_EQ(s(withoutpassword(withpassword(k, taken), again)), c.kept) << c.connection;
        EXPECT_EQ(s(again), c.secret) << c.connection;
    }
    storesecret(kept, secret);
    // Found by the same kept text it was stored under; an unknown connection gives an empty
    // string, not an error.
    EXPECT_EQ(s(connectionsecret(kept)), "Password=s3cr3t");
    EXPECT_TRUE(connectionsecret("Driver=other").IsEmpty());
}

// ------------------------------------------------------------ atomic writes

TEST(AtomicWrite, AFailureAtAnyStageLeavesTheOldFile) {
    QTemporaryDir dir;
    const String path = String(dir.filePath("a.vdp"));
    // Also covers the first write, where no earlier file exists to be replaced.
    writeatomic(path, "old bytes");
    // In the order a write passes them. The hook returns false at the chosen stage only, so the
    // later the stage, the more of the new file already exists when the write fails.
    for (SinkStage stage : {sinkCreate, sinkWrite, sinkFlush, sinkRename}) {
        setsinkhook([stage](const String&, SinkStage at) { return at != stage; });
        EXPECT_THROW(writeatomic(path, "new bytes"), EWriteError);
        // Cleared before the ASSERT below, which would otherwise leave the test with the hook
        // still set for whatever runs next.
        setsinkhook(nullptr);
        QFile f(dir.filePath("a.vdp"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old bytes")) << stage;
        // The folder holds nothing but the target, so the temporary file was cleaned up after the
        // failure.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.vdp"}) << stage;
    }
    // After four failed attempts a plain write still succeeds, so none of them left anything
    // behind that blocks the next.
    writeatomic(path, "new bytes");
    QFile f(dir.filePath("a.vdp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new bytes"));
    // A folder that does not exist is reported, not ignored.
    EXPECT_THROW(writeatomic(String(dir.filePath("none/a.vdp")), "x"), EWriteError);
}

}  // namespace
