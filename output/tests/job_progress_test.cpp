// The window's side of a job's end, through its messages: a finished part of
// the temporary documents merged into the output with its cut-mark and
// die-line twins, parts that end at their boundary and the next one resumed,
// the part packed into an archive (checked with 7z, unzip and qpdf) with the
// PDF removed only after a good pack, and the job event that lays the
// background PDF under the design.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "model/trans_edit.h"
#include "dialogs/bardatabind.h"
#include "model/myimage.h"
#include "output/output_forms.h"
#include "output/printer_form.h"
#include "pdflib.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/program_folder.h"
#include "testsupport/qt_app.h"
#include "testsupport/tool_run.h"
#include "vcl/dialogs.h"
#include "vcl/messages.h"

namespace {

// Where a page's one black square lies across the page: the main documents
// carry it at the left, the cut-mark twins in the middle, the die-line twins
// at the right.
enum Mark { left, middle, right };

class JobProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureQtApplication("output_tests");
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        if (!BardataBind) BardataBind = new TBardataBind(nullptr);
        form = std::make_unique<TSmartForm>(nullptr);
        form->threadcount = 1;
        QDir().mkpath(folder.path("temp"));
    }
    void TearDown() override
    {
        form.reset();
        vcl::SetMessageBoxHook(nullptr);
    }
    std::string path(const QString& rel) const { return folder.path(rel).toStdString(); }
    // A temporary document of pages `from` to `from` + count − 1: page k is
    // (100 + k) × 60 points, so the merged page sizes tell which pages came
    // and in which order.
    void document(const QString& rel, int from, int count, Mark mark = left) const
    {
        PDF* p = PDF_new();
        const std::string name = path(rel);
        EXPECT_NE(PDF_begin_document(p, name.c_str(), 0, ""), -1);
        for (int k = from; k < from + count; ++k) {
            const double w = 100 + k;
            PDF_begin_page_ext(p, w, 60, "");
            PDF_setcolor(p, "fill", "rgb", 0, 0, 0, 0);
            PDF_rect(p, mark == left ? 5 : mark == middle ? w / 2 - 5 : w - 15, 25, 10, 10);
            PDF_fill(p);
            PDF_end_page_ext(p, "");
        }
        PDF_end_document(p, "");
        PDF_delete(p);
    }
    std::vector<int> pages(const QString& rel) const
    {
        std::vector<int> got;
        const std::string name = path(rel);
        for (int i = 0, n = testsupport::pdfPageCount(name); i < n; ++i)
            got.push_back(int(testsupport::pdfPageSize(name, i).width + 0.5) - 100);
        return got;
    }
    // Where MuPDF draws the square of page `index`.
    Mark markof(const QString& rel, int index) const
    {
        auto img = testsupport::renderPdfPageGray(path(rel), index, 72);
        int sum = 0, n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y) < 128) sum += x, ++n;
        EXPECT_GT(n, 0) << rel.toStdString() << " " << index;
        const double cx = n ? double(sum) / n : -1;
        return cx < img.width / 3.0 ? left : cx < img.width * 2 / 3.0 ? middle : right;
    }
    void valid(const QString& rel) const
    {
        std::string report;
        EXPECT_TRUE(testsupport::qpdfCheck(path(rel), &report)) << rel.toStdString() << report;
    }
    bool there(const QString& rel) const { return QFile::exists(folder.path(rel)); }
    void send(int part, int first) { SendMessage(form.get(), WM_PDFPROGRESS, WPARAM(part), LPARAM(first)); }

    testsupport::ProgramFolder folder;
    std::unique_ptr<TSmartForm> form;
    std::vector<std::string> messages;
};

// A part ends where it is full; the next message goes on from the page
// where it stopped, in the document it stopped in, and a document is
// deleted only once all its pages are merged.
TEST_F(JobProgress, APartEndsAtItsBoundaryAndTheNextResumes)
{
    form->outfile = folder.path("job.pdf");
    form->opercnt = 2;
    // Nothing asked: nothing happens.
    document("temp/print0_0.pdf", 0, 3);
    document("temp/print0_1.pdf", 3, 1);
    send(0, 0);
    EXPECT_FALSE(there("job.pdf"));
    // Numbers far past any job name no file and take no time.
    send(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    EXPECT_TRUE(QDir(folder.path("")).entryList({"job*"}).isEmpty());

    send(0, 1);
    EXPECT_EQ(pages("job.pdf"), (std::vector<int>{0, 1}));
    valid("job.pdf");
    EXPECT_TRUE(there("temp/print0_0.pdf"));  // its third page is the next part's
    EXPECT_TRUE(there("temp/print0_1.pdf"));
    EXPECT_EQ(form->resumepage, 2);
    // The second part is full with the last page: it is ended once, whole.
    send(1, 1);
    EXPECT_EQ(pages("job1.pdf"), (std::vector<int>{2, 3}));
    valid("job1.pdf");
    EXPECT_FALSE(there("temp/print0_0.pdf"));
    EXPECT_FALSE(there("temp/print0_1.pdf"));
    EXPECT_EQ(form->resumepage, 0);
    EXPECT_FALSE(there("job2.pdf"));

    // A part that fills up with the end of a document leaves the next one
    // whole for the next part.
    document("temp/print0_0.pdf", 0, 2);
    document("temp/print0_1.pdf", 2, 1);
    send(0, 1);
    EXPECT_EQ(pages("job.pdf"), (std::vector<int>{0, 1}));
    EXPECT_FALSE(there("temp/print0_0.pdf"));
    EXPECT_TRUE(there("temp/print0_1.pdf"));
    EXPECT_EQ(form->resumepage, 0);
    send(1, 2);
    EXPECT_EQ(pages("job1.pdf"), (std::vector<int>{2}));
    EXPECT_FALSE(there("temp/print0_1.pdf"));

    // No part size: 1000 pages a part, kept.
    form->opercnt = 0;
    document("temp/print0_0.pdf", 0, 3);
    send(0, 1);
    EXPECT_EQ(pages("job.pdf"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(form->opercnt, 1000);
    EXPECT_TRUE(messages.empty());
}

// The output dialog's orientation turns every page: east swaps the box and
// puts the square of the page's left edge at its top.
TEST_F(JobProgress, TheOutputDialogsOrientationTurnsThePages)
{
    auto printer = std::make_unique<TPrinterFrm>(nullptr);
    PrinterFrm = printer.get();
    ASSERT_NE(PrinterFrm->RotateBox, nullptr);
    ASSERT_GE(PrinterFrm->RotateBox->Items()->Count(), 4);
    form->outfile = folder.path("turned.pdf");
    const struct {
        int index;
        bool swapped;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        PrinterFrm->RotateBox->ItemIndex = c.index;
        document("temp/print0_0.pdf", 100, 1);  // 200 × 60 points
        send(0, 1);
        const auto size = testsupport::pdfPageSize(path("turned.pdf"), 0);
        EXPECT_NEAR(size.width, c.swapped ? 60 : 200, 0.5);
        EXPECT_NEAR(size.height, c.swapped ? 200 : 60, 0.5);
        valid("turned.pdf");
        // Where the square of the upright page's left end lands.
        auto img = testsupport::renderPdfPageGray(path("turned.pdf"), 0, 72);
        int sx = 0, sy = 0, n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y) < 128) sx += x, sy += y, ++n;
        ASSERT_GT(n, 0);
        const double cx = double(sx) / n / img.width, cy = double(sy) / n / img.height;
        const double along[] = {cx, cy, 1 - cx, 1 - cy};  // east: the left end at the top
        EXPECT_LT(along[c.index], 0.2) << cx << " " << cy;
    }
    EXPECT_TRUE(messages.empty());
    PrinterFrm = nullptr;
}

// The cut-mark twin (asked for by a "_c.pdf" beside the output) and the
// die-line twin (the xz setting) are merged page for page beside the output
// under their own names; a twin that is missing fails the merge and keeps
// every temporary document.
TEST_F(JobProgress, CutMarkAndDieLineTwinsAreMergedBesideTheOutput)
{
    const struct Case {
        const char* name;
        bool cutmarks, dieline, complete;
    } cases[] = {
        {"cut marks", true, false, true},
        {"die line", false, true, true},
        {"both", true, true, true},
        {"die line without its twin", false, true, false},
    };
    form->outfile = folder.path("job.pdf");
    form->opercnt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        for (const char* f : {"job.pdf", "job_c.pdf", "job_刀版.pdf", "job_bak.pdf"}) folder.remove(f);
        if (c.cutmarks) folder.writeBytes("job_c.pdf", "cut marks");
        form->xz = c.dieline ? 1 : 0;
        const QString inputs[][3] = {{"temp/print0_0.pdf", "temp/print0_0_c.pdf", "temp/print0_0_bak.pdf"},
                                     {"temp/print0_1.pdf", "temp/print0_1_c.pdf", "temp/print0_1_bak.pdf"}};
        for (int i = 0; i < 2; ++i) {
            document(inputs[i][0], i * 2, 2 - i, left);
            document(inputs[i][1], i * 2, 2 - i, middle);
            if (c.complete || i == 0) document(inputs[i][2], i * 2, 2 - i, right);
        }
        send(0, 1);
        if (!c.complete) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("print0_1_bak.pdf"), std::string::npos) << messages[0];
            for (const char* f : {"job.pdf", "job_bak.pdf", "job.pdf.part", "job_bak.pdf.part"}) EXPECT_FALSE(there(f)) << f;
            for (int i = 0; i < 2; ++i) EXPECT_TRUE(there(inputs[i][0]));
            EXPECT_TRUE(there(inputs[0][2]));
            for (int i = 0; i < 2; ++i)
                for (int k = 0; k < 3; ++k) folder.remove(inputs[i][k]);
            continue;
        }
        EXPECT_TRUE(messages.empty());
        struct Output {
            QString name;
            bool made;
            Mark mark;
        } outputs[] = {{"job.pdf", true, left}, {"job_刀版.pdf", c.cutmarks, middle}, {"job_bak.pdf", c.dieline, right}};
        for (const Output& o : outputs) {
            SCOPED_TRACE(o.name.toStdString());
            ASSERT_EQ(there(o.name), o.made);
            if (!o.made) continue;
            valid(o.name);
            EXPECT_EQ(pages(o.name), (std::vector<int>{0, 1, 2}));
            for (int page = 0; page < 3; ++page) EXPECT_EQ(markof(o.name, page), o.mark) << page;
        }
        // Every merged document goes with its twins; a twin nobody asked
        // for is no input and stays.
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(there(inputs[i][0]));
            EXPECT_EQ(there(inputs[i][1]), !c.cutmarks);
            EXPECT_EQ(there(inputs[i][2]), !c.dieline);
            for (int k = 0; k < 3; ++k) folder.remove(inputs[i][k]);
        }
    }
    form->xz = 0;
}

// With the zip flag each merged part is packed into the output's base name,
// the part number and ".zip", under its own name; the PDF goes only once
// the archiver has said the archive is whole. A pack that fails says so
// and keeps the PDF (and an earlier archive of that name).
TEST_F(JobProgress, TheZipFlagPacksThePartAndRemovesThePdfOnlyAfterAGoodPack)
{
    form->outfile = folder.path("标签.pdf");
    form->opercnt = 0;
    form->zipflag = 1;
    auto listing = [&](const QString& zip) {
        auto r = testsupport::runTool({"7z", "l", "-slt", path(zip)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> names;
        for (size_t at = 0; (at = r.output.find("\nPath = ", at)) != std::string::npos;) {
            at += 8;
            names.push_back(r.output.substr(at, r.output.find('\n', at) - at));
        }
        if (!names.empty()) names.erase(names.begin());  // the archive itself
        return names;
    };

    // An archiver that cannot start, one that fails (its archive's place is
    // taken by a folder), and one that leaves a file but says it failed:
    // the PDF stays, whole.
    folder.writeBytes("标签0.zip", "an earlier job's archive");
    folder.writeBytes("halfway", "#!/bin/sh\necho half > \"$5\"\nexit 1\n");
    QFile::setPermissions(folder.path("halfway"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        const char* name;
        QString archiver;
        bool blocked;
        const char* says;
    } failures[] = {
        {"no archiver", "/nonexistent/7za", false, "无法启动压缩程序"},
        {"archiver fails", "7za", true, "返回 2"},
        {"archiver fails after writing", folder.path("halfway"), false, "返回 1"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        messages.clear();
        form->archiver = String(f.archiver);
        if (f.blocked) QDir().mkpath(folder.path("标签0.zip.part"));
        document("temp/print0_0.pdf", 0, 2);
        send(0, 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("打包失败"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(f.says), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("标签.pdf"), std::string::npos) << messages[0];
        EXPECT_EQ(pages("标签.pdf"), (std::vector<int>{0, 1}));
        valid("标签.pdf");
        QFile earlier(folder.path("标签0.zip"));
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("an earlier job's archive"));
        QDir(folder.path("标签0.zip.part")).removeRecursively();
        EXPECT_FALSE(there("标签0.zip.part"));
    }

    // A good pack replaces the earlier archive; the PDF in it is the one
    // the merge wrote, byte for byte.
    messages.clear();
    form->archiver = "7za";
    QFile kept(folder.path("标签.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray written = kept.readAll();
    kept.close();
    document("temp/print0_0.pdf", 0, 2);
    send(0, 1);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(there("标签.pdf"));
    EXPECT_FALSE(there("标签0.zip.part"));
    ASSERT_TRUE(there("标签0.zip"));
    EXPECT_EQ(listing("标签0.zip"), std::vector<std::string>{"标签.pdf"});
    QDir().mkpath(folder.path("out"));
    auto x = testsupport::runTool({"unzip", "-q", path("标签0.zip"), "-d", path("out")});
    ASSERT_EQ(x.exitCode, 0) << x.output;
    valid("out/标签.pdf");
    EXPECT_EQ(pages("out/标签.pdf"), (std::vector<int>{0, 1}));
    QFile unpacked(folder.path("out/标签.pdf"));
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), written);

    // The next part's archive takes its number.
    document("temp/print0_0.pdf", 0, 1);
    send(1, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(listing("标签1.zip"), std::vector<std::string>{"标签1.pdf"});
    EXPECT_FALSE(there("标签1.pdf"));
}

// The job event lays the PDF named by pdfname under the design as a
// template's background is laid: the design and its page size stay, a
// picture with an expression shows what lies under it.
TEST_F(JobProgress, TheJobEventLaysTheBackgroundUnderTheDesign)
{
    std::string report;
    const std::string a4 = path("a4.pdf");
    ASSERT_TRUE(testsupport::psToPdf(std::string(TAVIK_TEST_DIR) + "/fixtures/a4_red.ps", a4, &report)) << report;
    form->PageWidth = 209.9f;
    form->PageHeight = 297.04f;
    auto* img = new TMyImage(form.get());
    img->Name = "PICTURE1";
    img->Parent = form->Scroll0;
    img->expstr = "[name]";
    img->l = 50, img->t = 180, img->w = 20, img->h = 10;  // over the red rectangle
    img->Picture()->Bitmap->SetSize(8, 8);
    img->Picture()->Bitmap->image().fill(qRgb(0, 255, 0));

    // No file: nothing changes.
    form->pdfname = folder.path("missing.pdf");
    SendMessage(form.get(), WM_PDFEVENT, 0, 0);
    EXPECT_EQ(form->PDFImage->Count(), 0);
    EXPECT_EQ(img->Picture()->Bitmap->image().pixel(4, 4) & 0xffffff, 0x00ff00u);
    EXPECT_TRUE(form->Enabled);

    form->pdfname = String(a4);
    SendMessage(form.get(), WM_PDFEVENT, 0, 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form->FindComponent("PICTURE1"), img);
    EXPECT_EQ(form->PageControl1->PageCount(), 1);
    EXPECT_FLOAT_EQ(form->PageWidth, 209.9f);
    EXPECT_EQ(form->PDFImage->Count(), 1);
    EXPECT_EQ(form->print, 4);
    const QImage crop = img->Picture()->Bitmap->image();
    EXPECT_EQ(crop.width(), form->mmtoscreen(80, true));
    EXPECT_EQ(crop.pixel(crop.width() / 2, crop.height() / 2) & 0xffffff, 0xff0000u);
    ASSERT_TRUE(form->Timer1->Enabled);
    form->Timer1->Fire();
    EXPECT_TRUE(form->Enabled);
}

}  // namespace
