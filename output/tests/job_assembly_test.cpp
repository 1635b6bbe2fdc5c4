// From an opened template and its data to the output file: the job records
// the assembly builds from the design, the font checks, the choice of the
// output file, and the whole road through the job start, the engine and the
// merge, checked with qpdf, pdftotext, MuPDF and ZXing.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "output/progress_form.h"
#include "pdf/pdf_thread.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "testsupport/zxing_decode.h"
#include "web/web_forms.h"
#include "win/fontfiles.h"
#include "pdflib.h"
#include "win/spooler.h"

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
            if (std::find(before.begin(), before.end(), *it) == before.end()) delete *it;
        releaseglobals();
        Application->SetMainForm(oldmain);
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
        folder.reset();
    }
    // The windows are gone: nothing may reach them through their globals.
    static void releaseglobals()
    {
        BardataBind = nullptr, Spliter = nullptr, Progress = nullptr, PrinterFrm = nullptr, RecordFrm = nullptr, RandLinePro = nullptr;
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

// File → 导出PDF as a user reaches it: the output dialog comes first, and
// the records chosen there are the pages of the file.
TEST_F(Assembly, TheFileMenusExportOpensTheOutputDialogForTheChosenRecords)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QString csv = "id,name,ean13,url\n";
    for (int i = 1; i <= 12; ++i)
        csv += QString("%1,Item-%1,6901234567892,https://trace.example.org/q?id=%1\n").arg(i);
    folder->write("bound.csv", csv);
    open(folder->path("bound.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 12);

    // One visible 导出PDF in the File menu, with its shortcut; the plain job
    // it ends in is hidden.
    TMenuItem* exportitem = nullptr;
    int visible = 0;
    for (int i = 0; i < SmartForm->Nfile->Count(); ++i) {
        TMenuItem* it = SmartForm->Nfile->GetItem(i);
        if (it->Visible && it->Caption == String("导出PDF")) ++visible, exportitem = it;
    }
    ASSERT_EQ(visible, 1);
    EXPECT_EQ(exportitem, SmartForm->Noutprint);
    EXPECT_EQ(exportitem->ShortCut, TextToShortCut("Ctrl+E"));
    EXPECT_FALSE(SmartForm->Nexppdf->Visible);
    EXPECT_FALSE(SmartForm->Nprint->Visible);
    EXPECT_TRUE(SmartForm->Nmakeprint->Visible);
    EXPECT_EQ(SmartForm->Nmakeprint->Parent(), SmartForm->Nfile);

    output = folder->path("chosen.pdf").toStdString();
    bool dialogshown = false;
    QTimer::singleShot(0, [&] {
        dialogshown = PrinterFrm->Visible && PrinterFrm->Modal();
        PrinterFrm->Edit1->Text = "5-9";
        PrinterFrm->Edit1->OnExit(PrinterFrm->Edit1);
        PrinterFrm->ExportPDFBtn->Click();
    });
    exportitem->Click();
    EXPECT_TRUE(dialogshown);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(testsupport::qpdfCheck(output)) << SmartForm->errorstr.toStdString();
    ASSERT_EQ(testsupport::pdfPageCount(output), 5);
    auto words = testsupport::pdfWords(output);
    ASSERT_EQ(words.size(), 5u);
    EXPECT_NE(pagetext(words[0]).find("Item-5"), std::string::npos) << pagetext(words[0]);
    EXPECT_NE(pagetext(words[4]).find("Item-9"), std::string::npos) << pagetext(words[4]);
}

}  // namespace

namespace {

// A spooler stand-in that keeps a copy of every file it is given, with the
// arguments it got beside it; `refuse` makes it turn every job down.
void standinspooler(const testsupport::ProgramFolder& folder, bool refuse)
{
    const QString kept = folder.path("spooled");
    QDir().mkpath(kept);
    folder.write("lp-standin",
                 "#!/bin/sh\n" + QString(refuse ? "echo 'no such queue' >&2; exit 1\n" : "") +
                     "n=$(ls '" + kept + "' | wc -l)\n"
                     "for last; do :; done\n"
                     "cp \"$last\" '" + kept + "'/job$n.pdf\n"
                     "echo \"$@\" > '" + kept + "'/job$n.args\n");
    QFile::setPermissions(folder.path("lp-standin"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    win::SetSpoolerCommand(String(folder.path("lp-standin")));
}

std::string readall(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

}  // namespace

TEST_F(Assembly, APrintJobHandsEachPartToTheChosenQueue)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    standinspooler(*folder, false);
    SmartForm->print = 1;
    SmartForm->printname = "office_laser";
    SmartForm->opercnt = 2;  // two parts: 2 pages and 1
    output = folder->path("printed.pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(finish());
    EXPECT_EQ(SmartForm->errorstr, "");
    // The parts the user named stay; a copy of each was printed, in order.
    const QString kept = folder->path("spooled/");
    ASSERT_TRUE(QFile::exists(kept + "job0.pdf"));
    ASSERT_TRUE(QFile::exists(kept + "job2.pdf")) << "the second part's copy";
    EXPECT_EQ(testsupport::pdfPageCount((kept + "job0.pdf").toStdString()), 2);
    EXPECT_EQ(testsupport::pdfPageCount((kept + "job2.pdf").toStdString()), 1);
    EXPECT_TRUE(testsupport::qpdfCheck((kept + "job0.pdf").toStdString()));
    EXPECT_EQ(readall(kept + "job0.args").rfind("-d office_laser -- ", 0), 0u) << readall(kept + "job0.args");
    EXPECT_TRUE(QFile::exists(folder->path("printed.pdf")));
    EXPECT_TRUE(QFile::exists(folder->path("printed1.pdf")));
    EXPECT_FALSE(QFile::exists(folder->path("temp/print0.pdf")));

    // A queue that refuses the job: the job says so, the rest is not printed.
    standinspooler(*folder, true);
    QDir(kept).removeRecursively();
    QDir().mkpath(kept);
    boxes.clear();
    SmartForm->print = 1;
    output = folder->path("refused.pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(finish());
    EXPECT_NE(SmartForm->errorstr.toStdString().find("打印失败"), std::string::npos) << SmartForm->errorstr.toStdString();
    EXPECT_NE(SmartForm->errorstr.toStdString().find("no such queue"), std::string::npos);
    EXPECT_TRUE(QDir(kept).isEmpty());
    EXPECT_FALSE(QFile::exists(folder->path("temp/print0.pdf")));
    win::SetSpoolerCommand("");
    SmartForm->print = 0;
    SmartForm->opercnt = 0;
}

TEST_F(Assembly, TheOlderPpmlCommandWritesTheWholeJobBesideItsFile)
{
    QFile::copy(kFixtures + "bound.vdp", folder->path("bound.vdp"));
    QFile::copy(kFixtures + "bound.csv", folder->path("bound.csv"));
    open(folder->path("bound.vdp"));
    output = folder->path("job.ppml").toStdString();
    SmartForm->NPPMLClick(nullptr);
    ASSERT_TRUE(finish());
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(savedialogs, 1) << "the job start does not ask again";
    for (const char* f : {"job.pdf", "job_tmp.pdf", "job.ppml", "job.zip"})
        EXPECT_TRUE(QFile::exists(folder->path(f))) << f;
    EXPECT_EQ(testsupport::pdfPageCount(folder->path("job.pdf").toStdString()), 3);
    auto r = testsupport::runTool({"xmllint", "--noout", folder->path("job.ppml").toStdString()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(SmartForm->ppml, 1);
    SmartForm->ppml = 0;
}

TEST_F(Assembly, TheWindowMergesAFinishedPartWhenAsked)
{
    auto onepage = [&](const QString& rel, double w, double h) {
        PDF* p = PDF_new();
        const std::string name = folder->path(rel).toStdString();
        EXPECT_NE(PDF_begin_document(p, name.c_str(), 0, ""), -1);
        PDF_begin_page_ext(p, w, h, "");
        PDF_end_page_ext(p, "");
        PDF_end_document(p, "");
        PDF_delete(p);
    };
    QDir().mkpath(folder->path("temp"));
    onepage("temp/print0_0.pdf", 200, 100);
    onepage("temp/print0_1.pdf", 100, 300);
    SmartForm->outfile = folder->path("merged.pdf");
    SmartForm->copies = 1;
    TMessage none{WM_PDFPROGRESS, 0, 0, 0};
    SmartForm->PDFProgressEvent(none);
    EXPECT_FALSE(QFile::exists(folder->path("merged.pdf")));
    SendMessage(SmartForm, WM_PDFPROGRESS, 0, 1);
    const std::string merged = folder->path("merged.pdf").toStdString();
    ASSERT_TRUE(testsupport::qpdfCheck(merged));
    EXPECT_EQ(testsupport::pdfPageCount(merged), 2);
    EXPECT_FALSE(QFile::exists(folder->path("temp/print0_0.pdf")));
    // The second output file, from the second temporary file on.
    onepage("temp/print0_1.pdf", 100, 300);
    SendMessage(SmartForm, WM_PDFPROGRESS, 1, 2);
    EXPECT_EQ(testsupport::pdfPageCount(folder->path("merged1.pdf").toStdString()), 1);
    // The job draws a sheet once: its copies are placed by the merge.
    onepage("temp/print0_1.pdf", 100, 300);
    SmartForm->copies = 2;
    SendMessage(SmartForm, WM_PDFPROGRESS, 1, 2);
    EXPECT_EQ(testsupport::pdfPageCount(folder->path("merged1.pdf").toStdString()), 2);
    SmartForm->copies = 1;
    SmartForm->outfile = "";
}

namespace {

std::string ean13(long n)
{
    char d[13];
    std::snprintf(d, sizeof d, "690%09ld", n);
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (d[i] - '0') * (i % 2 ? 3 : 1);
    return std::string(d, 12) + char('0' + (10 - sum % 10) % 10);
}

}  // namespace

TEST_F(Assembly, ALongJobShowsProgressPausesAndStopsWithoutBlockingTheWindow)
{
    // The bound design with its text alone: the job's own pace, not the
    // codes', is what is watched here.
    {
        QFile in(kFixtures + "bound.vdp");
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray kept;
        for (const QByteArray& line : in.readAll().split('\n'))
            if (!line.contains("<object") || line.contains("type=\"vtxt\"")) kept += line + "\n";
        QFile out(folder->path("bound.vdp"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kept);
    }
    std::string csv = "id,name,ean13,url\n";
    for (int i = 1; i <= 3000; ++i)
        csv += std::to_string(i) + ",Item-" + std::to_string(i) + "," + ean13(i) + ",https://trace.example.org/q?id=" +
               std::to_string(i) + "\n";
    folder->write("bound.csv", QString::fromStdString(csv));
    open(folder->path("bound.vdp"));
    ASSERT_EQ(SmartForm->recordcnt, 3000);
    SmartForm->percnt = 500;

    // The window's heartbeat: the longest gap between two beats, and the
    // progress the job-watching timer shows.
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    long long longest = 0;
    std::vector<int> bar;
    QTimer beat;
    beat.setInterval(20);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        auto now = Clock::now();
        longest = std::max<long long>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
        SmartForm->Timer3Timer(nullptr);
        bar.push_back(Progress->ProgressBar1->Position);
    });
    auto pump = [&](const std::function<bool()>& until, int ms) {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!until() && Clock::now() < end) {
            CheckSynchronize();
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return until();
    };
    auto written = [] { return SmartForm->pdfthread ? SmartForm->pdfthread->sheetswritten.load() : -1; };

    output = folder->path("long.pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    last = Clock::now();
    beat.start();
    ASSERT_TRUE(pump([&] { return written() >= 200; }, 30000));
    PrinterFrm->SuspendBtnClick(nullptr);
    ASSERT_TRUE(pump([&] { return hThreads[0] && hThreads[0]->Suspended(); }, 5000));
    const int held = written();
    pump([] { return false; }, 2000);
    EXPECT_EQ(written(), held) << "no sheet while paused";
    PrinterFrm->PrintBtnClick(nullptr);  // Print resumes a paused job
    ASSERT_TRUE(pump([&] { return !SmartForm->jobrunning(); }, 60000));
    ASSERT_TRUE(finish());
    SmartForm->Timer3Timer(nullptr);
    beat.stop();
    EXPECT_EQ(SmartForm->errorstr, "");
    EXPECT_EQ(PrinterFrm->PrintLabel->Caption, "3000/3000");
    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_TRUE(std::any_of(bar.begin(), bar.end(), [](int v) { return v > 0 && v < 200; }));
    EXPECT_EQ(Progress->ProgressBar1->Position, 200);
    // A window the job held would stop for whole seconds; a loaded machine
    // or a sanitizer build stretches a beat to a few hundred milliseconds.
    EXPECT_LE(longest, 1000) << "the window never blocked";
    // Parts of 1000 pages, each whole.
    int total = 0;
    for (const char* part : {"long.pdf", "long1.pdf", "long2.pdf"}) {
        SCOPED_TRACE(part);
        const std::string f = folder->path(part).toStdString();
        EXPECT_TRUE(testsupport::qpdfCheck(f));
        total += testsupport::pdfPageCount(f);
    }
    EXPECT_EQ(total, 3000);
    EXPECT_TRUE(QDir(folder->path("temp")).entryList(QDir::Files).isEmpty());

    // Stopped mid-job: it ends within a sheet and leaves a whole file.
    output = folder->path("stopped.pdf").toStdString();
    ASSERT_TRUE(SmartForm->MPDFPrint());
    ASSERT_TRUE(pump([&] { return written() >= 50; }, 30000));
    PrinterFrm->StopBtnClick(nullptr);
    const int atstop = written();
    ASSERT_TRUE(finish());
    const int pages = testsupport::pdfPageCount(output);
    EXPECT_GE(pages, atstop);
    EXPECT_LE(pages, atstop + 1);
    EXPECT_TRUE(testsupport::qpdfCheck(output));
    EXPECT_TRUE(QDir(folder->path("temp")).entryList(QDir::Files).isEmpty());
    printover = 0;
}
