// Opening templates: the bundled sample, the examples of the format, bad
// files (the design before and after), the GB encodings and odd folders.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/credentials.h"
#include "base/log.h"
#include "app/smartform.h"
#include "app/startup.h"
#include "model/trans_edit.h"
#include "ado.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "designer/undo.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/pages.h"
#include "model/mytrans.h"
#include "model/public_text.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "template/tests/roundtrip/design_props.h"
#include "testsupport/db_servers.h"
#include "testsupport/deadline.h"
#include "testsupport/gray_image.h"
#include "testsupport/main_window_env.h"
#include "testsupport/tool_run.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "vcl/vcl_gui.h"
#include "testsupport/modal_guard.h"
#include "win/filelock.h"

namespace {

// This process's address space limited to `mb` MB above what it uses now
// (for a child that is to run out of memory).
void limitaddressspace(long mb)
{
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    struct rlimit lim{};
    lim.rlim_cur = lim.rlim_max = rlim_t(pages * sysconf(_SC_PAGESIZE)) + rlim_t(mb) * 1024 * 1024;
    setrlimit(RLIMIT_AS, &lim);
}

std::vector<std::string> boxes;
// The text boxes asked for, "prompt|masked" or "prompt|plain", and the
// answer the next one gives (none: Cancel).
std::vector<std::string> asked;
std::optional<String> answer;

struct Environment : ::testing::Environment {
    std::unique_ptr<testsupport::ProgramFolder> folder;
    void SetUp() override {
        testsupport::ensureQtApplication("template_tests");
        vcl::EnsureGlobals();
        folder = std::make_unique<testsupport::ProgramFolder>();
        vcl::SetMessageBoxHook([](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        // File dialogs are cancelled.
        vcl::SetDialogHook([](TCommonDialog*) { return false; });
        vcl::SetInputQueryHook([](const String&, const String& prompt, String& value, bool password) {
            asked.push_back(prompt.toStdString() + (password ? "|masked" : "|plain"));
            if (!answer) return false;
            value = *answer;
            return true;
        });
        before = vcl::AllForms();
        Application->SetMainForm(nullptr);
        createforms(Application);
    }
    void TearDown() override {
        testsupport::freewindowssince(before);
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        vcl::SetInputQueryHook(nullptr);
        folder.reset();
    }
    std::vector<TForm*> before;
};
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Environment);

// The root attributes of a template whose CSV source "data.csv" lies beside it.
const char* const kCsvSource =
    " datafilename=\"data.csv\" connectstr=\"Provider=Microsoft.Jet.OLEDB.4.0;Data "
    "Source=.\\;Extended Properties=&quot;text;HDR=Yes;FMT=Delimited&quot;\" sql=\"select * from [data#csv]\"";
const char* const kRoot =
    "width=\"100\" height=\"80\" tmargin=\"1\" bmargin=\"2\" lmargin=\"3\" rmargin=\"4\" originx=\"0\" "
    "originy=\"0\" bl=\"1\"";
const char* const kText =
    "degree=\"0\" hollow=\"false\" stroke=\"false\" vertical=\"false\" pathwidth=\"0\" RowSpace=\"20\" "
    "LetterSpace=\"0\" VPosition=\"top\" angle=\"0\" autotype=\"7\"";

QString rtfblock(const QString& text) {
    // Non-ASCII text goes in as \u escapes, which any RTF reader takes.
    QString body;
    for (uint cp : text.toUcs4()) {
        if (cp < 128) {
            body += QChar(cp);
        } else {
            for (QChar u : QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1))
                body += QString("\\u%1?").arg(short(u.unicode()));
        }
    }
    return "rtf vdp begin\r\n{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + body +
           "\\par\r\n}\r\nrtf vdp end\r\n";
}

class Template : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    void SetUp() override {
        boxes.clear();
        asked.clear();
        answer.reset();
    }

    // A template file of XML lines (UTF-8 here) and rich-text blocks, written
    // as GB18030 bytes under the given declaration.
    String write(const QString& name, const QString& body, const QStringList& blocks = {},
                 const char* encoding = "GB2312", const QString& folder = QString()) {
        QString dir = folder.isEmpty() ? tmp.path() : folder;
        QDir().mkpath(dir);
        QString text = QString("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n").arg(encoding) + body + "\r\n";
        for (const QString& b : blocks) text += rtfblock(b);
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("GB18030");
        f.write(enc.encode(text));
        return String(dir + "/" + name);
    }
    String page(const QString& elements, const QString& root = kRoot) {
        return write("t.vdp", "<root " + root + ">\r\n  <page>\r\n" + elements + "\r\n  </page>\r\n</root>");
    }
    // The open design saved, reopened and saved again: the same properties
    // and the same bytes.
    void reopenssame(const std::string& what) {
        SCOPED_TRACE(what);
        using namespace designcompare;
        const Props opened = designprops(SmartForm);
        const QString a = tmp.filePath("again_a.vdp"), b = tmp.filePath("again_b.vdp");
        SmartForm->vdpfilename = String(a);
        SmartForm->savexml();
        ASSERT_TRUE(SmartForm->lastsaveok);
        SmartForm->picid = 0;
        SmartForm->openxml(String(a));
        EXPECT_EQ(propdiff(opened, designprops(SmartForm), true), "");
        SmartForm->vdpfilename = String(b);
        SmartForm->savexml();
        const QByteArray x = readfile(a), y = readfile(b);
        ASSERT_FALSE(x.isEmpty());
        EXPECT_EQ(x, y) << firstdiff(x, y);
    }
    template <class C>
    C* find(const QString& name) {
        return dynamic_cast<C*>(SmartForm->FindComponent(String(name)));
    }
    template <class C>
    std::vector<C*> onpage(int i) {
        TTabSheet* tab = SmartForm->PageControl1->GetPage(i);
        TWinControl* box = i == 0 ? SmartForm->Scroll0 : dynamic_cast<TWinControl*>(tab->GetControl(0));
        std::vector<C*> r;
        for (int k = 0; box && k < box->ControlCount(); ++k)
            if (auto* c = dynamic_cast<C*>(box->GetControl(k))) r.push_back(c);
        return r;
    }
};

TEST_F(Template, TheSampleOpensWithEveryKindOnItsPage) {
    const String sample = String(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp";
    SmartForm->openxml(sample);
    ASSERT_EQ(SmartForm->PageControl1->PageCount(), 2);
    EXPECT_EQ(SmartForm->PageControl1->ActivePageIndex, 1);
    EXPECT_FLOAT_EQ(SmartForm->PageWidth, 210);
    EXPECT_FLOAT_EQ(SmartForm->PageHeight, 148);
    EXPECT_EQ(onpage<TMyShape>(0).size(), 4u);
    EXPECT_EQ(onpage<TMyShape>(1).size(), 1u);
    for (const char* name : {"sedit1", "seditimage1", "vedit2", "SIMAGE1", "VPICTURE2", "QRCODE1"})
        EXPECT_NE(SmartForm->FindComponent(name), nullptr) << name;
    for (const char* name : {"MATRIXCODE1", "RANDQR1", "CURVE1", "randgrid1", "MonCode1", "sedit4"})
        EXPECT_NE(SmartForm->FindComponent(name), nullptr) << name;
    EXPECT_EQ(find<TMyTrans>("vedit2")->expstr.qt(), QString::fromUtf8("[名称]"));
    EXPECT_TRUE(find<TMyTrans>("sedit1")->Text().qt().contains(QString::fromUtf8("镕")));
    EXPECT_GT(find<TMyImage>("SIMAGE1")->Picture()->Width(), 0) << "the picture beside the template";
    auto* vpic = find<TMyImage>("VPICTURE2");
    EXPECT_EQ(vpic->Picture()->Width(), vpic->Width) << "the placeholder fills the box";
    EXPECT_TRUE(vpic->Visible);
    EXPECT_EQ(find<TQrCode>("QRCODE1")->caption.qt(), QString::fromUtf8("https://tavik.example/中文"));
    auto* randqr = find<TRandQr>("RANDQR1");
    ASSERT_NE(randqr->image, nullptr);
    EXPECT_TRUE(randqr->image->myedit->Text().qt().contains(QString::fromUtf8("防伪码")));
    EXPECT_EQ(find<TMatrxCode>("MATRIXCODE1")->caption.qt(), QString::fromUtf8("DM-中文-001"));
    // The data file is worked on as a copy; the connection points there.
    EXPECT_TRUE(FileExists(ProgramDir() + "templ/da.csv"));
    EXPECT_GT(SmartForm->connstr.Pos("Data Source=" + ProgramDir() + "templ/;"), 0) << SmartForm->connstr.toStdString();
    // Shapes lie beneath the other elements of their page.
    TWinControl* p0 = SmartForm->Scroll0;
    int lastshape = -1, firstother = 1 << 30;
    for (int k = 0; k < p0->ControlCount(); ++k) {
        if (dynamic_cast<TMyShape*>(p0->GetControl(k))) lastshape = k;
        else if (dynamic_cast<TMyCode*>(p0->GetControl(k))) firstother = std::min(firstother, k);
    }
    EXPECT_LT(lastshape, firstother);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The template given as the program's only argument opens as the open
// command leaves a design: its first page shown, no undo steps. A relative
// argument is taken from the folder the program was started in, though the
// window works in another by then; one that names no file says so.
TEST_F(Template, TheStartUpArgumentOpensOnTheFirstPage) {
    const QString sampledir = QString(TAVIK_SOURCE_DIR) + "/resources/sample";
    const String sample = String(sampledir + "/sample.vdp");
    const QString started = tmp.filePath("started");
    QDir().mkpath(started + "/sample");
    for (const QString& f : QDir(sampledir).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(sampledir + "/" + f, started + "/sample/" + f));
    const QString before = QDir::currentPath();
    struct {
        std::string argument;  // relative ones from `started`
        String opens;          // "" when nothing opens
    } cases[] = {
        {sample.toStdString(), sample},
        {"sample/sample.vdp", String(started + "/sample/sample.vdp")},
        {"./sample/../sample/sample.vdp", String(started + "/sample/sample.vdp")},
        {"sample/missing.vdp", ""},
    };
    std::string program = "tavik";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        boxes.clear();
        SmartForm->vdpfilename = "";
        SmartForm->Caption = "Tavik";
        std::string arg = c.argument;
        ASSERT_TRUE(QDir::setCurrent(started));
        char* argv[] = {program.data(), arg.data(), nullptr};
        SetCommandLine(2, argv);
        ASSERT_TRUE(QDir::setCurrent(ProgramDir().qt()));  // as the main window does at its start
        SmartForm->Timer3Timer(nullptr);
        char* none[] = {program.data(), nullptr};
        SetCommandLine(1, none);
        QDir::setCurrent(before);
        if (c.opens.IsEmpty()) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], (started + "/sample/missing.vdp文件不存在！").toStdString());
            EXPECT_EQ(SmartForm->vdpfilename, "");
            EXPECT_EQ(SmartForm->Caption, "Tavik");
            continue;
        }
        ASSERT_EQ(SmartForm->PageControl1->PageCount(), 2);
        EXPECT_EQ(SmartForm->PageControl1->ActivePageIndex, 0);
        EXPECT_EQ(SmartForm->Caption, "Tavik - [sample.vdp]");
        EXPECT_EQ(SmartForm->vdpfilename, c.opens);
        EXPECT_TRUE(undolist->IsUndoEmpty());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

TEST_F(Template, ShapesKeepTheirGeometryAndColours) {
    struct Row {
        const char* node;
        TLineShape kind;
        double x, y, w, h;
        const char* fcolor;
        TColor pen;
    } rows[] = {
        {"<v_rect strokeweight=\"0.2\" style=\"LEFT:10;TOP:20;WIDTH:30;HEIGHT:30.00005\" strokecolor=\"#0000ff\"/>",
         lsSquare, 10, 20, 30, 30.00005, "255_0_0", 255},
        {"<v_rect strokeweight=\"0.2\" style=\"LEFT:10;TOP:20;WIDTH:30;HEIGHT:31\" strokecolor=\"0_100_100_0\"/>",
         lsRect, 10, 20, 30, 31, "0_100_100_0", 255},
        {"<v_oval strokeweight=\"0.2\" style=\"LEFT:1;TOP:2;WIDTH:5;HEIGHT:5\" strokecolor=\"#ff0000\"/>", lsCircle,
         1, 2, 5, 5, "0_0_255", 0xFF0000},
        // Extents are not cut to whole millimetres; "TOP:" is read to its end.
        {"<v_line strokeweight=\"0.2\" style=\"LEFT:10.5;TOP:123.456\" to=\"40.2,123.456\" strokecolor=\"#000000\"/>",
         lsHorLine, 10.5, 123.456 - 2.1, 29.7, 4.2, "0_0_0", 0},
        {"<v_line penwidth=\"1\" strokeweight=\"0.2\" style=\"LEFT:10;TOP:20;\" to=\"10,50\" strokecolor=\"#000000\"/>",
         lsVertLine, 7.5, 20, 5, 30, "0_0_0", 0},
        // A right diagonal's box starts at the smaller y.
        {"<v_line strokeweight=\"0.2\" style=\"LEFT:10;TOP:50;\" to=\"30,20\" strokecolor=\"#000000\"/>",
         lsRightDiagonal, 10, 20, 20, 30, "0_0_0", 0},
        {"<v_line strokeweight=\"0.2\" style=\"LEFT:10;TOP:20;\" to=\"30,50\" strokecolor=\"#000000\"/>",
         lsLeftDiagonal, 10, 20, 20, 30, "0_0_0", 0},
    };
    for (const Row& r : rows) {
        SmartForm->openxml(page(r.node));
        auto shapes = onpage<TMyShape>(0);
        ASSERT_EQ(shapes.size(), 1u) << r.node;
        TMyShape* s = shapes[0];
        EXPECT_EQ(s->FShape, r.kind) << r.node;
        EXPECT_NEAR(s->x, r.x, 1e-9) << r.node;
        EXPECT_NEAR(s->y, r.y, 1e-9) << r.node;
        EXPECT_NEAR(s->w, r.w, 1e-9) << r.node;
        EXPECT_NEAR(s->h, r.h, 1e-9) << r.node;
        EXPECT_EQ(s->FColor, r.fcolor) << r.node;
        EXPECT_EQ(s->FPen->Color, r.pen) << r.node;
        EXPECT_TRUE(s->FTransparent) << r.node;
        EXPECT_TRUE(s->BColor.IsEmpty());
        reopenssame(r.node);
    }
    // The writer's "strokeweight" is the pen width when "penwidth" is absent.
    SmartForm->openxml(page("<v_rect strokeweight=\"0.75\" style=\"LEFT:1;TOP:1;WIDTH:3;HEIGHT:4\" "
                            "strokecolor=\"0_0_0_100\" fillcolor=\"0_0_0_0\" pattern=\"p.bmp\" xlines=\"2\" ylines=\"3\"/>"));
    TMyShape* s = onpage<TMyShape>(0).at(0);
    EXPECT_DOUBLE_EQ(s->pen_width, 0.75);
    EXPECT_FALSE(s->FTransparent);
    EXPECT_EQ(s->BColor, "0_0_0_0");
    EXPECT_EQ(s->FBrush->Color, TColor(0xFFFFFF));
    EXPECT_EQ(s->pattern, "p.bmp") << "the pattern is applied as written";
    EXPECT_EQ(s->xlines, 2);
    reopenssame("pattern");
}

TEST_F(Template, ElementsTakeTheirBoxNumbersAndValues) {
    SmartForm->openxml(page(
        "<object type=\"spic\" foreground=\"10,20,30,40\" picid=\"5\" path=\"a.png\" degree=\"0\"/>\r\n"
        "<object type=\"spic\" foreground=\"1,2,3,4\" picid=\"3\" path=\"b.png\" degree=\"0\"/>\r\n"
        "<object type=\"barcode\" foreground=\"0,0,50,20\" colname=\"\" thin=\"0.3\" autothin=\"0\" autoerr=\"false\" "
        "rows=\"1\" cols=\"1\" codecolor=\"255_0_0:0_0_255:0_0_0_100\" degree=\"0\" fontname=\"Arial+Narrow\" "
        "fontsize=\"8\" fontcolor=\"0\" fontstyle=\"x\" hastext=\"TRUE\" caption=\"\" expstr=\"\" codetype=\"25\" "
        "codealign=\"1\"/>\r\n"
        "<object type=\"stxt\" foreground=\"0,0,10,10\" picid=\"4\" " + QString(kText) + "/>\r\n"
        "<object type=\"stxt\" foreground=\"0,0,10,10\" picid=\"4\" " + QString(kText) + "/>\r\n"
        "<object type=\"unknown\" foreground=\"x\"/>\r\n<other/>"));
    auto* a = find<TMyImage>("SIMAGE5");
    auto* b = find<TMyImage>("SIMAGE6");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->l, 10);
    EXPECT_EQ(a->t, 20);
    EXPECT_EQ(a->w, 30);
    EXPECT_EQ(a->h, 40);
    EXPECT_EQ(a->Width, SmartForm->mmtoscreen(30, true));
    EXPECT_EQ(b->id, 6);
    EXPECT_EQ(a->pathname.qt(), tmp.path() + "/a.png") << "relative paths are taken from the template's folder";
    // A missing picture leaves the element (blank, path kept) and says so.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find((tmp.path() + "/a.png").toStdString()), std::string::npos) << boxes[0];
    auto codes = onpage<TMyCode>(0);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_NEAR(codes[0]->bh, 16.78, 0.005);
    EXPECT_EQ(codes[0]->codecolorarr[0], TColor(255));
    EXPECT_EQ(codes[0]->codecolorarr[1], TColor(0xFF0000));
    EXPECT_EQ(codes[0]->codecolorarr[2], TColor(0));
    EXPECT_TRUE(codes[0]->hasText);
    EXPECT_EQ(codes[0]->FBarcodeType, 25);
    EXPECT_EQ(codes[0]->FFont->Name, "Arial Narrow") << "barcode font names are URL-decoded";
    // A repeated text number takes the next free one.
    EXPECT_NE(find<TMyTrans>("sedit4"), nullptr);
    EXPECT_NE(find<TMyTrans>("sedit5"), nullptr);
    reopenssame("element numbers");
}

TEST_F(Template, RootSettingsReachTheirDialogs) {
    SmartForm->picid = 50;
    SmartForm->openxml(page("", QString(kRoot) + " picid=\"7\" ImpositeChk=\"true\" seq_start_index=\"2\""));
    EXPECT_EQ(SmartForm->picid, 7) << "the counter ends on the root's number, whatever the design before left";
    EXPECT_FLOAT_EQ(SmartForm->TMargin, 1);
    EXPECT_FLOAT_EQ(SmartForm->RMargin, 4);
    EXPECT_TRUE(SmartForm->ImpositeChk);
    EXPECT_EQ(SmartForm->seq_start_index, 2);
    EXPECT_EQ(SmartForm->seq_num_index, -1);
    EXPECT_EQ(SmartForm->PageControl1->PageCount(), 1);
    SmartForm->openxml(page("", QString(kRoot) + " picid=\"70\""));
    EXPECT_EQ(SmartForm->picid, 70);
    reopenssame("settings");

    // A background that is gone and not replaced: none, and the commands stay.
    boxes.clear();
    SmartForm->openxml(page("", QString(kRoot) + " file=\"gone.pdf\""));
    EXPECT_TRUE(SmartForm->pdfname.IsEmpty());
    EXPECT_TRUE(SmartForm->Nmodelnew->Enabled);
    EXPECT_TRUE(SmartForm->Ninputp->Enabled);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "背景pdf不存在！");
}

TEST_F(Template, ACsvSourceBesideTheTemplateReconnects) {
    {
        QFile f(tmp.path() + "/data.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("GB18030");
        f.write(enc.encode(QString::fromUtf8("名称,编号\r\n镕钢,A1\r\n𠀀,A2\r\n")));
    }
    SmartForm->openxml(page("", QString(kRoot) +
                                    kCsvSource));
    EXPECT_EQ(dbflag, 0);
    ASSERT_GE(SmartForm->StringGrid1->RowCount, 3);
    EXPECT_EQ(String(SmartForm->StringGrid1->Cells[0][1]).qt(), QString::fromUtf8("名称"));
    EXPECT_EQ(String(SmartForm->StringGrid1->Cells[0][2]).qt(), QString::fromUtf8("编号"));
    reopenssame("csv source");
}

// Loaded for an output job (with its page record), a template's text file
// fills only the value lists the job reads: no wizard, no field grid, no
// connected menus. A source of another kind is connected as in the
// designer; so is every source of a template opened into the designer.
TEST_F(Template, ALoadForAnOutputJobReadsTheDataFileWithoutTheWindow) {
    {
        QFile f(tmp.path() + "/data.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("GB18030");
        f.write(enc.encode(QString::fromUtf8("名称,编号\r\n镕钢,A1\r\n𠀀,A2\r\n")));
    }
    const std::string db = tmp.filePath("labels.db").toStdString();
    const auto made = testsupport::runTool({"/usr/bin/python3", "-c",
                                            "import sqlite3, sys\n"
                                            "c = sqlite3.connect(sys.argv[1])\n"
                                            "c.execute('create table labels (code varchar(20), qty integer)')\n"
                                            "c.execute(\"insert into labels values ('SQ-001', 3)\")\n"
                                            "c.commit()\n",
                                            db});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const QString sqlite = " connectstr=\"" + QString::fromStdString(testsupport::sqliteOdbcString(db)).toHtmlEscaped() +
                           "\" sql=\"select * from labels\"";
    const QString noheader = QString(kCsvSource).replace("HDR=Yes", "HDR=No");
    struct Case {
        const char* name;
        QString source;
        bool job;
        std::vector<std::string> names, values;
        int records;
        bool window;  // the field grid and the menus show the source
    } cases[] = {
        {"header", kCsvSource, true, {"名称", "编号"}, {"镕钢", "A1", "𠀀", "A2"}, 2, false},
        {"no header", noheader, true, {"F1", "F2"}, {"名称", "编号", "镕钢", "A1", "𠀀", "A2"}, 3, false},
        {"database", sqlite, true, {"code", "qty"}, {"SQ-001", "3"}, 1, true},
        {"designer", kCsvSource, false, {"名称", "编号"}, {"镕钢", "A1", "𠀀", "A2"}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        auto job = std::make_unique<hpage>();
        SmartForm->openxml(page("", QString(kRoot) + c.source), c.job ? job.get() : nullptr);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        ASSERT_NE(SmartForm->data2list, nullptr);
        ASSERT_NE(SmartForm->colnamelist, nullptr);
        std::vector<std::string> names, values;
        for (int i = 0; i < SmartForm->colnamelist->Count(); ++i) names.push_back(SmartForm->colnamelist->Get(i).toStdString());
        for (int i = 0; i < SmartForm->data2list->Count(); ++i) values.push_back(SmartForm->data2list->Get(i).toStdString());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(SmartForm->recordcnt, c.records);
        EXPECT_EQ(SmartForm->recno, 1);
        EXPECT_EQ(SmartForm->StringGrid1->RowCount > 1, c.window);
        EXPECT_EQ(bool(SmartForm->N1->Enabled), c.window);
        EXPECT_EQ(bool(SmartForm->N10->Enabled), c.window);
    }
}

// A CSV source beside the template is connected before the pages are read:
// every bound code shows record 1; a field the source lacks and an unbound
// drug code are named in the message, and their elements are still made.
TEST_F(Template, BoundCodesShowRecordOneOfTheReconnectedSource) {
    {
        QFile f(tmp.path() + "/data.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("GB18030");
        f.write(enc.encode(QString::fromUtf8("名称,编号,码\r\n镕钢 𠀀,A1+%41,81000000000000000001\r\n第二,A2,82\r\n")));
    }
    const QString source = kCsvSource;
    const QString field = URLEncode(String("编号")).qt(), name = URLEncode(String("名称")).qt();
    const QString barcode =
        "<object type=\"barcode\" foreground=\"0,0,50,20\" colname=\"%1\" thin=\"0.3\" autothin=\"0\" "
        "autoerr=\"false\" rows=\"1\" cols=\"1\" codecolor=\"0_0_0_100\" degree=\"0\" fontname=\"Arial\" "
        "fontsize=\"8\" fontcolor=\"0\" fontstyle=\"x\" hastext=\"true\" caption=\"SAVED\" expstr=\"\" "
        "codetype=\"8\" codealign=\"1\"/>\r\n";
    const QString qr =
        "<object type=\"qrcode\" foreground=\"60,0,20,20\" colname=\"%1\" caption=\"saved\" gradientcolor=\"\" "
        "squarecolor=\"0_0_0_100\" forecolor=\"0_0_0_100\" backcolor=\"0_0_0_0\" randomcolor=\"0_0_0_100\" "
        "crosscolor=\"0_0_0_100\" cols=\"1\" rows=\"1\" qrtype=\"-1\" randomnum=\"1\" SquareColor=\"#000000\" "
        "ForeColor=\"#000000\" BackColor=\"#ffffff\" GradientColor=\"#000000\" expstr=\"\" level=\"1\" "
        "maskno=\"-1\" autoextent=\"true\"/>\r\n";
    const QString dm =
        "<object type=\"matrixcode\" foreground=\"0,30,25,25\" colname=\"%1\" caption=\"saved\" degree=\"0\" "
        "gs1=\"0\" ver=\"0\" forecolor=\"0_0_0_100\" expstr=\"\" ForeColor=\"#000000\"/>\r\n";
    const QString mon =
        "<object type=\"moncode\" foreground=\"0,60,140,20\" colname=\"%1\" expstr=\"\" fontname=\"Arial\" "
        "fontsize=\"8\" offseth=\"0\" thin=\"0.8\" caption=\"%2\"/>\r\n";
    SmartForm->openxml(page(barcode.arg(field) + qr.arg(name) + dm.arg(field) +
                                mon.arg(URLEncode(String("码")).qt(), "81234567890123456789") +
                                qr.arg(URLEncode(String("缺少")).qt()) + mon.arg("", "") + mon.arg("", "8123"),
                            QString(kRoot) + source));
    ASSERT_EQ(SmartForm->recordcnt, 2);
    const QString first = QString::fromUtf8("镕钢 𠀀");
    EXPECT_EQ(onpage<TMyCode>(0).at(0)->FCaption.qt(), "A1+%41") << "the value as it stands, not decoded";
    EXPECT_EQ(find<TQrCode>("QRCODE1")->caption.qt(), first);
    EXPECT_EQ(find<TMatrxCode>("MATRIXCODE1")->caption.qt(), "A1+%41");
    EXPECT_EQ(find<TMonCode>("MonCode1")->caption.qt(), "81000000000000000001");
    // The drug code is drawn with the record's value, as a reader sees it.
    const testsupport::Decoded drawn =
        testsupport::decode(testsupport::grayOf(find<TMonCode>("MonCode1")->Picture()->Bitmap->image()), "Code128");
    EXPECT_TRUE(drawn.ok) << drawn.error;
    // (the drug code's own prefix stands in front of the number)
    EXPECT_TRUE(QString::fromStdString(drawn.text).endsWith("81000000000000000001")) << drawn.text;
    // The field the source lacks: the element is made without a value (a
    // bound QR code keeps no caption of its own); an unbound drug code keeps
    // its caption, and only one without a caption is named.
    ASSERT_NE(find<TQrCode>("QRCODE2"), nullptr);
    EXPECT_EQ(find<TQrCode>("QRCODE2")->caption.qt(), "");
    EXPECT_EQ(find<TMonCode>("MonCode2")->caption.qt(), "");
    EXPECT_EQ(find<TMonCode>("MonCode3")->caption.qt(), "8123");
    ASSERT_EQ(boxes.size(), 1u);
    const QString said = QString::fromStdString(boxes[0]);
    EXPECT_TRUE(said.contains(QString::fromUtf8("缺少")) && said.contains("QRCODE2")) << boxes[0];
    EXPECT_TRUE(said.contains("MonCode2")) << boxes[0];
    EXPECT_FALSE(said.contains("MonCode1") || said.contains("MonCode3") || said.contains("QRCODE1")) << boxes[0];

    // Saved beside its CSV and reopened after the source was removed: the
    // connection comes back from the file and the barcode shows record 1.
    SmartForm->vdpfilename = String(tmp.filePath("saved.vdp"));
    SmartForm->savexml();
    ASSERT_TRUE(SmartForm->lastsaveok);
    SmartForm->N1Click(SmartForm);
    ASSERT_EQ(SmartForm->StringGrid1->RowCount, 1);
    boxes.clear();
    SmartForm->openxml(String(tmp.filePath("saved.vdp")));
    ASSERT_EQ(SmartForm->StringGrid1->RowCount, 4);
    EXPECT_EQ(String(SmartForm->StringGrid1->Cells[0][2]).qt(), QString::fromUtf8("编号"));
    EXPECT_EQ(SmartForm->recordcnt, 2);
    EXPECT_EQ(onpage<TMyCode>(0).at(0)->FCaption.qt(), "A1+%41");
    EXPECT_EQ(find<TQrCode>("QRCODE1")->caption.qt(), first);
    reopenssame("bound codes");

    // Without a source nothing is looked up and nothing is said.
    boxes.clear();
    SmartForm->openxml(page(qr.arg(URLEncode(String("缺少")).qt()) + mon.arg("", "")));
    ASSERT_NE(find<TQrCode>("QRCODE1"), nullptr);
    // A bound QR code reads no stored caption, only the record's value.
    EXPECT_EQ(find<TQrCode>("QRCODE1")->caption.qt(), "");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// A data file that is gone: the message, the file dialog of its kind, and a
// connection made from datasource.ini's template for the chosen file with
// the saved header choice. The reconnect then shows the wizard (closed here).
TEST_F(Template, AMissingDataFileIsReplacedThroughItsOwnDialog) {
    testsupport::ModalExpected modal;  // the data-source wizard is answered by a timer
    struct Row {
        const char* saved;
        const char* conn;
        const char* chosen;
        const char* message;
        const char* filter;
        const char* templatepart;  // of the connection made from the template
        bool textbox;              // shown in FileEdit1, else in FileEdit
    } rows[] = {
        {"gone.xlsx", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=gone.xlsx;Extended Properties=&quot;Excel 12.0;HDR=No&quot;;",
         "new.xlsx", "excel文件不存在！", "Excel files", "Excel 12.0 Xml;HDR=No", false},
        {"gone.xlsx", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=gone.xlsx;Extended Properties=&quot;Excel 12.0;HDR=Yes&quot;;",
         "NEW.XLSX", "excel文件不存在！", "Excel files", "Excel 8.0;HDR=Yes", false},
        {"gone.csv", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\;Extended Properties=&quot;text;HDR=No&quot;;",
         "new.csv", "数据文件不存在！", "csv files", "text;HDR=No", true},
        {"gone.dat", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\;Extended Properties=&quot;text;HDR=Yes&quot;;",
         "new.dat", "数据文件不存在！", "csv files", "text;HDR=Yes", true},
        {"gone.mdb", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=gone.mdb;", "new.mdb", "数据文件不存在！",
         "Access files", "User ID=;Jet OLEDB:Database Password=;", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chosen);
        boxes.clear();
        const QString chosen = tmp.path() + "/" + r.chosen;
        {
            QFile f(chosen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("a,b\r\n1,2\r\n");
        }
        QString filter;
        vcl::SetDialogHook([&](TCommonDialog* d) {
            auto* open = dynamic_cast<TOpenDialog*>(d);
            if (!open) return false;
            filter = open->Filter.qt();
            open->FileName = String(chosen);
            return true;
        });
        QTimer::singleShot(0, [] {
            if (SeldatasrcForm->Visible) SeldatasrcForm->ModalResult = mrCancel;
        });
        SmartForm->openxml(page("", QString(kRoot) + " datafilename=\"" + r.saved + "\" connectstr=\"" + r.conn + "\""));
        vcl::SetDialogHook([](TCommonDialog*) { return false; });
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0], r.message);
        EXPECT_TRUE(filter.startsWith(r.filter)) << filter.toStdString();
        EXPECT_EQ(SmartForm->datafilename.qt(), chosen);
        EXPECT_TRUE(SmartForm->connstr.qt().contains(r.templatepart)) << SmartForm->connstr.toStdString();
        TEdit* shown = r.textbox ? SeldatasrcForm->FileEdit1 : SeldatasrcForm->FileEdit;
        EXPECT_EQ(String(shown->Text).qt(), chosen);
        QFile::remove(chosen);
    }

    // A cancelled dialog keeps the missing name and the saved connection.
    boxes.clear();
    QTimer::singleShot(0, [] {
        if (SeldatasrcForm->Visible) SeldatasrcForm->ModalResult = mrCancel;
    });
    SmartForm->openxml(page("", QString(kRoot) + " datafilename=\"gone.csv\" connectstr=\"Provider=Microsoft.Jet.OLEDB.4.0;"
                                                 "Data Source=.\\;Extended Properties=&quot;text;HDR=Yes&quot;;\""));
    EXPECT_TRUE(SmartForm->datafilename.qt().endsWith("gone.csv"));
    EXPECT_TRUE(SmartForm->connstr.qt().contains("text;HDR=Yes"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("gone.csv"), std::string::npos) << boxes[1];
}

// A design bound to a database saves its connection without the password,
// which the credentials file keeps, and reopens connected: the reader picks
// a database kind and the saved query, takes the password back, and the
// bound barcode shows record 1. PostgreSQL runs where a private server can
// start here; SQLite always.
TEST_F(Template, DatabaseSourcesSaveNoPasswordAndReopenConnected) {
    // Loads make the template's folder current; the server's tools need one
    // that exists and that its account may enter.
    QDir::setCurrent("/");
    testsupport::PostgresServer pg("pg-s3cret");
    const std::string db = tmp.filePath("labels.db").toStdString();
    const auto made = testsupport::runTool({"/usr/bin/python3", "-c",
                                            "import sqlite3, sys\n"
                                            "c = sqlite3.connect(sys.argv[1])\n"
                                            "c.execute('create table labels (code varchar(20), qty integer)')\n"
                                            "c.execute(\"insert into labels values ('SQ-001', 3)\")\n"
                                            "c.execute(\"insert into labels values ('SQ-002', 4)\")\n"
                                            "c.commit()\n",
                                            db});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    struct Row {
        const char* name;
        std::string connection;
        const char* secret;
        const char* first;
    };
    std::vector<Row> rows = {{"SQLite", testsupport::sqliteOdbcString(db) + "PWD=sq-s3cret;", "sq-s3cret", "SQ-001"}};
    if (pg.ok() && pg.psql("create table labels (code varchar(20), qty integer);"
                           "insert into labels values ('PG-001', 3), ('PG-002', 4);"))
        rows.push_back({"PostgreSQL", pg.odbcString("pg-s3cret"), "pg-s3cret", "PG-001"});
    else
        std::cout << "[ NOTE ] no PostgreSQL server here (" << pg.why() << "): SQLite only\n";
    const QString barcode =
        "<object type=\"barcode\" foreground=\"0,0,50,20\" colname=\"code\" thin=\"0.3\" autothin=\"0\" "
        "autoerr=\"false\" rows=\"1\" cols=\"1\" codecolor=\"0_0_0_100\" degree=\"0\" fontname=\"Arial\" "
        "fontsize=\"8\" fontcolor=\"0\" fontstyle=\"x\" hastext=\"true\" caption=\"SAVED\" expstr=\"\" "
        "codetype=\"8\" codealign=\"1\"/>";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SmartForm->openxml(page(barcode));
        SeldatasrcForm->ADOConnection1->ConnectionString = String(r.connection);
        SeldatasrcForm->ListBox1->ItemIndex = 9;
        SeldatasrcForm->ADOQuery1->SQL->Text = "select * from labels order by code";
        Dbmain->MemoSql->Text = "select * from labels order by code";
        Sheetfrm->ListBox2->Items()->Clear();
        dbflag = 1;
        SmartForm->NnewconnectClick(nullptr);
        ASSERT_EQ(SmartForm->recordcnt, 2);

        const QString file = tmp.filePath("db.vdp");
        SmartForm->vdpfilename = String(file);
        SmartForm->savexml();
        ASSERT_TRUE(SmartForm->lastsaveok);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        EXPECT_FALSE(bytes.contains(r.secret));
        EXPECT_TRUE(bytes.contains("sql=\"select * from labels order by code\"")) << bytes.toStdString();

        // The user removes the source; the wizard shows another kind and the
        // database dialog another design's custom SQL.
        SmartForm->N1Click(SmartForm);
        SeldatasrcForm->ListBox1->ItemIndex = 0;
        Dbmain->MemoSql->Text = "select * from other";
        boxes.clear();
        SmartForm->openxml(String(file));
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        // The credentials file holds it: nobody is asked.
        EXPECT_TRUE(asked.empty()) << asked[0];
        EXPECT_TRUE(String(SeldatasrcForm->ADOConnection1->ConnectionString).qt().contains(r.secret));
        ASSERT_EQ(SmartForm->StringGrid1->RowCount, 3);
        EXPECT_EQ(String(SmartForm->StringGrid1->Cells[0][1]).qt(), "code");
        EXPECT_EQ(String(SmartForm->StringGrid1->Cells[0][2]).qt(), "qty");
        EXPECT_EQ(SmartForm->recordcnt, 2);
        ASSERT_EQ(onpage<TMyCode>(0).size(), 1u);
        EXPECT_EQ(onpage<TMyCode>(0)[0]->FCaption.toStdString(), r.first);
        // Saved again as reopened: the query stays, the password stays out.
        SmartForm->vdpfilename = String(tmp.filePath("again.vdp"));
        SmartForm->savexml();
        QFile again(tmp.filePath("again.vdp"));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        const QByteArray second = again.readAll();
        EXPECT_TRUE(second.contains("sql=\"select * from labels order by code\"")) << second.toStdString();
        EXPECT_FALSE(second.contains(r.secret));
    }
}

// A connection with an account whose password the credentials file lacks
// (another machine, the file removed): the reader asks in a masked box and
// connects with the answer; Cancel connects without one. Connections that
// need none are not asked about.
TEST_F(Template, AMissingPasswordIsAskedForInAMaskedBox) {
    QDir::setCurrent("/");
    const std::string db = tmp.filePath("labels.db").toStdString();
    const auto made = testsupport::runTool({"/usr/bin/python3", "-c",
                                            "import sqlite3, sys\n"
                                            "c = sqlite3.connect(sys.argv[1])\n"
                                            "c.execute('create table labels (code varchar(20))')\n"
                                            "c.execute(\"insert into labels values ('SQ-001')\")\n"
                                            "c.commit()\n",
                                            db});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const QString barcode =
        "<object type=\"barcode\" foreground=\"0,0,50,20\" colname=\"code\" thin=\"0.3\" autothin=\"0\" "
        "autoerr=\"false\" rows=\"1\" cols=\"1\" codecolor=\"0_0_0_100\" degree=\"0\" fontname=\"Arial\" "
        "fontsize=\"8\" fontcolor=\"0\" fontstyle=\"x\" hastext=\"true\" caption=\"SAVED\" expstr=\"\" "
        "codetype=\"8\" codealign=\"1\"/>";
    struct Row {
        const char* name;
        std::string connection;              // as connected before the save
        std::optional<const char*> typed;    // the box's answer; none: Cancel
        size_t asks;
        const char* connected;               // in the reopened connection
    } rows[] = {
        {"typed", testsupport::sqliteOdbcString(db) + "UID=labels;PWD=sq-s3cret;", "typed;pw}", 1,
         "PWD={typed;pw}}};"},
        {"cancelled", testsupport::sqliteOdbcString(db) + "UID=labels;PWD=sq-s3cret;", std::nullopt, 1, ""},
        {"no account", testsupport::sqliteOdbcString(db) + "PWD=sq-s3cret;", "never", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SmartForm->openxml(page(barcode));
        SeldatasrcForm->ADOConnection1->ConnectionString = String(r.connection);
        SeldatasrcForm->ListBox1->ItemIndex = 9;
        SeldatasrcForm->ADOQuery1->SQL->Text = "select * from labels";
        Dbmain->MemoSql->Text = "select * from labels";
        Sheetfrm->ListBox2->Items()->Clear();
        dbflag = 1;
        SmartForm->NnewconnectClick(nullptr);
        ASSERT_EQ(SmartForm->recordcnt, 1);
        const QString file = tmp.filePath("db.vdp");
        SmartForm->vdpfilename = String(file);
        SmartForm->savexml();
        ASSERT_TRUE(SmartForm->lastsaveok);
        ASSERT_TRUE(QFile::remove(credentialspath().qt()));

        SmartForm->N1Click(SmartForm);
        asked.clear();
        if (r.typed) answer = String(*r.typed);
        else answer.reset();
        SmartForm->openxml(String(file));
        ASSERT_EQ(asked.size(), r.asks);
        if (r.asks) {
            EXPECT_NE(asked[0].find("labels"), std::string::npos) << asked[0];
            EXPECT_NE(asked[0].find("|masked"), std::string::npos) << asked[0];
        }
        const QString conn = String(SeldatasrcForm->ADOConnection1->ConnectionString).qt();
        EXPECT_FALSE(conn.contains("sq-s3cret")) << conn.toStdString();
        if (*r.connected) EXPECT_TRUE(conn.contains(r.connected)) << conn.toStdString();
        else EXPECT_FALSE(conn.contains("PWD=")) << conn.toStdString();
        // SQLite takes any password: the source opens either way.
        EXPECT_EQ(SmartForm->recordcnt, 1);
        ASSERT_EQ(onpage<TMyCode>(0).size(), 1u);
        EXPECT_EQ(onpage<TMyCode>(0)[0]->FCaption.toStdString(), "SQ-001");
    }
}

// The header hints of the template's lines set the wizard's two
// "首行含列名称" boxes, the last line deciding; the file box is emptied. A file
// that does not parse changes neither.
TEST_F(Template, HeaderHintsOfTheLinesSetTheWizardOnceTheFileParses) {
    auto line = [](const char* value) {
        return "<object type=\"stxt\" foreground=\"0,0,10,10\" " + QString(kText) + " expstr=\"" + value + "\"/>\r\n";
    };
    struct Row {
        QString lines;
        bool text, book;  // the boxes afterwards, both set beforehand to the opposite
        bool bookspoken;  // a line names a workbook; else that box stays
    } rows[] = {
        {line("a#csv") + line("b.xls HDR=No"), true, false, true},
        {line("a#txt HDR=No") + line("b.xlsx"), false, true, true},
        {line("a#dat") + line("a#csv HDR=No"), false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lines.toStdString());
        SeldatasrcForm->CheckBox2->Checked = !r.text;
        SeldatasrcForm->CheckBox1->Checked = !r.book;
        SeldatasrcForm->FileEdit->Text = "old.xls";
        SmartForm->openxml(page(r.lines));
        EXPECT_EQ(bool(SeldatasrcForm->CheckBox2->Checked), r.text);
        EXPECT_EQ(bool(SeldatasrcForm->CheckBox1->Checked), r.bookspoken ? r.book : !r.book);
        EXPECT_EQ(String(SeldatasrcForm->FileEdit->Text), String());
    }
    SeldatasrcForm->CheckBox2->Checked = false;
    SeldatasrcForm->FileEdit->Text = "old.xls";
    EXPECT_ANY_THROW(SmartForm->openxml(write("bad.vdp", "<root " + QString(kRoot) + ">\r\n" + line("a#csv"))));
    EXPECT_FALSE(SeldatasrcForm->CheckBox2->Checked);
    EXPECT_EQ(String(SeldatasrcForm->FileEdit->Text), String("old.xls"));
}

TEST_F(Template, OnlyFileSourcesArePointedAtTheWorkCopy) {
    struct Row {
        const char* datafile;
        const char* conn;
        QString wantsource;
    } rows[] = {
        {"", "Provider=MSDASQL;Data Source=db.example;Initial Catalog=labels;", "Data Source=db.example;"},
        // The work copy takes the form the saved folder had, bare or quoted,
        // so that the next save writes what the template held.
        {"d.csv", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\;Extended Properties=&quot;text&quot;;",
         ";Data Source=" + QString(ProgramDir().qt()) + "templ/;Extended"},
        {"d.csv", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=&quot;dosktemplt/&quot;;Extended Properties=&quot;text&quot;;",
         ";Data Source=\"" + QString(ProgramDir().qt()) + "templ/\";Extended"},
        {"d.csv", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=&quot;old;dir/&quot;;Extended Properties=&quot;text&quot;;",
         ";Data Source=\"" + QString(ProgramDir().qt()) + "templ/\";Extended"},
        {"d.xlsx", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=d.xlsx;Extended Properties=&quot;Excel 12.0;HDR=Yes&quot;;",
         ";Data Source=" + QString(ProgramDir().qt()) + "templ/da.xlsx;Extended"},
        {"d.xlsx", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\'d.xlsx\';Extended Properties=&quot;Excel 12.0;HDR=Yes&quot;;",
         ";Data Source='" + QString(ProgramDir().qt()) + "templ/da.xlsx';Extended"},
    };
    for (const Row& r : rows) {
        for (const char* f : {"d.csv", "d.xlsx"}) {
            QFile file(tmp.path() + "/" + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("a,b\r\n");
        }
        SmartForm->openxml(page("", QString(kRoot) + " datafilename=\"" + r.datafile + "\" connectstr=\"" + r.conn + "\""));
        EXPECT_TRUE(SmartForm->connstr.qt().contains(r.wantsource)) << SmartForm->connstr.toStdString();
    }
}

TEST_F(Template, BadFilesLeaveNoHalfLoadedDesign) {
    const QString good = "<object type=\"stxt\" foreground=\"0,0,10,10\" " + QString(kText) + "/>";
    struct Row {
        QString body;
        bool parses;       // the old design stays when the file does not parse
        const char* says;  // a part of the message
    } rows[] = {
        {"<root " + QString(kRoot) + ">\r\n  <page>\r\n    <object type=\"stxt\"", false, "line"},
        {"<root " + QString(kRoot) + ">\r\n  <page>\r\n    <object type=\"stxt\" t=\"rtf vdp begin\"/>\r\n  </page>\r\n</root>",
         false, "line"},
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><root " + QString(kRoot) + ">&x;</root>", false, "DTD"},
        // The one required attribute missing is named, whatever the order of reading.
        {"<root " + QString(kRoot) + "><page>" + QString(good).replace("degree=\"0\" ", "") + "</page></root>", true,
         "\"degree\""},
        {"<root " + QString(kRoot).replace("width=\"100\"", "width=\"1O0\"") + "><page/></root>", true, "1O0"},
        // A page the view would draw its grid over for minutes.
        {"<root " + QString(kRoot).replace("width=\"100\"", "width=\"12147483648\"") + "><page/></root>", true,
         "12147483648"},
        {"<root " + QString(kRoot).replace("height=\"80\"", "height=\"-5\"") + "><page/></root>", true, "-5"},
        {"<root " + QString(kRoot) + "><page><object type=\"spic\" foreground=\"1,2,3\" path=\"a\" degree=\"0\"/></page></root>",
         true, "1,2,3"},
        {"<root " + QString(kRoot) + "><page><v_rect style=\"LEFT:1;TOP:1;WIDTH:1;HEIGHT:1\" strokecolor=\"#0\"/></page></root>",
         true, "strokeweight"},
    };
    for (const Row& r : rows) {
        SmartForm->openxml(page(good));
        SmartForm->vdpfilename = "/some/where/t.vdp";
        ASSERT_EQ(onpage<TMyTrans>(0).size(), 1u);
        const String bad = write("bad.vdp", r.body);
        try {
            SmartForm->openxml(bad);
            ADD_FAILURE() << "loaded: " << r.body.toStdString();
        } catch (const Exception& e) {
            EXPECT_GT(e.Message.Pos(r.says), 0) << e.what();
        }
        if (r.parses) {
            EXPECT_EQ(onpage<TMyTrans>(0).size(), 0u) << r.body.toStdString();
            EXPECT_TRUE(SmartForm->vdpfilename.IsEmpty()) << "a Save cannot write over the file";
            EXPECT_TRUE(SmartForm->SaveDialog1->FileName.IsEmpty());
        } else {
            EXPECT_EQ(onpage<TMyTrans>(0).size(), 1u) << "untouched: " << r.body.toStdString();
            EXPECT_EQ(SmartForm->vdpfilename, "/some/where/t.vdp");
        }
    }
}

TEST_F(Template, GbDeclarationsReadAlikeAndKeepEveryCharacter) {
    const QString rare = QString::fromUtf8("镕𠀀");
    for (const char* enc : {"GB2312", "GBK", "GB18030"}) {
        const String file = write(
            "enc.vdp",
            "<root " + QString(kRoot) + ">\r\n  <page>\r\n"
            "    <object type=\"qrcode\" foreground=\"0,0,20,20\" colname=\"\" caption=\"" + URLEncode(String(rare)).qt() +
                "\" gradientcolor=\"255_0_0\" squarecolor=\"0_0_0_100\" forecolor=\"0_0_0_100\" backcolor=\"0_0_0_0\" "
                "randomcolor=\"0_0_0_100\" crosscolor=\"0_0_0_100\" cols=\"2\" rows=\"2\" qrtype=\"-1\" randomnum=\"1\" "
                "SquareColor=\"#0\" ForeColor=\"#0\" BackColor=\"#ffffff\" GradientColor=\"#ff\" expstr=\"\" level=\"0\" "
                "maskno=\"3\" autoextent=\"false\" version=\"4\"/>\r\n"
            "    <object type=\"vpic\" foreground=\"0,0,20,20\" filename=\"" + rare + "\"/>\r\n"
            "    <object type=\"stxt\" foreground=\"0,0,10,10\" " + kText + "/>\r\n"
            "  </page>\r\n</root>",
            {rare + " [注意] [\\x]"}, enc);
        SmartForm->openxml(file);
        EXPECT_EQ(find<TQrCode>("QRCODE1")->caption.qt(), rare) << enc;
        EXPECT_EQ(find<TMyImage>("VPICTURE1")->filename.qt(), rare) << enc;
        const QString text = find<TMyTrans>("sedit1")->Text().qt();
        EXPECT_TRUE(text.contains(rare)) << enc << " " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("[注意]"))) << "block lines load unchanged";
        EXPECT_EQ(SmartForm->pmaskno, 3);
        EXPECT_EQ(SmartForm->pversion, 4);
        reopenssame(enc);
    }
}

TEST_F(Template, ATextWithoutItsFillColourTakesTheColourOfItsText) {
    // The rich-text block colours its text (200, 10, 5) in 18 points of Courier.
    const QString block =
        "rtf vdp begin\r\n{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier New;}}"
        "{\\colortbl;\\red200\\green10\\blue5;}\\f0\\cf1\\fs36 Text\\par\r\n}\r\nrtf vdp end\r\n";
    struct Row {
        const char* attributes;
        int type;
        const char* fcolor;
    } rows[] = {
        {"", 1, "200_10_5"},
        // What the designer writes for a text it made: the colour stays unset.
        {" fcolor=\"\"", 1, ""},
        {" fcolor=\"0_0_255\"", 1, "0_0_255"},
        {" fcolor=\"0_100_0_0\"", 2, "0_100_0_0"},
    };
    for (const Row& r : rows) {
        const String file = write("c.vdp", "<root " + QString(kRoot) + ">\r\n  <page>\r\n    <object type=\"stxt\" "
                                  "foreground=\"0,0,10,10\" " + kText + r.attributes + "/>\r\n  </page>\r\n</root>\r\n" + block);
        SmartForm->picid = 0;
        SmartForm->openxml(file);
        auto* t = find<TMyTrans>("sedit1");
        ASSERT_NE(t, nullptr) << r.attributes;
        EXPECT_EQ(t->FColorType, r.type) << r.attributes;
        EXPECT_EQ(t->FColor.qt().toStdString(), r.fcolor) << r.attributes;
        EXPECT_TRUE(t->colname.IsEmpty()) << "a plain text binds to no field";
        if (r.type == 1 && std::string(r.fcolor) == "200_10_5") {
            EXPECT_EQ(t->fontname.qt().toStdString(), "Courier New");
            EXPECT_EQ(t->fontsize.qt().toStdString(), "18");
        }
        reopenssame(r.attributes);
    }
}

TEST_F(Template, FoldersWithAmpersandsAndBlanksAreFound) {
    const QString dir = tmp.path() + "/A&B Co";
    QDir().mkpath(dir + "/pics");
    QFile::copy(QString(TAVIK_SOURCE_DIR) + "/resources/sample/logo.png", dir + "/pics/logo.png");
    {
        QFile f(dir + "/data.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b\r\n1,2\r\n");
    }
    const String file = write("t.vdp",
                              "<root " + QString(kRoot) + " datafilename=\"data.csv\" connectstr=\"Data Source=x;\">\r\n"
                              "  <page>\r\n    <object type=\"spic\" foreground=\"0,0,20,20\" path=\"pics/logo.png\" degree=\"90\"/>\r\n"
                              "  </page>\r\n</root>",
                              {}, "GB2312", dir);
    SmartForm->openxml(file);
    auto* image = find<TMyImage>("SIMAGE1");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pathname.qt(), dir + "/pics/logo.png");
    EXPECT_GT(image->Picture()->Width(), 0);
    EXPECT_TRUE(FileExists(ProgramDir() + "templ/da.csv"));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    reopenssame("folder");
}

TEST_F(Template, EveryPageHasItsOwnCanvas) {
    QString body = "<root " + QString(kRoot) + ">\r\n";
    for (int i = 0; i < 150; ++i)
        body += QString("  <page><object type=\"spic\" foreground=\"1,1,1,1\" picid=\"%1\" path=\"\" degree=\"0\"/></page>\r\n").arg(i + 1);
    SmartForm->openxml(write("many.vdp", body + "</root>"));
    ASSERT_EQ(SmartForm->PageControl1->PageCount(), 150);
    for (int i : {0, 10, 100, 149}) {
        auto images = onpage<TMyImage>(i);
        ASSERT_EQ(images.size(), 1u) << i;
        EXPECT_EQ(images[0]->id, i + 1) << i;
    }
    // Loading a smaller template after it leaves exactly its own pages.
    SmartForm->openxml(page(""));
    EXPECT_EQ(SmartForm->PageControl1->PageCount(), 1);
}

TEST_F(Template, HostileValuesAreBoundedOrRefused) {
    QString colours;
    for (int i = 0; i < 1000; ++i) colours += (i ? ":" : "") + QString("%1_0_0").arg(i % 256);
    struct Row {
        QString elements;
        bool loads;
    } rows[] = {
        {"<object type=\"vpic\" foreground=\"0,0,1e300,1e300\" filename=\"f\"/>", true},
        {"<object type=\"randline\" foreground=\"0,0,-1e300,5\" count=\"2000\" rows=\"0\" cols=\"0\"/>", true},
        {"<object type=\"qrcode\" foreground=\"0,0,20,20\" colname=\"\" caption=\"a\" gradientcolor=\"x\" "
         "squarecolor=\"x\" forecolor=\"x\" backcolor=\"x\" randomcolor=\"" + colours + "\" crosscolor=\"" + colours +
             "\" cols=\"2\" rows=\"2\" qrtype=\"-1\" randomnum=\"1\" SquareColor=\"#0\" ForeColor=\"#0\" "
             "BackColor=\"#0\" GradientColor=\"#0\" expstr=\"\" level=\"0\" maskno=\"0\" autoextent=\"x\" "
             "curve=\"" + QString(colours).replace('_', ',').replace(':', ',') + "\"/>",
         true},

        {"<object type=\"stxt\" foreground=\"0,0,1,1\" degree=\"99999999999\" " + QString(kText).mid(11) + "/>", false},
        {"<object type=\"randline\" foreground=\"0,0,nan,5\"/>", false},
        {"<object type=\"randgrid\" foreground=\"0,0,9,9\" colname=\"\" filename=\"gone.png\" pathname=\"\" randomcolor=\"" +
             colours + "\"/>",
         true},
    };
    for (const Row& r : rows) {
        boxes.clear();
        if (r.loads)
            EXPECT_NO_THROW(SmartForm->openxml(page(r.elements))) << r.elements.left(80).toStdString();
        else
            EXPECT_THROW(SmartForm->openxml(page(r.elements)), Exception) << r.elements.left(80).toStdString();
    }
    auto grids = onpage<TRandGrid>(0);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0]->randomcolorarr[9], TColor(9)) << "the grid takes the ten colours it holds";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("gone.png"), std::string::npos);

    // A FIFO named like a template is refused before anything waits on it.
    const QString fifo = tmp.path() + "/pipe.vdp";
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_THROW(SmartForm->openxml(String(fifo)), Exception);
}


// A second designer on a program folder whose lock another one holds copies
// its data into a working folder of its own: the first one's copy in templ/
// is neither deleted nor replaced, and the source still connects.
TEST_F(Template, ASecondDesignerKeepsItsDataCopiesApart) {
    {
        QFile f(tmp.path() + "/data.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b\r\n1,2\r\n3,4\r\n");
    }
    const String ours = ProgramDir();
    {
        testsupport::ProgramFolder shared;
        win::FileLock first(String(shared.path("tavik.lock")));
        ASSERT_TRUE(first.Held());
        ASSERT_TRUE(shared.writeBytes("templ/da.csv", "the first designer's data"));
        prepareworkfolders();  // this designer's start
        const String own = templname();
        EXPECT_NE(own, "templ");
        SmartForm->openxml(page("", QString(kRoot) +
                                        kCsvSource));
        EXPECT_EQ(SmartForm->recordcnt, 2);
        QFile theirs(shared.path("templ/da.csv"));
        ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
        EXPECT_EQ(theirs.readAll(), "the first designer's data");
        EXPECT_TRUE(QFile::exists(shared.path(own.qt() + "/da.csv")));
        // The saved template names the working copy the way templ/ is named.
        SmartForm->vdpfilename = String(tmp.filePath("second.vdp"));
        SmartForm->savexml();
        ASSERT_TRUE(SmartForm->lastsaveok);
        QFile saved(tmp.filePath("second.vdp"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_FALSE(saved.readAll().contains(own.toStdString().c_str()));
    }
    SetProgramDir(ours);
    EXPECT_EQ(templname(), "templ");
}


// A data file with a line too long for the reader is refused while the
// reopen copies it: no gigabyte copy is left in the working folder.
TEST_F(Template, AHugeDataLineIsRefusedWhileItIsCopied) {
    {
        QFile f(tmp.path() + "/data.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b\r\n1,");
        ASSERT_TRUE(f.resize(qint64(1) << 30));  // a sparse gigabyte on one line
    }
    boxes.clear();
    testsupport::ModalExpected modal;
    QTimer::singleShot(0, [] {
        if (SeldatasrcForm && SeldatasrcForm->Visible) SeldatasrcForm->ModalResult = mrCancel;
    });
    SmartForm->openxml(page("", QString(kRoot) +
                                    kCsvSource));
    const QFileInfo copy(QString(ProgramDir().qt()) + templname().qt() + "/da.csv");
    EXPECT_TRUE(!copy.exists() || copy.size() < (qint64(64) << 20)) << copy.size();
    bool named = false;
    for (const std::string& b : boxes) named = named || b.find("data.csv") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_LT(SmartForm->recordcnt, 1);
}

// Files too large, too many lines or elements, and patterns asking for
// more than the settings allow are refused before the open design is
// touched, each with a message that says what is too much.
TEST_F(Template, OversizedFilesAndCountsAreRefusedBeforeTheDesignIsTouched) {
    const QString good = "<object type=\"stxt\" foreground=\"0,0,10,10\" " + QString(kText) + "/>";
    auto raw = [&](const QString& name, const QByteArray& bytes) {
        QFile f(tmp.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return String(tmp.filePath(name));
    };
    auto pagewith = [&](const QString& elements) {
        return write("bad.vdp", "<root " + QString(kRoot) + ">\r\n  <page>\r\n" + elements + "\r\n  </page>\r\n</root>");
    };
    QString crowd;
    for (int i = 0; i < 20001; ++i) crowd += "<v_x/>";
    const QString randline = "<object type=\"randline\" foreground=\"0,0,9,9\" ";
    struct Row {
        std::function<String()> file;
        std::vector<std::string> says;  // parts of the message
    } rows[] = {
        // Larger than the XML part may be: refused on its size, unread (sparse).
        {[&] {
             QFile f(tmp.filePath("huge.vdp"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             EXPECT_TRUE(f.resize(240LL * 1024 * 1024));
             return String(f.fileName());
         },
         {"huge.vdp", "太大"}},
        {[&] { return raw("lines.vdp", "<root " + QByteArray(kRoot) + ">" + QByteArray(2'000'001, '\n') + "</root>"); },
         {"lines.vdp", "行数"}},
        {[&] {
             return write("rich.vdp", "<root " + QString(kRoot) + "><page>" + good + "</page></root>",
                          {QString(17 * 1024 * 1024, 'a')});
         },
         {"多格式文本块"}},
        {[&] { return pagewith(crowd); }, {"第 1 页", "20001", "pageelements"}},
        {[&] { return pagewith(randline + "count=\"1000000000\" rows=\"4\" cols=\"4\"/>"); },
         {"randline", "\"count\"", "1000000000", "randcount"}},
        {[&] { return pagewith(randline + "count=\"10\" rows=\"1000000\" cols=\"1000000\"/>"); },
         {"randline", "\"rows\"", "randgrid"}},
        {[&] { return pagewith(randline + "count=\"10\" rows=\"4\" cols=\"1000001\"/>"); }, {"\"cols\"", "1000001"}},
        {[&] { return pagewith("<object type=\"randqr\" foreground=\"0,0,9,9\" rows=\"5000\" cols=\"2\"/>"); },
         {"randqr", "\"rows\"", "5000"}},
    };
    for (const Row& r : rows) {
        SmartForm->openxml(page(good));
        SmartForm->vdpfilename = "/some/where/t.vdp";
        const String bad = r.file();
        SCOPED_TRACE(bad.toStdString());
        try {
            SmartForm->openxml(bad);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            for (const std::string& part : r.says)
                EXPECT_GT(e.Message.Pos(String(QString::fromStdString(part))), 0) << e.what();
        }
        EXPECT_EQ(onpage<TMyTrans>(0).size(), 1u) << "the open design stays";
        EXPECT_EQ(SmartForm->vdpfilename, "/some/where/t.vdp");
    }
    // The shipped limits leave room: a random line at them opens.
    EXPECT_NO_THROW(SmartForm->openxml(pagewith(randline + "count=\"1000000\" rows=\"1000\" cols=\"1000\"/>")));
    EXPECT_EQ(onpage<TRandLine>(0).size(), 1u);
}

// The pixels of a control's preview as RGB.
QImage previewof(TMyImage* image) {
    TBitmap* b = image->Picture()->Bitmap;
    if (!b || b->Width == 0 || b->Height == 0) return QImage();
    return b->ToImage().convertToFormat(QImage::Format_RGB888);
}

// The preview of a picture turned by `degree`, as the designer shows it: the
// pixel at column x and row y of the upright picture (W by H) goes to
// (y, W-1-x) for 90, (W-1-x, H-1-y) for 180 and (H-1-y, x) for 270.
QImage turned(const QImage& upright, int degree) {
    const int W = upright.width(), H = upright.height();
    const bool quarter = degree == 90 || degree == 270;
    QImage out(quarter ? H : W, quarter ? W : H, QImage::Format_RGB888);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb c = upright.pixel(x, y);
            if (degree == 0) out.setPixel(x, y, c);
            else if (degree == 90) out.setPixel(y, W - 1 - x, c);
            else if (degree == 180) out.setPixel(W - 1 - x, H - 1 - y, c);
            else out.setPixel(H - 1 - y, x, c);
        }
    return out;
}

// The largest difference of one colour channel between two images of one
// size; 256 when the sizes differ.
int largestdifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// A static picture that names a PDF shows the PDF's first page, as MuPDF's
// own mutool draws it at 100 dots per inch, turned by its degree; once saved
// and reopened it shows the same. A PDF that does not render leaves a blank
// preview, not the page of the PDF read before it.
TEST_F(Template, APdfPictureShowsItsFirstPageOnceReopened) {
    // Page 1: red left half, blue right half, a green square near its top
    // left corner (so that every turn looks different); page 2 all green.
    const QString ps = tmp.filePath("two.ps"), pdf = tmp.filePath("pics/two.pdf");
    QDir().mkpath(tmp.filePath("pics"));
    {
        QFile f(ps);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%!PS\n<< /PageSize [72 36] >> setpagedevice\n"
                "1 0 0 setrgbcolor 0 0 36 36 rectfill 0 0 1 setrgbcolor 36 0 36 36 rectfill\n"
                "0 1 0 setrgbcolor 6 22 10 10 rectfill showpage\n"
                "0 1 0 setrgbcolor 0 0 72 36 rectfill showpage\n");
    }
    std::string report;
    ASSERT_TRUE(testsupport::psToPdf(ps.toStdString(), pdf.toStdString(), &report)) << report;
    const QString png = tmp.filePath("mutool.png");
    const auto drawn = testsupport::runTool(
        {"mutool", "draw", "-q", "-c", "rgb", "-r", "100", "-o", png.toStdString(), pdf.toStdString(), "1"});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
    const QImage page1 = QImage(png).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(page1.size(), QSize(100, 50));
    // The box is the page's size at 100 dots per inch, so the preview is the
    // page's pixels, unscaled.
    const QString box = QString("5,5,%1,%2").arg(100 * SmartForm->screenX, 0, 'f', 6).arg(50 * SmartForm->screenY, 0, 'f', 6);
    {
        QFile bad(tmp.filePath("pics/bad.pdf"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("%PDF-1.4 not really\n");
    }
    QString nodes;
    const int degrees[] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i)
        nodes += QString("<object type=\"spic\" foreground=\"%1\" picid=\"%2\" path=\"pics/two.pdf\" degree=\"%3\"/>\r\n")
                     .arg(box).arg(i + 1).arg(degrees[i]);
    nodes += "<object type=\"spic\" foreground=\"" + box + "\" picid=\"9\" path=\"pics/bad.pdf\" degree=\"0\"/>";
    const String opened = page(nodes);
    const String saved = String(tmp.filePath("saved.vdp"));
    for (const char* pass : {"opened", "saved and reopened"}) {
        SCOPED_TRACE(pass);
        boxes.clear();
        SmartForm->openxml(pass[0] == 'o' ? opened : saved);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(degrees[i]);
            auto* image = find<TMyImage>(QString("SIMAGE%1").arg(i + 1));
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->Width, 100);
            ASSERT_EQ(image->Height, 50);
            EXPECT_EQ(image->pathname.qt(), pdf);
            EXPECT_LE(largestdifference(previewof(image), turned(page1, degrees[i])), 4);
        }
        auto* bad = find<TMyImage>("SIMAGE9");
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->pathname.qt(), tmp.filePath("pics/bad.pdf"));
        const QImage blank = previewof(bad);
        if (!blank.isNull()) {
            QImage white(blank.size(), QImage::Format_RGB888);
            white.fill(Qt::white);
            EXPECT_EQ(largestdifference(blank, white), 0);
        }
        SmartForm->vdpfilename = saved;
        SmartForm->savexml();
        ASSERT_TRUE(SmartForm->lastsaveok);
    }
}

// A picture path that names no regular file (a FIFO, a device, a link to a
// device) is never read: the load ends at once, the element keeps its path
// and the end of the load says the picture is missing.
TEST_F(Template, APictureThatIsNoRegularFileIsRefusedAtOnce) {
    const QString pipe = tmp.filePath("pipe.png"), pipepdf = tmp.filePath("pipe.pdf"), link = tmp.filePath("noise.png");
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(mkfifo(pipepdf.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/urandom", link));
    for (const QString& path : {pipe, pipepdf, QString("/dev/zero"), link}) {
        SCOPED_TRACE(path.toStdString());
        boxes.clear();
        {
            testsupport::Deadline bound("opening a template whose picture is " + path.toStdString());
            SmartForm->openxml(page("<object type=\"spic\" foreground=\"0,0,20,20\" picid=\"1\" path=\"" + path +
                                    "\" degree=\"0\"/>"));
        }
        auto* image = find<TMyImage>("SIMAGE1");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pathname.qt(), path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(("图片文件不存在：" + path).toStdString()), std::string::npos) << boxes[0];
    }
}

// A random line's whole-page switch is read whether or not its node carries
// the pattern ("count"), and it survives a save and a reopen.
TEST_F(Template, ARandomLineKeepsItsSwitchWithOrWithoutAPattern) {
    struct Row {
        const char* attributes;
        int checked, rows, type;
    } rows[] = {
        {"", 0, 4, 2},
        {"checked=\"1\"", 1, 4, 2},
        {"checked=\"1\" rows=\"10\" rtype=\"3\"", 1, 4, 2},  // without "count" the pattern is the settings'
        {"count=\"7\" rows=\"3\" cols=\"5\" rtype=\"3\" thick=\"0.3\" color=\"0_0_0_100\" colornum=\"1\" len=\"2\"", 0, 3,
         3},
        {"count=\"7\" rows=\"3\" cols=\"5\" rtype=\"1\" thick=\"0.3\" color=\"0_0_0_100\" colornum=\"1\" len=\"2\" "
         "checked=\"1\"",
         1, 3, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.attributes);
        SmartForm->openxml(page(QString("<object type=\"randline\" foreground=\"1,2,30,20\" picid=\"1\" ") +
                                r.attributes + "/>"));
        for (int pass = 0; pass < 2; ++pass) {
            auto lines = onpage<TRandLine>(0);
            ASSERT_EQ(lines.size(), 1u) << pass;
            EXPECT_EQ(lines[0]->checked, r.checked) << pass;
            EXPECT_EQ(lines[0]->rows, r.rows) << pass;
            EXPECT_EQ(lines[0]->type, r.type) << pass;
            if (pass == 0) reopenssame(r.attributes);
        }
    }
}

// Element counts are checked as the file is read, before its tree or any
// element is made: a page of 100,000 texts and five pages of 19,990 (each
// page under its own limit, the whole over the template's) are refused with
// the limit they pass, in a child whose address space is only 400 MB above
// what it uses, and the open design stays. Pages that add up to the limit
// open.
TEST_F(Template, ElementCountsAreRefusedBeforeTheirMemoryIsTaken) {
    const QString text = "<object type=\"stxt\" foreground=\"0,0,10,10\" " + QString(kText) + "/>\r\n";
    auto pages = [&](const char* name, int count, int each) {
        QString body = "<root " + QString(kRoot) + ">\r\n";
        for (int p = 0; p < count; ++p) {
            body += "  <page>\r\n";
            for (int i = 0; i < each; ++i) body += text;
            body += "  </page>\r\n";
        }
        return write(name, body + "</root>");
    };
    struct Row {
        String file;
        std::vector<std::string> says;
    } rows[] = {{pages("one.vdp", 1, 100000), {"第 1 页", "pageelements", "20000"}},
                {pages("five.vdp", 5, 19990), {"各页共有", "templateelements", "10000"}}};
    SmartForm->openxml(page(text));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file.toStdString());
        auto child = [&] {
            limitaddressspace(400);
            try {
                SmartForm->openxml(r.file);
            } catch (const Exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::fflush(stderr);
                bool all = onpage<TMyTrans>(0).size() == 1;
                for (const std::string& part : r.says) all = all && e.Message.Pos(String(QString::fromStdString(part))) > 0;
                _exit(all ? 3 : 4);
            }
            _exit(5);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(3), "模板无法打开");
    }
    // At the limit a template opens; one more element is refused.
    const int shipped = SmartForm->templateelements;
    SmartForm->templateelements = 10;
    EXPECT_NO_THROW(SmartForm->openxml(pages("even.vdp", 2, 5)));
    EXPECT_EQ(onpage<TMyTrans>(0).size() + onpage<TMyTrans>(1).size(), 10u);
    EXPECT_ANY_THROW(SmartForm->openxml(pages("odd.vdp", 2, 6)));
    SmartForm->templateelements = shipped;
}

// Memory that runs out while a template is read is a refusal with a message,
// not an exception that ends the program: in a child whose address space
// is too small for the file, opening it throws the reader's error.
TEST_F(Template, RunningOutOfMemoryWhileReadingIsARefusal) {
    QString body = "<root " + QString(kRoot) + " filler=\"" + QString(60 * 1024 * 1024, 'x') + "\"><page/></root>";
    const String big = write("big.vdp", body);
    body.clear();
    // The child lives in an address space only 100 MB above what it uses.
    auto child = [&] {
        limitaddressspace(100);
        try {
            SmartForm->openxml(big);
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            std::fflush(stderr);
            _exit(e.Message.Pos("内存不足") > 0 ? 3 : 4);
        }
        _exit(5);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(3), "内存不足");
}

}  // namespace
