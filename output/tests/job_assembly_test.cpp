// From an opened template and its data to the output file: the job records
// the assembly builds from the design, the font checks, the choice of the
// output file, and the whole road through the job start, the engine and the
// merge, checked with qpdf, pdftotext, MuPDF and ZXing.
#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <set>
#include <thread>

#include "app/about.h"
#include "app/fontstudio.h"
#include "app/job_globals.h"
#include "app/smartform.h"
#include "app/startup.h"
#include "app/trans_edit.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "dialogs/bardatabind.h"
#include "dialogs/dialog_forms.h"
#include "layout/layout_forms.h"
#include "model/mycode.h"
#include "model/pages.h"
#include "output/output_forms.h"
#include "output/printer_form.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "testsupport/zxing_decode.h"
#include "web/web_forms.h"
#include "win/fontfiles.h"

namespace {

const QString kFixtures = QString(TAVIK_SOURCE_DIR) + "/output/tests/fixtures/";

// What a job held when the save dialog asked for its file: the records are
// complete then and the worker not yet started.
struct SeenPage {
    std::multiset<std::string> kinds;
    std::vector<std::string> fields;
    int lines = 0, recordcnt = 0, count = 0;
    int rowcnt9999 = 0, rowcnt10000 = 0;
    bool shared = false;  // the values are the window's own list
    std::vector<std::pair<std::string, std::string>> images;  // colname, pathname
};

class Assembly : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureQtApplication("output_tests");
        vcl::EnsureGlobals();
        folder = std::make_unique<testsupport::ProgramFolder>();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([this](TCommonDialog* d) {
            auto* save = dynamic_cast<TSaveDialog*>(d);
            if (!save) return false;
            ++savedialogs;
            proposed = save->FileName.toStdString();
            seen.clear();
            if (SmartForm->pages)
                for (int i = 0; i < SmartForm->pages->count; ++i) seen.push_back(look(SmartForm->pages->page[i]));
            if (output.empty()) return false;
            save->FileName = String(output);
            return true;
        });
        before = vcl::AllForms();
        oldmain = Application->MainForm();
        Application->SetMainForm(nullptr);
        createforms(Application);
        SmartForm->pdfopener = [this](const String& path) { opened.push_back(path.toStdString()); };
        // The fonts the fixtures name, as the start-up font scan would list them.
        fontstudio.insert(win::MatchFontFile("Droid Sans Fallback"), "宋体");
        fontstudio.insert(win::MatchFontFile("DejaVu Sans"), "DejaVu Sans");
    }
    void TearDown() override
    {
        std::vector<TForm*> all = vcl::AllForms();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (std::find(before.begin(), before.end(), *it) == before.end() && (*it)->ClassName() != "TBardataBind")
                delete *it;
        releaseglobals();
        Application->SetMainForm(oldmain);
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        folder.reset();
    }
    // The windows are gone: nothing may reach them through their globals.
    static void releaseglobals()
    {
        Spliter = nullptr, Progress = nullptr, PrinterFrm = nullptr, RecordFrm = nullptr, RandLinePro = nullptr;
        randgridfrm = nullptr, FParity = nullptr, PageSetForm = nullptr, o2nfrm = nullptr, PatternForm = nullptr;
        PreviewForm = nullptr, Picfrm = nullptr, Uploadfrm = nullptr, CutForm = nullptr, SelfFitForm = nullptr;
        SelectDataForm = nullptr, MarginForm = nullptr, SortForm = nullptr, Sheetfrm = nullptr, Mix = nullptr;
        ColorForm = nullptr, Advfrm = nullptr, CostForm = nullptr, SeldatasrcForm = nullptr;
        CustomizedColor = nullptr, Curve = nullptr, AboutForm = nullptr, OrderForm = nullptr, ImagePro = nullptr;
        Imposition = nullptr, Mergefrm = nullptr, loginfrm = nullptr, expressionform = nullptr, dbsel = nullptr;
        Dbmain = nullptr, Foot = nullptr, GradientCurve = nullptr, gencodefrm = nullptr, Varfrm = nullptr;
        Msgfrm = nullptr;
    }
    static SeenPage look(hpage* pg)
    {
        SeenPage s;
        s.count = pg->count;
        s.recordcnt = pg->recordcnt;
        s.lines = pg->m_pDataTable ? pg->m_pDataTable->Count() : -1;
        s.shared = pg->m_pDataTable == SmartForm->m_pDataTable.get();
        for (int i = 0; pg->colnamelist && i < pg->colnamelist->Count(); ++i)
            s.fields.push_back(pg->colnamelist->Get(i).toStdString());
        for (int i = 0; i < pg->count; ++i) {
            hobject* e = pg->object[i];
            if (!e) continue;
            s.kinds.insert(e->classname.toStdString());
            if (auto* im = dynamic_cast<himage*>(e)) s.images.push_back({im->colname.toStdString(), im->pathname.toStdString()});
        }
        s.rowcnt9999 = pg->rowcnt[9999];
        s.rowcnt10000 = pg->rowcnt[10000];
        return s;
    }
    // Waits (serving the window) until the job MPDFPrint started has ended.
    bool finish()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (SmartForm->jobrunning() && std::chrono::steady_clock::now() < until) {
            CheckSynchronize();
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        CheckSynchronize();
        Application->ProcessMessages();
        return !SmartForm->jobrunning() && threadalivecnt == 0 && hThreads[0] == nullptr && !SmartForm->pages;
    }
    void open(const QString& vdp)
    {
        SmartForm->openxml(String(vdp));
        ASSERT_TRUE(boxes.empty()) << boxes.front();
    }

    std::unique_ptr<testsupport::ProgramFolder> folder;
    std::vector<std::string> boxes;
    std::vector<TForm*> before;
    TForm* oldmain = nullptr;
    std::string output, proposed;
    int savedialogs = 0;
    // The previews the job's end opened (no reader is started in the tests).
    std::vector<std::string> opened;
    std::vector<SeenPage> seen;
};

std::string pagetext(const std::vector<testsupport::PdfWord>& words)
{
    std::string all;
    for (const auto& w : words) all += w.text + " ";
    return all;
}

TEST_F(Assembly, TheSampleBecomesAJobOfEveryKindAndPrintsEachRecordOnBothSides)
{
    open(QString(TAVIK_SOURCE_DIR) + "/resources/sample/sample.vdp");
    ASSERT_EQ(SmartForm->recordcnt, 2);
    SmartForm->rowcnt[9999] = 5;
    SmartForm->rowcnt[10000] = 7;
    output = folder->path("out/sample.pdf").toStdString();
    QDir().mkpath(folder->path("out"));
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(finish());
    EXPECT_EQ(savedialogs, 1);
    EXPECT_EQ(proposed, ChangeFileExt(SmartForm->datafilename, ".pdf").toStdString()) << "the data file's name, as a PDF";

    // The records: one per element control, with the field names of the
    // source and every data line.
    ASSERT_EQ(seen.size(), 2u);
    const std::multiset<std::string> front = {"shape", "shape", "shape", "shape", "text", "text",
                                              "image", "image", "code",  "qrcode"};
    EXPECT_EQ(seen[0].kinds, front);
    for (const char* kind : {"shape", "datamatrx", "randqr", "randline", "curvetext", "randgrid", "moncode", "text"})
        EXPECT_EQ(seen[1].kinds.count(kind), 1u + (std::string(kind) == "text")) << kind;  // randqr's caption is a text
    for (const SeenPage& p : seen) {
        EXPECT_EQ(p.fields, (std::vector<std::string>{"名称", "编号", "数量"}));
        EXPECT_EQ(p.lines, 6);
        EXPECT_TRUE(p.shared) << "the values are not copied";
        EXPECT_EQ(p.recordcnt, 2);
        EXPECT_EQ(p.count, int(p.kinds.size()));
        EXPECT_EQ(p.rowcnt9999, 5);
        EXPECT_EQ(p.rowcnt10000, 0) << "only the first 10,000 page counts are carried";
    }
    // The fixed picture is no field; the variable one is bound to its field.
    ASSERT_EQ(seen[0].images.size(), 2u);
    EXPECT_EQ(seen[0].images[0].first, "");
    EXPECT_NE(seen[0].images[0].second.find("logo.png"), std::string::npos);
    EXPECT_EQ(seen[0].images[1].first, "名称");

    // The output: front and back of each record, the record's values on its
    // front, the static QR readable.
    ASSERT_TRUE(testsupport::qpdfCheck(output)) << SmartForm->errorstr.toStdString();
    ASSERT_EQ(testsupport::pdfPageCount(output), 4);
    auto words = testsupport::pdfWords(output);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_NE(pagetext(words[0]).find("镕钢制品"), std::string::npos) << pagetext(words[0]);
    EXPECT_NE(pagetext(words[2]).find("测试标签"), std::string::npos) << pagetext(words[2]);
    EXPECT_EQ(pagetext(words[0]).find("测试标签"), std::string::npos);
    for (int page : {0, 2}) {
        auto d = testsupport::decode(testsupport::renderPdfPageGray(output, page, 200), "QRCode");
        EXPECT_EQ(d.text, "https://tavik.example/中文") << "page " << page << " " << d.error;
    }
    EXPECT_EQ(SmartForm->print, 2) << "the job's end marks a finished file job";
    EXPECT_EQ(SmartForm->previewchk, 0);
}

TEST_F(Assembly, BoundFieldsReachEveryRecordsPage)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 3);
    output = folder->path("bound.pdf").toStdString();
    // A record preview on show is closed before the job is built; the
    // progress window stands in for the main window until Timer3 sees the
    // job's end.
    SmartForm->Show();
    SmartForm->N26->Enabled = true;
    ASSERT_TRUE(SmartForm->MPDFPrint());
    EXPECT_FALSE(SmartForm->N26->Enabled);
    EXPECT_FALSE(SmartForm->Visible);
    EXPECT_TRUE(Progress->Visible);
    EXPECT_TRUE(SmartForm->Timer3->Enabled);
    ASSERT_TRUE(finish());
    SmartForm->Timer3->Fire();
    EXPECT_TRUE(SmartForm->Visible);
    EXPECT_FALSE(Progress->Visible);
    EXPECT_FALSE(SmartForm->Timer3->Enabled);
    EXPECT_EQ(SmartForm->printflag, 1);
    EXPECT_EQ(Progress->ProgressBar1->Position, 200);
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(SmartForm->recordcnt, 3) << "the source's record count is put back";
    EXPECT_EQ(SmartForm->recno, 1);
    ASSERT_TRUE(testsupport::qpdfCheck(output));
    ASSERT_EQ(testsupport::pdfPageCount(output), 3);
    auto words = testsupport::pdfWords(output);
    const char* names[] = {"Apple-1", "Pear-2", "Plum-3"};
    const char* eans[] = {"6901234567892", "6900000000021", "6900000000038"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NE(pagetext(words[size_t(i)]).find(names[i]), std::string::npos) << pagetext(words[size_t(i)]);
        auto page = testsupport::renderPdfPageGray(output, i, 300);
        EXPECT_EQ(testsupport::decode(page, "EAN13").text, eans[i]);
        EXPECT_EQ(testsupport::decode(page, "QRCode").text, "https://trace.example.org/q?id=" + std::to_string(i + 1));
    }
}

TEST_F(Assembly, StopsWithoutAJobWhenAFontIsMissingOrTheFileIsNotChosen)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    // The save dialog cancelled: no job, no file, the main window up.
    output.clear();
    SmartForm->Timer3->Enabled = true;
    EXPECT_FALSE(SmartForm->MPDFPrint());
    EXPECT_EQ(savedialogs, 1);
    EXPECT_TRUE(SmartForm->Visible);
    EXPECT_FALSE(SmartForm->Timer3->Enabled);
    EXPECT_FALSE(SmartForm->jobrunning());
    EXPECT_TRUE(boxes.empty());

    // A text whose font is not installed: the message names it, the output
    // file is never asked for.
    output = folder->path("never.pdf").toStdString();
    {
        std::lock_guard<std::recursive_mutex> l(fontstudio.lock());
        int i = fontstudio.fontlist->IndexOf("DejaVu Sans");
        ASSERT_GE(i, 0);
        fontstudio.fontlist->Put(i, "Not Installed Sans");
    }
    EXPECT_FALSE(SmartForm->MPDFPrint());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "字体DejaVu Sans不存在！");
    EXPECT_EQ(savedialogs, 1);
    EXPECT_FALSE(SmartForm->jobrunning());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
    {
        std::lock_guard<std::recursive_mutex> l(fontstudio.lock());
        fontstudio.fontlist->Put(fontstudio.fontlist->IndexOf("Not Installed Sans"), "DejaVu Sans");
    }

    // A barcode whose font is missing stops the job the same way.
    TMyCode* code = nullptr;
    for (int k = 0; k < SmartForm->Scroll0->ControlCount(); ++k)
        if (auto* c = dynamic_cast<TMyCode*>(SmartForm->Scroll0->GetControl(k))) code = c;
    ASSERT_NE(code, nullptr);
    code->FFont->Name = String("Missing Barcode Font");
    boxes.clear();
    EXPECT_FALSE(SmartForm->MPDFPrint());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "字体Missing Barcode Font不存在！");
    EXPECT_EQ(savedialogs, 1);
    code->FFont->Name = String("Arial");

    // A print job whose printer dialog is cancelled ends before the file.
    boxes.clear();
    SmartForm->print = 11;
    EXPECT_FALSE(SmartForm->MPDFPrint());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(savedialogs, 1);
    EXPECT_FALSE(SmartForm->jobrunning());
}

TEST_F(Assembly, PreviewsGoToTheWorkFolderWithoutAsking)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    SmartForm->previewchk = 2;
    SmartForm->print = 0;
    ASSERT_TRUE(SmartForm->MPDFPrint());
    // A second output while the first runs is refused, the first goes on
    // (it cannot have ended: its start waits for this thread).
    EXPECT_FALSE(SmartForm->MPDFPrint());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("尚未结束"), std::string::npos) << boxes[0];
    // Nor can the values it shares be replaced by a new connect.
    TStringList* values = SmartForm->m_pDataTable.get();
    SmartForm->NnewconnectClick(nullptr);
    EXPECT_EQ(SmartForm->m_pDataTable.get(), values);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("输出任务正在进行"), std::string::npos) << boxes[1];
    EXPECT_TRUE(finish());
    EXPECT_EQ(savedialogs, 0);
    EXPECT_EQ(SmartForm->outfile, ProgramDir() + "temp/print.pdf");
    // The job's end shows the preview as temp/preview.pdf.
    ASSERT_EQ(opened.size(), 1u);
    const std::string preview = (ProgramDir() + "temp/preview.pdf").toStdString();
    EXPECT_EQ(opened[0], preview);
    EXPECT_TRUE(testsupport::qpdfCheck(preview));
    EXPECT_EQ(testsupport::pdfPageCount(preview), 3);
    EXPECT_EQ(SmartForm->print, 2);
    EXPECT_EQ(SmartForm->previewchk, 0);
}

}  // namespace

namespace {

TEST_F(Assembly, EverySheetComesAsOftenAsTheOutputDialogAsks)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    // The output dialog's copies box.
    TEdit* copies = PrinterFrm->CopyEdt;
    ASSERT_NE(copies, nullptr);
    const std::pair<const char*, int> rows[] = {{"2", 6}, {"", 3}, {"x", 3}};
    for (const auto& [text, pages] : rows) {
        SCOPED_TRACE(text);
        copies->Text = String(text);
        output = folder->path(QString("copies%1.pdf").arg(pages)).toStdString();
        ASSERT_TRUE(SmartForm->MPDFPrint());
        ASSERT_TRUE(finish());
        EXPECT_TRUE(testsupport::qpdfCheck(output));
        EXPECT_EQ(testsupport::pdfPageCount(output), pages);
    }
}

}  // namespace
