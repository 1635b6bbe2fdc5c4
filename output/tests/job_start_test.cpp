// Starting a job from the main window: the worker gets the window's values
// and its own copy of the settings, the window keeps serving messages while
// it runs, and the end and the error reach the window's handlers.
#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>

#include "app/job_globals.h"
#include "app/smartform.h"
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
    vcl::SetMessageBoxHook(nullptr);
}
