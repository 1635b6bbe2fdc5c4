// Starting a job from the main window: the worker gets the window's values
// and its own copy of the settings, the window keeps serving messages while
// it runs, and the end and the error reach the window's handlers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "base/credentials.h"
#include "app/job_globals.h"
#include "app/smartform.h"
#include "datatools/datatools_forms.h"
#include "layout/cut_form.h"
#include "layout/imposition_form.h"
#include "layout/o2n_form.h"
#include "layout/page_set_form.h"
#include "model/pages.h"
#include "pdf/tests/text_fixture.h"
#include "pdflib.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"

namespace {

class RecordingForm : public TSmartForm {
public:
    using TSmartForm::TSmartForm;
    std::vector<UINT> seen;
    void PDFEndEvent(TMessage& m) override { seen.push_back(m.Msg); }
    void PDFError(TMessage& m) override { seen.push_back(m.Msg); }
};

// A job of one design page without elements and `records` data records.
hpages* job(int records)
{
    auto* p = new hpages();
    p->count = 1;
    p->page = new hpage*[1];
    p->page[0] = new hpage();
    p->page[0]->colnamelist = new TStringList();
    p->page[0]->colnamelist->Add("id");
    p->page[0]->m_pDataTable = new TStringList();
    for (int i = 1; i <= records; ++i) p->page[0]->m_pDataTable->Add(IntToStr(i));
    p->page[0]->recordcnt = records;
    return p;
}

// Message boxes answered by `hook` while the guard lives: a test that fails
// an assertion midway leaves no hook of its own to the next test.
struct AnsweredBoxes {
    explicit AnsweredBoxes(vcl::MessageBoxHook hook) { vcl::SetMessageBoxHook(std::move(hook)); }
    ~AnsweredBoxes() { vcl::SetMessageBoxHook(nullptr); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;
};

// A program folder whose design.ini turns tracing on, message boxes
// answered for the test's length.
struct TracingFolder : testsupport::ProgramFolder {
    TracingFolder()
    {
        testsupport::ensureQtApplication("output_tests");
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([](const String&, const String&, int) { return IDOK; });
        TIniFile(String(path("design.ini"))).WriteString("QRCODE", "outsql", "1");
    }
    ~TracingFolder() { vcl::SetMessageBoxHook(nullptr); }
};

}  // namespace

TEST(JobStart, RunsTheJobAndReportsItsEnd)
{
    testsupport::ensureQtApplication("output_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    std::vector<std::string> boxes;
    AnsweredBoxes answered([&](const String& text, const String&, int) {
        boxes.push_back(text.toStdString());
        return IDOK;
    });
    RecordingForm form(nullptr);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    struct Case {
        const char* name;
        int previewchk, maxsize;
        bool badfolder;
        std::vector<UINT> messages;
        int pages;  // of the output; -1: none written
    } cases[] = {
        {"file job", 0, 50, false, {}, 4},
        {"preview", 2, 50, false, {WM_PDFEND}, 4},
        {"unwritable output folder", 0, 50, true, {WM_PDFERROR}, -1},
        {"capacity below the least", 0, 4, false, {}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        form.seen.clear();
        form.PageWidth = 40;
        form.PageHeight = 20;
        form.recordcnt = 4;
        form.previewchk = k.previewchk;
        form.maxsize = k.maxsize;
        form.percnt = 3;
        form.cut = 1;
        form.cutbak = 0;
        form.outfile = folder.path(k.badfolder ? "no/such/out.pdf" : "out.pdf").toStdString();
        QFile::remove(folder.path("out.pdf"));
        QFile::remove(folder.path("temp/print0.pdf"));
        form.pages = job(4);
        form.PrintPDF();
        EXPECT_EQ(form.seen, k.messages);
        EXPECT_EQ(threadalivecnt.load(), 0);
        EXPECT_EQ(hThreads[0], nullptr);
        std::string out = folder.path(k.previewchk ? "temp/print0.pdf" : "out.pdf").toStdString();
        if (k.pages < 0) {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
        } else {
            EXPECT_TRUE(testsupport::qpdfCheck(out));
            EXPECT_EQ(testsupport::pdfPageCount(out), k.pages);
            EXPECT_EQ(form.errorstr, "");
            EXPECT_EQ(form.pages, nullptr);
            EXPECT_EQ(form.cut, 0);  // put back from its backup
        }
        if (k.badfolder) {
            EXPECT_EQ(form.errorstr.toStdString().rfind("无法写入输出文件：", 0), 0u);
        }
        EXPECT_EQ(boxes.size(), k.maxsize < 5 ? 1u : 0u);
        boxes.clear();
        delete form.pages;
        form.pages = nullptr;
    }

    // After a file job the imposition dialog gets its rows and columns back,
    // each to its own box.
    std::unique_ptr<TImposition> imposition(Imposition = new TImposition(nullptr));
    std::unique_ptr<TCutForm> cutform(CutForm = new TCutForm(nullptr));
    std::unique_ptr<TPageSetForm> pageset(PageSetForm = new TPageSetForm(nullptr));
    std::unique_ptr<To2nfrm> o2n(o2nfrm = new To2nfrm(nullptr));
    form.previewchk = 0;
    form.maxsize = 50;
    form.outfile = folder.path("out.pdf").toStdString();
    form.irownum1 = 3;
    form.icolnum1 = 2;
    form.pages = job(4);
    form.PrintPDF();
    EXPECT_EQ(Imposition->rownum, 3);
    EXPECT_EQ(Imposition->colnum, 2);
    EXPECT_EQ(Imposition->RowNum->Value, 3);
    EXPECT_EQ(Imposition->ColNum->Value, 2);
    EXPECT_TRUE(boxes.empty());

    // A one-to-n set-up that cannot share its cells out is refused with a
    // message; nothing is started.
    // Ticked as a template would leave them, without opening their dialogs.
    for (TCheckBox* box : {CutForm->O2nBox, PageSetForm->ImpositeChk}) {
        auto click = box->OnClick;
        box->OnClick = nullptr;
        box->Checked = true;
        box->OnClick = click;
    }
    Imposition->colnum = 4;
    Imposition->rownum = 2;
    o2nfrm->rows->Text = "1";
    o2nfrm->cols->Text = "1";
    o2nfrm->num->Text = "1";
    QFile::remove(folder.path("out.pdf"));
    form.pages = job(4);
    form.PrintPDF();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("一对多"), std::string::npos) << boxes[0];
    EXPECT_FALSE(QFile::exists(folder.path("out.pdf")));
    EXPECT_EQ(threadalivecnt.load(), 0);
    o2n.reset();
    pageset.reset();
    cutform.reset();
    imposition.reset();
    Imposition = nullptr;
    CutForm = nullptr;
    PageSetForm = nullptr;
    o2nfrm = nullptr;
}

// A text naming a global variable prints the value the variable window
// held when the job started.
TEST(JobStart, TextsGetTheGlobalVariablesOfTheJobsStart)
{
    testsupport::ensureQtApplication("output_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    AnsweredBoxes answered([](const String&, const String&, int) { return IDOK; });
    texttests::jobfonts();
    std::unique_ptr<TVarfrm> vars(Varfrm = new TVarfrm(nullptr));
    Varfrm->VarGrid->RowCount = 3;
    Varfrm->VarGrid->Cells[0][1] = "batch";
    Varfrm->VarGrid->Cells[1][1] = "B-7";
    Varfrm->VarGrid->Cells[0][2] = "line";
    Varfrm->VarGrid->Cells[1][2] = "\"); x(\"";
    RecordingForm form(nullptr);
    form.PageWidth = 100;
    form.PageHeight = 60;
    form.maxsize = 50;
    form.outfile = folder.path("out.pdf").toStdString();
    form.recordcnt = 1;
    form.pages = job(1);
    auto* t = new htext();
    texttests::plain(*t, "[batch] [line]");
    t->expstr = "[batch] + \" \" + [line]";
    hpage* pg = form.pages->page[0];
    pg->object = new hobject*[1]{t};
    pg->count = 1;
    form.PrintPDF();
    EXPECT_TRUE(form.seen.empty()) << form.errorstr.toStdString();
    const std::string text = texttests::pdftotext(folder.path("out.pdf").toStdString());
    EXPECT_NE(text.find("B-7 \"); x(\""), std::string::npos) << text;
    Varfrm = nullptr;
}

// With tracing on, the job's trace statements go to output/qrcode.sql,
// made afresh for each job; a job that cannot make the file does not start.
TEST(JobStart, TraceFileOfTheJobsCodes)
{
    TracingFolder folder;
    RecordingForm form(nullptr);
    form.PageWidth = 40;
    form.PageHeight = 20;
    form.maxsize = 50;
    form.outfile = folder.path("out.pdf").toStdString();
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "output folder blocked by a file" : "trace file made");
        QFile::remove(folder.path("out.pdf"));
        if (blocked) {
            QDir(folder.path("output")).removeRecursively();
            folder.write("output", "a file where the folder belongs");
        } else {
            folder.write("output/qrcode.sql", "left by an earlier job");
        }
        form.seen.clear();
        form.errorstr = "";
        form.recordcnt = 2;
        form.pages = job(2);
        form.PrintPDF();
        EXPECT_EQ(threadalivecnt.load(), 0);
        if (blocked) {
            EXPECT_EQ(form.seen, std::vector<UINT>{WM_PDFERROR});
            EXPECT_EQ(form.errorstr.toStdString(), ("无法创建文件：" + folder.path("output/qrcode.sql")).toStdString());
            EXPECT_FALSE(QFile::exists(folder.path("out.pdf")));
            delete form.pages;
            form.pages = nullptr;
        } else {
            EXPECT_TRUE(form.seen.empty());
            EXPECT_EQ(form.errorstr, "");
            EXPECT_TRUE(QFile::exists(folder.path("out.pdf")));
            EXPECT_EQ(QFileInfo(folder.path("output/qrcode.sql")).size(), 0) << "made afresh";
        }
    }
}

// A job started from the window traces its random codes with the window's
// platform address taken off their data, and digit-mode codes with the
// token of the credentials file (never design.ini's); without that token a
// digit-mode code is refused with the job's message, not printed untraced.
TEST(JobStart, RandomCodesTraceWithTheWindowsAddressAndTheDigitToken)
{
    TracingFolder folder;
    // Not where the token is read.
    TIniFile(String(folder.path("design.ini"))).WriteString("QRCODE", "digittoken", "zzzzzz9999999999");
    RecordingForm form(nullptr);
    form.PageWidth = 40;
    form.PageHeight = 20;
    form.maxsize = 50;
    form.outfile = folder.path("out.pdf").toStdString();
    form.batchid = "42";
    form.corpid = "7";
    form.qrurl = "https://t.example";
    for (int k = 0; k < 10; ++k) {
        form.bmpmap[k] = std::make_unique<TBitmap>();
        form.bmpmap[k]->LoadFromFile(String(folder.path(QString("pic/bmp/%1.bmp").arg(k))));
    }
    struct Case {
        const char* name;
        int shwu;
        const char* token;  // in the credentials file; null: none
        std::vector<std::string> heads;
    } cases[] = {
        {"normal mode", 0, nullptr,
         {"values (0,42,'10000000000000000001',", "values (0,42,'10000000000000000002',"}},
        {"digit mode", 1, "abcdef0123456789",
         {"values ('10000000000000000001','abcdef0123456789',", "values ('10000000000000000002','abcdef0123456789',"}},
        {"digit mode without a token", 1, nullptr, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QFile::remove(folder.path("credentials.ini"));
        if (k.token) {
            TCredentials c;
            c.WriteString("QRCODE", "digittoken", k.token);
            c.UpdateFile();
        }
        form.shwu = k.shwu;
        form.seen.clear();
        form.errorstr = "";
        form.recordcnt = 2;
        form.pages = job(2);
        hpage* pg = form.pages->page[0];
        pg->m_pDataTable->Clear();
        for (const char* v : {"https://t.example/10000000000000000001", "https://t.example/10000000000000000002"})
            pg->m_pDataTable->Add(v);
        auto* q = new hrandqr();
        q->classname = "randqr";
        q->l = 2, q->t = 2, q->w = q->h = 16;
        q->colname = "id";
        q->level = 1;
        q->qrtype = 2;
        q->randomnum = 3;
        q->ramdomcolorarr[0] = 0x0000c0, q->ramdomcolorarr[1] = 0x008000, q->ramdomcolorarr[2] = 0xc00000;
        pg->object = new hobject*[1]{q};
        pg->count = 1;
        form.PrintPDF();
        EXPECT_EQ(threadalivecnt.load(), 0);
        QFile f(folder.path("output/qrcode.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (k.heads.empty()) {
            EXPECT_EQ(form.seen, std::vector<UINT>{WM_PDFERROR});
            EXPECT_GT(form.errorstr.Pos("digittoken"), 0) << form.errorstr.toStdString();
            EXPECT_EQ(form.errorstr.Pos("zzzzzz"), 0) << "design.ini's value is neither read nor shown";
            EXPECT_EQ(lines.size(), 1) << "nothing traced";
            continue;
        }
        EXPECT_TRUE(form.seen.empty()) << form.errorstr.toStdString();
        ASSERT_EQ(lines.size(), 3) << "two statements";
        for (size_t i = 0; i < k.heads.size(); ++i)
            EXPECT_NE(lines[qsizetype(i)].toStdString().find(k.heads[i]), std::string::npos) << lines[qsizetype(i)].toStdString();
    }
}

// The unattended mode: a job an outside caller prepared runs when the
// window is activated, on the window's thread, with the sheet and the
// imposition its records give (no dialog is read); the least capacity of
// the designer does not apply.
TEST(JobStart, UnattendedJobRunsOnActivation)
{
    testsupport::ensureQtApplication("output_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    int boxes = 0;
    AnsweredBoxes answered([&](const String&, const String&, int) {
        ++boxes;
        return IDOK;
    });
    RecordingForm form(nullptr);
    form.PageWidth = 30;
    form.PageHeight = 20;
    form.recordcnt = 6;
    form.maxsize = 4;
    form.outfile = folder.path("out.pdf").toStdString();
    form.pages = job(6);
    form.pages->width = 80;
    form.pages->height = 25;
    form.pages->page[0]->colnum = 2;
    form.pages->page[0]->rownum = 1;
    form.pages->page[0]->pagestep = 2;  // two records left out after each sheet
    isBrisol = 2;
    form.FormActivate(nullptr);
    EXPECT_EQ(isBrisol, 1);
    isBrisol = 0;
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(form.seen.empty()) << form.errorstr.toStdString();
    const std::string out = folder.path("out.pdf").toStdString();
    ASSERT_TRUE(testsupport::qpdfCheck(out));
    ASSERT_EQ(testsupport::pdfPageCount(out), 2);
    auto size = testsupport::pdfPageSize(out, 0);
    EXPECT_NEAR(size.width / 2.83465, 80, 0.05);
    EXPECT_NEAR(size.height / 2.83465, 25, 0.05);
    EXPECT_EQ(threadalivecnt.load(), 0);
}

// When the design's pages are the pages of a background PDF and the record
// table has a row per page, each page is printed as often as its row's
// quantity says, up to the first quantity of 0; otherwise every record
// prints every page.
TEST(JobStart, BackgroundPagesByQuantity)
{
    testsupport::ensureQtApplication("output_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    AnsweredBoxes answered([](const String&, const String&, int) { return IDOK; });
    std::unique_ptr<TRecordFrm> records(RecordFrm = new TRecordFrm(nullptr));
    RecordFrm->StringGrid1->RowCount = 4;  // a header row and three records
    RecordFrm->StringGrid1->ColCount = 4;  // three label columns and one field
    RecordingForm form(nullptr);
    form.PageWidth = 40;
    form.PageHeight = 20;
    form.maxsize = 50;
    form.outfile = folder.path("out.pdf").toStdString();
    struct Case {
        int seq_num_index, pdfpagecnt;
        std::vector<int> quantities;
        int pages;
    } cases[] = {
        {0, 3, {1, 2, 1}, 4},
        {0, 3, {2, 0, 5}, 2},
        {-1, 3, {1, 2, 1}, 9},  // no quantity column
        {0, 2, {1, 2, 1}, 9},   // the background has other pages than the table rows
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.seq_num_index << " " << k.pdfpagecnt << " " << k.pages);
        form.seen.clear();
        form.seq_num_index = k.seq_num_index;
        form.pdfpagecnt = k.pdfpagecnt;
        form.recordcnt = 3;
        form.pages = job(3);
        hpages* p = form.pages;
        auto** three = new hpage*[3]{p->page[0], new hpage(), new hpage()};
        delete[] p->page;
        p->page = three;
        p->count = 3;
        for (size_t i = 0; i < k.quantities.size(); ++i) p->page[0]->rowcnt[i] = k.quantities[i];
        form.PrintPDF();
        EXPECT_TRUE(form.seen.empty()) << form.errorstr.toStdString();
        EXPECT_EQ(testsupport::pdfPageCount(folder.path("out.pdf").toStdString()), k.pages);
    }
    RecordFrm = nullptr;
}

// A layout job: each layout gets its own grid, its cells counted to fill the
// job's sheet when it has one cell, its records times its copies.
TEST(JobStart, LayoutJobGridsPerLayout)
{
    testsupport::ensureQtApplication("output_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    AnsweredBoxes answered([](const String&, const String&, int) { return IDOK; });
    RecordingForm form(nullptr);
    form.PageWidth = 20;
    form.PageHeight = 10;
    form.maxsize = 50;
    form.recordcnt = 7;
    form.outfile = folder.path("out.pdf").toStdString();
    form.pages = job(7);
    hpages* p = form.pages;
    p->type = 1;
    p->width = 50;
    p->height = 30;
    auto** two = new hpage*[2]{p->page[0], new hpage()};
    delete[] p->page;
    p->page = two;
    p->count = 2;
    for (hpage* L : {p->page[0], p->page[1]}) {
        L->w = 20;
        L->h = 10;
    }
    // No records: the layout counts copies x sides records, and prints each
    // as often as its copies (3 x 3 labels), as the job start's steps say.
    p->page[1]->copies = 3;
    form.PrintPDF();
    EXPECT_TRUE(form.seen.empty()) << form.errorstr.toStdString();
    // 2 x 3 cells fit the sheet: seven records take two sheets, the nine
    // labels of the second layout two more.
    const std::string out = folder.path("out.pdf").toStdString();
    ASSERT_TRUE(testsupport::qpdfCheck(out));
    EXPECT_EQ(testsupport::pdfPageCount(out), 4);
    auto size = testsupport::pdfPageSize(out, 3);
    EXPECT_NEAR(size.width / 2.83465, 50, 0.05);
    EXPECT_NEAR(size.height / 2.83465, 30, 0.05);
}

// A layout of imported page files: its cells take the sides in their plain
// order whatever imposition order the layout asks, each cell showing its
// side's page of the file.
TEST(JobStart, LayoutOfImportedPagesInPlainOrder)
{
    testsupport::ensureQtApplication("output_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    AnsweredBoxes answered([](const String&, const String&, int) { return IDOK; });
    // Page 1 inks the label's top-left quarter, page 2 its bottom-right one.
    const double k = 2.83465;
    const std::string art = folder.path("art.pdf").toStdString();
    {
        PDF* w = PDF_new();
        ASSERT_EQ(PDF_begin_document(w, art.c_str(), 0, ""), 1);
        for (int page = 0; page < 2; ++page) {
            PDF_begin_page_ext(w, 20 * k, 10 * k, "");
            PDF_scale(w, k, k);
            PDF_setcolor(w, "fill", "cmyk", 0, 0, 0, 1);
            PDF_rect(w, page ? 10 : 0, page ? 0 : 5, 10, 5);
            PDF_fill(w);
            PDF_end_page_ext(w, "");
        }
        PDF_end_document(w, "");
        PDF_delete(w);
    }
    RecordingForm form(nullptr);
    form.PageWidth = 20;
    form.PageHeight = 10;
    form.maxsize = 50;
    form.outfile = folder.path("out.pdf").toStdString();
    form.pages = job(0);
    hpages* p = form.pages;
    p->type = 1;
    p->width = 40;
    p->height = 20;
    hpage* L = p->page[0];
    L->w = 20;
    L->h = 10;
    L->filename = String(art);
    L->pagecnt = 2;
    // Columns first: without the plain order side 1 would land below side 0.
    L->vlevel = 1;
    L->hlevel = 2;
    L->olevel = 3;
    form.PrintPDF();
    EXPECT_TRUE(form.seen.empty()) << form.errorstr.toStdString();
    const std::string out = folder.path("out.pdf").toStdString();
    ASSERT_TRUE(testsupport::qpdfCheck(out));
    ASSERT_EQ(testsupport::pdfPageCount(out), 1);
    const int dpi = 50;
    auto img = testsupport::renderPdfPageGray(out, 0, dpi);
    auto dark = [&](double xmm, double ymm) {
        return img.at(int(xmm / 25.4 * dpi), int(ymm / 25.4 * dpi)) < 128;
    };
    // Top row: side 0 (page 1), then side 1 (page 2).
    EXPECT_TRUE(dark(5, 2.5));
    EXPECT_FALSE(dark(15, 7.5));
    EXPECT_TRUE(dark(35, 7.5));
    EXPECT_FALSE(dark(25, 2.5));
}

// A one-up job (imposition off) makes the sheet 1 x 1 and puts it back at the
// end: 3 x 8 labels of 60 x 40 mm asked for on A4, of which 3 x 6 fit, come
// back as 3 x 8 in the boxes (what a template stores) with the 3 x 6 grid in
// use, not cut down to 3 x 6 in the boxes.
TEST(JobStart, AOneUpJobGivesTheAskedCountsBack)
{
    testsupport::ensureQtApplication("output_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    TSmartForm form(nullptr);
    TSmartForm* const before = SmartForm;
    SmartForm = &form;
    std::unique_ptr<TImposition> imposition(Imposition = new TImposition(nullptr));
    std::unique_ptr<TCutForm> cutform(CutForm = new TCutForm(nullptr));
    form.PageWidth = 60;
    form.PageHeight = 40;
    Imposition->WidthEdt->Text = "210";
    Imposition->HeightEdt->Text = "297";
    Imposition->RadioButton1->Checked = true;
    Imposition->ColNum->Value = 3;
    Imposition->RowNum->Value = 8;
    Imposition->Calc();
    ASSERT_EQ(Imposition->colnum, 3);
    ASSERT_EQ(Imposition->rownum, 6);  // 6 mm margins, 3 mm gaps

    form.saveoneup();
    EXPECT_EQ(Imposition->RowNum->Value, 1);
    form.savedsheet = {};  // the output dialog was confirmed: the job's end restores
    form.restoreimposition();
    EXPECT_EQ(Imposition->ColNum->Value, 3);
    EXPECT_EQ(Imposition->RowNum->Value, 8);
    EXPECT_EQ(Imposition->colnum, 3);
    EXPECT_EQ(Imposition->rownum, 6);
    EXPECT_EQ(Imposition->WidthEdt->Text, String("210"));
    SmartForm = before;
    Imposition = nullptr;
    CutForm = nullptr;
}
