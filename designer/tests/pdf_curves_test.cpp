// The PDF tools of the window: text turned into outlines by Ghostscript
// (checked with pdffonts, qpdf and MuPDF against the source), its file names,
// failures that end within their bound, and the odd/even command run on two
// files Ghostscript made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "designer/pdf_curves.h"
#include "designer/tests/canvas_window.h"
#include "layout/parity_form.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/tool_run.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"
#include "testsupport/modal_guard.h"

namespace {

// These tests drive the window's two PDF commands from the menu click to the files left on disk.
// makepdf turns PostScript into a source PDF inside the test folder, a dialog hook answers the
// file dialog with a path, and the click on Ncurve or Nparity does the work. The outcome is read
// from outside: message boxes collected in boxes, files present or absent, the font table, page
// texts and rendered pixels. The hook must be set before the click, and boxes must be cleared
// before a second click whose messages are counted.
class PdfTools : public canvastest::CanvasWindow {
protected:
    void TearDown() override
    {
        // The hook is not a member of the fixture, so it would go on answering dialogs in later
        // tests if it were left set.
        vcl::SetDialogHook(nullptr);
        CanvasWindow::TearDown();
    }
    // A PDF of one page per text, made by Ghostscript from PostScript.
    std::string makepdf(const QString& name, const std::vector<std::string>& pages)
    {
        std::ostringstream ps;
        ps << "%!PS\n/Helvetica findfont 28 scalefont setfont\n";
        // Each text goes unescaped into a PostScript string, so it must not hold a backslash or an
        // unbalanced parenthesis.
        for (const std::string& p : pages) ps << "72 600 moveto (" << p << ") show showpage\n";
        const std::string psfile = folder.path(name + ".ps").toStdString(), pdf = folder.path(name).toStdString();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Ghostscript reads it.
        std::ofstream(psfile) << ps.str();
        std::string report;
        // A gtest ASSERT cannot be used here because it returns nothing, and this method returns a
        // string.
        EXPECT_TRUE(testsupport::psToPdf(psfile, pdf, &report)) << report;
        return pdf;
    }
    // The open dialog answers with `path` (or is cancelled when it is empty).
    void choose(const std::string& path)
    {
        // The path is captured by value because the hook runs long after this call has returned.
        vcl::SetDialogHook([path](TCommonDialog* d) {
            auto* open = dynamic_cast<TOpenDialog*>(d);
            if (!open || path.empty()) return false;
            open->FileName = String(path);
            return true;
        });
    }
    bool exists(const QString& rel) const { return QFile::exists(folder.path(rel)); }
    // The fonts pdffonts lists (its table after the two heading lines).
    static int fonts(const std::string& pdf)
    {
        auto r = testsupport::runTool({"pdffonts", pdf});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        int lines = 0;
        std::istringstream in(r.output);
        for (std::string line; std::getline(in, line);) ++lines;
        // A PDF without fonts leaves just the headings, 2 - 2 = 0. Empty output would give -2, so
        // it cannot pass for "no fonts".
        return lines - 2;
    }
    static std::vector<std::string> pagetexts(const std::string& pdf)
    {
        std::vector<std::string> out;
        for (const auto& words : testsupport::pdfWords(pdf)) {
            std::string t;
            // Words are joined without spaces, so expected page texts must be written without them
            // too.
            for (const auto& w : words) t += w.text;
            out.push_back(t);
        }
        return out;
    }
};

TEST_F(PdfTools, TheResultNameChangesOnlyThePdfEnding)
{
    // Only the last ending counts, in any case, and it comes back in lower case. A ".pdf" inside a
    // directory name stays, and a name without the ending gets one.
    const std::pair<const char*, const char*> rows[] = {
        {"/d/a.pdf", "/d/a曲.pdf"},
        {"/d/A.PDF", "/d/A曲.pdf"},
        {"/d/b.Pdf", "/d/b曲.pdf"},
        {"/d/x.pdf_1/c.pdf", "/d/x.pdf_1/c曲.pdf"},
        {"/d/x.pdf_1/c", "/d/x.pdf_1/c曲.pdf"},
        {"/d/a.pdf.pdf", "/d/a.pdf曲.pdf"},
    };
    for (auto [chosen, result] : rows) EXPECT_EQ(curvename(chosen).toStdString(), result) << chosen;

    const auto args = curveargs("/d/in.pdf", "/p/temp/curve.pdf");
    for (const char* a : {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNoOutputFonts", "-r1200", "-sDEVICE=pdfwrite",
                          "-sOutputFile=/p/temp/curve.pdf"})
        EXPECT_NE(std::find(args.begin(), args.end(), a), args.end()) << a;
    // Ghostscript handles its arguments in order, so options placed after the input file would
    // come too late for it.
    EXPECT_EQ(args.back(), "/d/in.pdf");
}

TEST_F(PdfTools, TextBecomesOutlinesThatLookLikeTheSource)
{
    for (const char* name : {"a.pdf", "A.PDF"}) {
        SCOPED_TRACE(name);
        const std::string source = makepdf(name, {"Curves 123"});
        // Without a font in the source, finding none in the result would prove nothing.
        ASSERT_GT(fonts(source), 0);
        choose(source);
        form->Ncurve->Click();
        // gtest evaluates the streamed part only on failure, so front() is never called on an
        // empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        const std::string result = curvename(String(source)).toStdString();
        ASSERT_TRUE(QFile::exists(QString::fromStdString(result)));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(source)));
        EXPECT_EQ(fonts(result), 0);
        std::string report;
        EXPECT_TRUE(testsupport::qpdfCheck(result, &report)) << report;
        // The same picture: dark pixels at the same places, allowing for
        // the outlines' own anti-aliasing at the glyph edges.
        auto a = testsupport::renderPdfPageGray(source, 0, 72), b = testsupport::renderPdfPageGray(result, 0, 72);
        ASSERT_GT(a.width, 0);
        ASSERT_EQ(a.width, b.width);
        // Both sizes must agree before the loop uses one index for the two pixel buffers.
        ASSERT_EQ(a.height, b.height);
        int dark = 0, differ = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            dark += a.pixels[i] < 128;
            differ += std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 96;
        }
        // The lower bound keeps two blank pages from passing as equal. The limit below scales with
        // the text: 250 dark pixels give 250 / 10 = 25, so at most 24 may differ.
        EXPECT_GT(dark, 100);
        EXPECT_LT(differ, dark / 10);
        // The working copies are in temp/ and gone afterwards.
        EXPECT_FALSE(exists("temp/source.pdf"));
        EXPECT_FALSE(exists("temp/curve.pdf"));
    }
}

TEST_F(PdfTools, AFailingGhostscriptEndsWithinItsBoundWithAMessage)
{
    const std::string source = makepdf("f.pdf", {"x"});
    const QString result = QString::fromStdString(curvename(String(source)).toStdString());
    struct Row {
        const char* what;
        // A runner takes the place of the Ghostscript call: it gets the arguments, may fill the
        // report and returns the exit code.
        std::function<int(const std::vector<std::string>&, std::string*)> runner;
    };
    const Row rows[] = {
        {"an error code", [](const std::vector<std::string>&, std::string* p) {
             *p = "Unrecoverable error";
             return -100;
         }},
        {"no file written", [](const std::vector<std::string>&, std::string*) { return 0; }},
    };
    // The wait is cut to 1.5 s, and the 5 s checked below leaves room for a slow machine.
    form->curvewaitms = 1500;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        boxes.clear();
        form->curverunner = r.runner;
        choose(source);
        QElapsedTimer clock;
        clock.start();
        form->Ncurve->Click();
        EXPECT_LT(clock.elapsed(), 5000);
        // The second row returns 0 without writing anything, so a good exit code alone must not
        // count as success.
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(QFile::exists(result));
        EXPECT_FALSE(exists("temp/source.pdf"));
    }

    // The real interpreter on a file that is no PDF.
    form->curverunner = nullptr;
    ASSERT_TRUE(folder.writeBytes("bad.pdf", QByteArray(2000, '\x07')));
    boxes.clear();
    choose(folder.path("bad.pdf").toStdString());
    form->Ncurve->Click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(exists("bad曲.pdf"));
}

TEST_F(PdfTools, AFifoOrACancelledDialogWritesNothing)
{
    const std::string fifo = folder.path("pipe.pdf").toStdString();
    // Opening a FIFO that has no writer blocks the reader, so a command that simply opened the
    // chosen file would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    bool ran = false;
    form->curverunner = [&ran](const std::vector<std::string>&, std::string*) {
        ran = true;
        return 0;
    };
    choose(fifo);
    form->Ncurve->Click();
    EXPECT_EQ(boxes.size(), 1u);
    // The refusal has to come before the runner is called, not from its failure.
    EXPECT_FALSE(ran);
    boxes.clear();
    // An empty path makes the hook return false, which stands for Cancel: no message is expected
    // this time.
    choose("");
    form->Ncurve->Click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ran);
}

TEST_F(PdfTools, TheOddEvenCommandMergesTwoFiles)
{
    testsupport::ModalExpected modal;  // the merge dialog is confirmed by a timer
    // FParity is a global that may already exist. That is also why the timer's lambda below can
    // use it without a capture.
    if (!FParity) FParity = new TFParity(nullptr);
    // Three pages against two leave o3 without a partner, so interleaving must end with it.
    const std::string odd = makepdf("odd.pdf", {"o1", "o2", "o3"}), even = makepdf("even.pdf", {"e1", "e2"});
    struct Row {
        bool append;
        std::vector<std::string> pages;
    };
    const Row rows[] = {
        {false, {"o1", "e1", "o2", "e2", "o3"}},
        {true, {"o1", "o2", "o3", "e1", "e2"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.append ? "append" : "interleave");
        FParity->Edit1->Text = String(odd);
        FParity->Edit2->Text = String(even);
        FParity->CheckBox1->Checked = r.append;
        const std::string out = folder.path(r.append ? "appended.pdf" : "merged.pdf").toStdString();
        vcl::SetDialogHook([out](TCommonDialog* d) {
            auto* save = dynamic_cast<TSaveDialog*>(d);
            if (!save) return false;
            save->FileName = String(out);
            return true;
        });
        // The timer is queued before the click because the click does not return while the modal
        // dialog is open. The dialog's own event loop then fires it.
        QTimer::singleShot(0, [] { FParity->Confirm->Click(); });
        form->Nparity->Click();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        std::string report;
        EXPECT_TRUE(testsupport::qpdfCheck(out, &report)) << report;
        EXPECT_EQ(pagetexts(out), r.pages);
    }
}

}  // namespace
