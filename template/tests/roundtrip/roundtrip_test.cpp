// Saved templates reopen as the same design: saving the reopened design
// gives the same bytes, for the bundled sample and for a design built here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <sstream>

#include "app/smartform.h"
#include "app/startup.h"
#include "model/trans_edit.h"
#include "ado.h"
#include "data/data_forms.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "model/myimage.h"
#include "model/outside_code.h"
#include "model/random_pattern.h"
#include "template/tests/roundtrip/design_props.h"
#include "template/write_datasource.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "vcl/vcl_gui.h"

namespace {

using namespace designcompare;

std::vector<std::string> messages;

// What the message boxes said beyond the save's own notice: a missing file,
// a failed connect.
std::vector<std::string> complaints() {
    std::vector<std::string> said;
    for (const std::string& m : messages)
        if (m != "模板已保存") said.push_back(m);
    return said;
}

struct Environment : ::testing::Environment {
    std::unique_ptr<testsupport::ProgramFolder> folder;
    std::vector<TForm*> before;
    void SetUp() override {
        testsupport::ensureQtApplication("template_tests");
        vcl::EnsureGlobals();
        folder = std::make_unique<testsupport::ProgramFolder>();
        vcl::SetMessageBoxHook([](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([](TCommonDialog*) { return false; });
        before = vcl::AllForms();
        Application->SetMainForm(nullptr);
        createforms(Application);
        made = true;
    }
    bool made = false;
    void TearDown() override {
        std::vector<TForm*> all = vcl::AllForms();
        for (auto it = all.rbegin(); made && it != all.rend(); ++it)
            if (std::find(before.begin(), before.end(), *it) == before.end() && (*it)->ClassName() != "TBardataBind")
                delete *it;
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        folder.reset();
    }
};
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Environment);

// Saves the open design, opens what was saved and saves it again, twice:
// first is the bytes of the design as it was, second and third those of the
// reopened design saved once and twice.
void roundtrip(const QString& dir, QByteArray& first, QByteArray& second, QByteArray& third) {
    QByteArray* out[] = {&first, &second, &third};
    const char* names[] = {"a.vdp", "b.vdp", "c.vdp"};
    for (int i = 0; i < 3; ++i) {
        if (i) SmartForm->openxml(String(dir + names[i - 1]));
        SmartForm->vdpfilename = String(dir + names[i]);
        SmartForm->savexml();
        *out[i] = readfile(dir + names[i]);
    }
}

// The files a test opens, copied into "tpl/" of its own temporary folder with
// the sample's data file and logo beside them; the tests save into "out/" of
// the same folder. The paths they write ("../tpl/sample.csv") are then the
// same wherever the clone and the temporary folder lie.
struct Layout {
    QTemporaryDir dir;
    QString tpl = dir.filePath("tpl/"), out = dir.filePath("out/");
    Layout() {
        EXPECT_TRUE(dir.isValid());
        QDir().mkpath(tpl);
        QDir().mkpath(out);
        for (const char* f : {"sample.csv", "logo.png"}) copy(sampledir() + f);
    }
    static QString sampledir() { return QString(TAVIK_SOURCE_DIR) + "/resources/sample/"; }
    // The file copied into tpl/: its copy's path.
    QString copy(const QString& from) const {
        const QString to = tpl + QFileInfo(from).fileName();
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
        return to;
    }
};

// A fixture opened, saved, reopened and saved again: the same properties and
// the same bytes. Answers the first save.
QByteArray samedesignandbytes(const QString& fixture) {
    Layout layout;
    const QString opening = layout.copy(fixture);
    messages.clear();
    SmartForm->openxml(String(opening));
    const Props opened = designprops(SmartForm);
    SmartForm->vdpfilename = String(layout.out + "a.vdp");
    SmartForm->savexml();
    SmartForm->openxml(String(layout.out + "a.vdp"));
    const Props reopened = designprops(SmartForm);
    EXPECT_EQ(propdiff(opened, reopened), "");
    SmartForm->vdpfilename = String(layout.out + "b.vdp");
    SmartForm->savexml();
    const QByteArray a = readfile(layout.out + "a.vdp"), b = readfile(layout.out + "b.vdp");
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b) << firstdiff(a, b);
    EXPECT_EQ(complaints(), std::vector<std::string>{});
    return a;
}

// The attributes of each element line of a template (the root, pages,
// shapes and objects), the element known by its tag, kind, box and place
// among the alike.
using Attributes = std::map<std::string, std::map<std::string, std::string>>;
Attributes attributes(const QByteArray& file) {
    Attributes out;
    static const QRegularExpression tag("^\\s*<(root|page|object|v_\\w+) (.*?)/?>\\s*$");
    static const QRegularExpression pair("(\\w+)=\"([^\"]*)\"");
    for (const QByteArray& line : file.left(file.indexOf("</root>")).split('\n')) {
        const QRegularExpressionMatch m = tag.match(QString::fromLatin1(line));
        if (!m.hasMatch()) continue;
        std::map<std::string, std::string> a;
        for (auto it = pair.globalMatch(m.captured(2)); it.hasNext();) {
            const QRegularExpressionMatch p = it.next();
            a[p.captured(1).toStdString()] = p.captured(2).toStdString();
        }
        std::string key = m.captured(1).toStdString() + " " + a["type"] + " " + a["foreground"] + a["style"];
        for (int k = 2; out.count(key); ++k) key += "/" + std::to_string(k);
        out[key] = a;
    }
    return out;
}

TEST(RoundTrip, HeldOutTemplatesKeepEveryAttributeTheyHold) {
    // Every kind of the sample, with the code dialog's random and cross
    // colour lists, a random QR's RGB caption, a bar height the writer would
    // not compute and a connection whose password is kept outside.
    const QByteArray held = readfile(QString(TAVIK_SOURCE_DIR) + "/fuzz/corpus/template_load/everykind.vdp");
    ASSERT_FALSE(held.isEmpty());
    const String stored =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\;Extended Properties=\"text;HDR=Yes;FMT=Delimited\";User ID=admin;";
    struct Variant {
        const char* what;
        const char* from;
        const char* to;
    } variants[] = {
        {"as held", "", ""},
        {"RGB random colours", "randomcolor=\"0_0_0_100:100_0_0_0:0_100_0_0:0_0_100_0:0_0_0_50\" randomnum=\"5\"",
         "randomcolor=\"255_0_0:0_0_255:0_128_0\" randomnum=\"3\""},
        {"CMYK caption", "fcolor=\"255_0_0\" hollow=\"false\" stroke=\"false\" vertical=\"false\" pathwidth=\"0\"",
         "fcolor=\"0_100_100_0\" hollow=\"false\" stroke=\"false\" vertical=\"false\" pathwidth=\"0\" "
         "color=\"0_100_100_0\""},
        {"one cross colour row", "crosscolnum=\"3\" crossrownum=\"2\"", "crosscolnum=\"6\" crossrownum=\"1\""},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        QTemporaryDir dir;
        QByteArray file = held;
        if (*v.from) {
            ASSERT_TRUE(file.contains(v.from));
            file.replace(v.from, v.to);
        }
        {
            QFile f(dir.filePath("held.vdp"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        tplwrite::storesecret(stored, "PWD=s3cr3t");
        const QByteArray first = samedesignandbytes(dir.filePath("held.vdp"));
        // Attribute by attribute, the first save holds what the file held;
        // not compared: the references to files, which the save puts
        // relative to the folder it writes to.
        const std::set<std::string> moved = {"path", "filename", "pathname", "file", "mergefilename", "datafilename",
                                             "connectstr"};
        const Attributes before = attributes(file), after = attributes(first);
        for (const auto& [element, attrs] : before) {
            auto saved = after.find(element);
            if (saved == after.end()) {
                ADD_FAILURE() << element << " not saved";
                continue;
            }
            for (const auto& [name, value] : attrs) {
                if (moved.count(name)) continue;
                EXPECT_EQ(saved->second.count(name) ? saved->second.at(name) : "(none)", value)
                    << element << " " << name;
            }
        }
        // The account stays in the connection, the password out of the
        // template and in the credentials file.
        EXPECT_TRUE(first.contains(";User ID=admin;\" sql=")) << first.left(first.indexOf("\n")).constData();
        EXPECT_FALSE(first.contains("s3cr3t"));
        EXPECT_EQ(tplwrite::connectionsecret(stored).toStdString(), "PWD=s3cr3t");
    }
}

TEST(RoundTrip, EveryFixtureReopensPropertyByProperty) {
    const QString corpus = QString(TAVIK_SOURCE_DIR) + "/fuzz/corpus/template_load/";
    for (const QString& f : {Layout::sampledir() + "sample.vdp", corpus + "sample.vdp", corpus + "settings.vdp",
                             corpus + "shapes.vdp", corpus + "everykind.vdp"}) {
        SCOPED_TRACE(f.toStdString());
        samedesignandbytes(f);
    }
}

// A template saved in one folder with its data in another reached by "..",
// then moved to a third folder, and the first folder renamed: the data
// source still reconnects, and the file names the data by the shortest way.
TEST(RoundTrip, AMovedTemplateFindsItsDataAfterAFolderOnTheWayIsRenamed) {
    Layout layout;
    const QString base = layout.dir.path() + "/";
    QDir().mkpath(base + "A");
    QDir().mkpath(base + "C");
    const QString data = QDir::cleanPath(layout.tpl + "sample.csv");
    messages.clear();
    SmartForm->openxml(String(layout.copy(Layout::sampledir() + "sample.vdp")));
    ASSERT_EQ(SmartForm->recordcnt, 2);
    SmartForm->vdpfilename = String(base + "A/t.vdp");
    SmartForm->savexml();
    EXPECT_TRUE(readfile(base + "A/t.vdp").contains("datafilename=\"../tpl/sample.csv\""));

    SmartForm->openxml(String(base + "A/t.vdp"));
    EXPECT_EQ(SmartForm->datafilename, String(data));
    SmartForm->vdpfilename = String(base + "C/t.vdp");
    SmartForm->savexml();
    ASSERT_TRUE(QDir().rename(base + "A", base + "A-renamed"));

    SmartForm->recordcnt = 0;
    SmartForm->openxml(String(base + "C/t.vdp"));
    EXPECT_EQ(complaints(), std::vector<std::string>{});
    EXPECT_EQ(SmartForm->datafilename, String(data));
    EXPECT_EQ(SmartForm->recordcnt, 2);
    ASSERT_EQ(SmartForm->m_pDataTable->Count(), 6);
    EXPECT_EQ(SmartForm->m_pDataTable->Get(1), String("A001"));
    // Saved twice from there: the same bytes, the data by its own way.
    SmartForm->vdpfilename = String(base + "C/u.vdp");
    SmartForm->savexml();
    SmartForm->openxml(String(base + "C/u.vdp"));
    SmartForm->vdpfilename = String(base + "C/v.vdp");
    SmartForm->savexml();
    const QByteArray u = readfile(base + "C/u.vdp"), v = readfile(base + "C/v.vdp");
    EXPECT_TRUE(u.contains("datafilename=\"../tpl/sample.csv\"")) << u.left(600).toStdString();
    EXPECT_EQ(u, v) << firstdiff(u, v);
}

TEST(RoundTrip, TheSampleSavedAgainGivesTheSameBytes) {
    Layout layout;
    messages.clear();
    SmartForm->openxml(String(layout.copy(Layout::sampledir() + "sample.vdp")));
    QByteArray first, second, third;
    roundtrip(layout.out, first, second, third);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(second, third) << firstdiff(second, third);
    EXPECT_GT(first.count("<object "), 0);
}

TEST(RoundTrip, ADesignBuiltInCode) {
    Layout layout;
    // A design of its own: no data source of an earlier test comes along.
    SmartForm->datafilename = "";
    SmartForm->connstr = "";
    SmartForm->sql = "";
    SmartForm->mergefilename = "";
    SmartForm->delpages();
    TScrollBoxEx* page = SmartForm->Scroll0;
    auto* b = new TMyCode(SmartForm);
    b->Parent = page;
    b->l = 10.5, b->t = 20, b->w = 40, b->h = 15;
    b->Caption = "6901234567892";
    b->thin = 0.33;
    b->PDF417ECLevel = 3;
    auto* q = new TQrCode(SmartForm);
    q->Parent = page;
    q->l = 60, q->t = 20, q->w = 20, q->h = 20;
    q->caption = "固定数据 𠀀";
    q->GradientDirect = 2;
    auto* m = new TMonCode(SmartForm);
    m->Parent = page;
    m->l = 5, m->t = 50, m->w = 30, m->h = 10;
    m->caption = "81234";
    m->fontname = "Arial";
    m->fontsize = "8";
    m->thin = 0.25, m->autothin = 1, m->degree = 90, m->offseth = 1.5;
    auto* s = new TMyShape(SmartForm);
    s->Parent = page;
    s->FShape = lsRect;
    s->x = 1, s->y = 2, s->w = 30, s->h = 10;
    s->pen_width = 0.75;
    auto* t = new TMyTrans(SmartForm);
    t->SetBorderStyle(bsNone);
    t->Parent = page;
    t->Image = new TRichImage(SmartForm);
    t->Image->Parent = page;
    t->Image->myedit = t;
    t->Image->l = 5, t->Image->t = 70, t->Image->w = 50, t->Image->h = 10;
    t->Text = "文本 𠀀 rtf vdp begin";

    // The other kinds on a second page.
    auto* tab = new TTabSheet(SmartForm->PageControl1);
    tab->PageControl = SmartForm->PageControl1;
    tab->Caption = "Page1";
    TScrollBoxEx* second_page = SmartForm->newpagebox(tab, 1);
    auto* dm = new TMatrxCode(SmartForm);
    dm->Parent = second_page;
    dm->l = 5, dm->t = 5, dm->w = 20, dm->h = 20;
    dm->id = 1, dm->Name = "MATRIXCODE1";
    dm->caption = "矩阵 𠀀";
    dm->ver = 3;
    auto* vp = new TMyImage(SmartForm);
    vp->Parent = second_page;
    vp->l = 30, vp->t = 5, vp->w = 20, vp->h = 25;
    vp->id = 1, vp->Name = "VPICTURE1";
    vp->filename = "照片";
    vp->option = 2, vp->degree = 90;
    auto* cv = new TCurveImage(SmartForm);
    cv->Parent = second_page;
    cv->l = 55, cv->t = 5, cv->w = 30, cv->h = 10;
    cv->id = 1, cv->Name = "CURVE1";
    cv->fontname = "Arial", cv->fontsize = 9, cv->fontcolor = "0_0_0_100", cv->itemindex = 1;
    auto* rq = new TRandQr(SmartForm);
    rq->Parent = second_page;
    rq->l = 5, rq->t = 35, rq->w = 20, rq->h = 20;
    rq->id = 1, rq->Name = "RANDQR1";
    rq->caption = "随机", rq->url = "http://a.example/?q=a+b";
    rq->randomcolor = "0_0_0_100", rq->randomnum = 2;
    auto* rl = new TRandLine(SmartForm);
    rl->Parent = second_page;
    rl->l = 30, rl->t = 35, rl->w = 20, rl->h = 20;
    rl->id = 1, rl->Name = "randline1";
    rl->count = 5, rl->thick = 0.3, rl->color = "0_100_0_0";
    auto* rg = new TRandGrid(SmartForm);
    rg->Parent = second_page;
    rg->l = 55, rg->t = 35, rg->w = 20, rg->h = 20;
    rg->id = 1, rg->Name = "randgrid1";
    rg->rows = 3, rg->cols = 4;
    {
        // The web-service code takes its symbol settings from design.ini.
        QFile ini((ProgramDir() + "design.ini").qt());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\r\n[WECODE]\r\nd=4\r\nc=30\r\n");
    }
    auto* wc = new TWeCode(SmartForm);
    wc->Parent = second_page;
    wc->l = 5, wc->t = 60, wc->w = 15, wc->h = 15;
    wc->id = 1, wc->Name = "WeCode1";
    wc->expstr = "a+b";
    auto* sp = new TMyImage(SmartForm);
    sp->Parent = second_page;
    sp->l = 30, sp->t = 60, sp->w = 10, sp->h = 10;
    sp->id = 2, sp->Name = "SIMAGE2";
    sp->pathname = String(layout.tpl + "logo.png");
    messages.clear();
    QByteArray first, second, third;
    roundtrip(layout.out, first, second, third);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(second, third) << firstdiff(second, third);
    // Every kind was written, on its page, and reads back as saved.
    const int page2 = first.indexOf("\n  <page", first.indexOf("\n  <page") + 1);
    ASSERT_GT(page2, 0) << first.toStdString();
    for (const char* kind : {"matrixcode", "vpic", "curvetext", "randqr", "randline", "randgrid", "wecode", "spic"})
        EXPECT_GT(first.indexOf(QByteArray("type=\"") + kind + "\""), page2) << kind;
    // The saved and the saved-again file are the same design.
    SmartForm->openxml(String(layout.out + "b.vdp"));
    const Props reopened = designprops(SmartForm);
    SmartForm->openxml(String(layout.out + "c.vdp"));
    const Props again = designprops(SmartForm);
    EXPECT_EQ(propdiff(reopened, again), "");
    EXPECT_EQ(SmartForm->PageControl1->PageCount(), 2);
    // What used to be lost on reopen is there after it.
    for (const char* part : {"type=\"TMonCode\"", "thin=\"0.25\" autothin=\"1\" degree=\"90\" offseth=\"1.5\"",
                             "gradientdirect=\"2\"", "pdf417eclevel=\"3\""})
        EXPECT_TRUE(first.contains(part) && second.contains(part)) << part;
    // The reopened design keeps its kinds, texts and the QR's fixed data.
    for (const char* part : {"type=\"TMonCode\"", "caption=\"%B9%CC%B6%A8%CA%FD%BE%DD+%952%826\"",
                             "strokeweight=\"0.75\"", "caption=\"6901234567892\"", "rtf\\'20vdp begin"})
        EXPECT_TRUE(second.contains(part)) << part;
    EXPECT_EQ(second.count("rtf vdp begin"), 1);
}


// The open and save commands as a user gives them: the file chosen in the
// open dialog, the zoom picked in the tool bar's box, the save button.
void openwithcommand(const QString& file) {
    vcl::SetDialogHook([file](TCommonDialog* d) {
        if (d->ClassName() != "TOpenDialog") return false;
        static_cast<TOpenDialog*>(d)->FileName = String(file);
        return true;
    });
    SmartForm->NmodelnewClick(SmartForm->Nmodelnew);
    vcl::SetDialogHook([](TCommonDialog*) { return false; });
}
void zoomto(int index) {
    SmartForm->ComboBox3->ItemIndex = index;
    SmartForm->ComboBox3Change(SmartForm->ComboBox3);
}
QByteArray savewithcommand(const QString& file) {
    SmartForm->vdpfilename = String(file);
    SmartForm->NsaveClick(SmartForm->SButtonsave);
    return readfile(file);
}
// Where two files part: the text around their first different byte.
std::string wherediffer(const QByteArray& a, const QByteArray& b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "";
    const qsizetype from = std::max<qsizetype>(0, i - 60);
    return "at byte " + std::to_string(i) + ":\n" + a.mid(from, 140).toStdString() + "\n" + b.mid(from, 140).toStdString();
}
QByteArray rootattribute(const QByteArray& file, const char* name) {
    const QByteArray key = QByteArray(" ") + name + "=\"";
    const int root = file.indexOf("<root "), at = file.indexOf(key, root);
    if (root < 0 || at < 0 || at > file.indexOf('>', root)) return "(none)";
    const int from = at + key.size();
    return file.mid(from, file.indexOf('"', from) - from);
}

// A template of every kind the reader knows (the four shapes, the three
// texts with their rich text, both pictures, the barcode, QR, DataMatrix,
// drug and web-service codes, the random QR with its caption, random line,
// random grid and curve text) bound to the sample's text source, with the
// connection's data folder written as given.
QByteArray everykindtemplate(const QByteArray& datasource) {
    QByteArray t = readfile(QString(TAVIK_SOURCE_DIR) + "/fuzz/corpus/template_load/everykind.vdp");
    const int drug = t.indexOf("    <object type=\"TMonCode\"");
    EXPECT_GT(drug, 0);
    t.insert(drug, "    <object type=\"wecode\" foreground=\"140,60,20,20\" picid=\"1\" expstr=\"%41%42\"/>\r\n");
    EXPECT_TRUE(t.contains("Data Source=.\\;"));
    t.replace("Data Source=.\\;", "Data Source=" + datasource + ";");
    return t;
}

// Opened and saved three times in one session, at 100 % and at 200 %, with
// the open and save commands: the same bytes each time. The number that
// names elements, the zoom and the page origin come back from the file, and
// the connection's data folder keeps the form it was saved in.
TEST(RoundTrip, EveryKindSavedThriceAtEachZoomGivesTheSameBytes) {
    struct Case {
        const char* what;
        QByteArray datasource;  // as the template holds it
        QByteArray saved;       // as every save writes it
    } cases[] = {
        {"the sample's own folder", ".\\", "dosktemplt/"},
        {"the work folder", "dosktemplt/", "dosktemplt/"},
        {"the work folder quoted", "&quot;dosktemplt/&quot;", "&quot;dosktemplt/&quot;"},
    };
    ASSERT_TRUE(testsupport::addwecodesettings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout;
        {
            QFile f(layout.tpl + "every.vdp");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(everykindtemplate(c.datasource));
        }
        messages.clear();
        QString from = layout.tpl + "every.vdp";
        int n = 0;
        for (const auto& [index, ratio] : {std::pair{3, "1"}, std::pair{1, "2"}}) {
            SCOPED_TRACE(ratio);
            openwithcommand(from);
            zoomto(index);
            std::vector<QByteArray> saves;
            for (int i = 0; i < 3; ++i) {
                if (i) openwithcommand(from);
                EXPECT_EQ(SmartForm->ComboBox3->ItemIndex, index);
                from = layout.out + QString::number(++n) + ".vdp";
                saves.push_back(savewithcommand(from));
            }
            ASSERT_FALSE(saves[0].isEmpty());
            EXPECT_TRUE(saves[0] == saves[1]) << wherediffer(saves[0], saves[1]);
            EXPECT_TRUE(saves[1] == saves[2]) << wherediffer(saves[1], saves[2]);
            EXPECT_EQ(rootattribute(saves[0], "bl"), ratio);
            const QByteArray conn = rootattribute(saves[0], "connectstr");
            EXPECT_TRUE(conn.contains("Data Source=" + c.saved + ";")) << conn.toStdString();
            for (const char* kind : {"v_line", "v_rect", "v_oval", "v_roundrect", "\"stxt\"", "\"vtxt\"", "\"etext\"",
                                     "\"spic\"", "\"vpic\"", "\"barcode\"", "\"qrcode\"", "\"matrixcode\"", "\"randqr\"",
                                     "\"randline\"", "\"randgrid\"", "\"curvetext\"", "\"TMonCode\"", "\"wecode\""})
                EXPECT_TRUE(saves[0].contains(kind)) << kind;
            EXPECT_EQ(saves[0].count("rtf vdp begin"), 4);
        }
        EXPECT_EQ(complaints(), std::vector<std::string>{});
    }
}

// The bundled sample, opened and saved with the commands: its first save
// writes the older file in today's form; from then on, at either zoom and
// after any number of reopens, the same bytes.
TEST(RoundTrip, TheSampleKeepsItsBytesAfterItsFirstSave) {
    Layout layout;
    messages.clear();
    openwithcommand(layout.copy(Layout::sampledir() + "sample.vdp"));
    const QByteArray first = savewithcommand(layout.out + "a.vdp");
    QString from = layout.out + "a.vdp";
    int n = 0;
    for (int index : {3, 1, 3}) {
        openwithcommand(from);
        zoomto(index);
        const QByteArray reference = savewithcommand(layout.out + "z" + QString::number(++n) + ".vdp");
        from = layout.out + "z" + QString::number(n) + ".vdp";
        for (int i = 0; i < 2; ++i) {
            openwithcommand(from);
            from = layout.out + "z" + QString::number(++n) + ".vdp";
            const QByteArray again = savewithcommand(from);
            EXPECT_TRUE(reference == again) << wherediffer(reference, again);
        }
        if (index == 3) {
            EXPECT_TRUE(reference == first) << wherediffer(reference, first);
        }
    }
    EXPECT_EQ(complaints(), std::vector<std::string>{});
}

}  // namespace
