// Starting a job from the main window: the worker gets the window's values
// and its own copy of the settings, the window keeps serving messages while
// it runs, and the end and the error reach the window's handlers.
#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>

#include "app/job_globals.h"
#include "app/smartform.h"
#include "layout/cut_form.h"
#include "layout/imposition_form.h"
#include "layout/o2n_form.h"
#include "layout/page_set_form.h"
#include "model/pages.h"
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

}  // namespace

TEST(JobStart, RunsTheJobAndReportsItsEnd)
{
    testsupport::ensureQtApplication("output_tests");
    vcl::EnsureGlobals();
    testsupport::ProgramFolder folder;
    std::vector<std::string> boxes;
    vcl::SetMessageBoxHook([&](const String& text, const String&, int) {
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
    vcl::SetMessageBoxHook(nullptr);
    o2n.reset();
    pageset.reset();
    cutform.reset();
    imposition.reset();
    Imposition = nullptr;
    CutForm = nullptr;
    PageSetForm = nullptr;
    o2nfrm = nullptr;
}
