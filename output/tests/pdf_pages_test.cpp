// Page rendering with MuPDF against mutool draw, on PDFs that Ghostscript made
// from the PostScript fixtures.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <string>

#include "model/pdf_pages.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"

namespace {

using testsupport::runTool;

std::string fixture(const char* name) { return std::string(TAVIK_TEST_DIR) + "/fixtures/" + name; }

// The rendered bitmaps sit in the mpdfbmp slots, which outlive a single test, so each test must
// start and end with the slots emptied or one test's pages would show up in the next.
class PdfPages : public ::testing::Test {
protected:
    void SetUp() override {
        // The reference lets the slot itself be nulled after the delete; without that the next
        // pass would delete the same bitmap twice. Empty slots are harmless, since deleting null
        // does nothing.
        for (TBitmap*& b : mpdfbmp) {
            delete b;
            b = nullptr;
        }
    }
    void TearDown() override { SetUp(); }

    // The PDF made from a fixture, at rel inside the program folder.
    std::string pdf(const char* ps, const QString& rel) {
        // rel may name a subfolder, such as the Chinese one below, and it has to exist before the
        // PDF is written into it.
        QDir().mkpath(QFileInfo(folder.path(rel)).path());
        std::string out = folder.path(rel).toStdString(), report;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value; the path comes back even when the conversion failed.
        EXPECT_TRUE(testsupport::psToPdf(fixture(ps), out, &report)) << report;
        return out;
    }
    // What mutool draw makes of a page, as RGB.
    QImage mutool(const std::string& file, int page, int dpi) {
        // Each call reuses this one PNG, so the image is loaded before returning.
        std::string png = folder.path("mutool.png").toStdString();
        auto r = runTool({"mutool", "draw", "-q", "-c", "rgb", "-r", std::to_string(dpi), "-o", png, file,
                          std::to_string(page)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Same format as rgbOf, because QImage equality compares formats as well as pixels.
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB888);
    }
    QString log() const {
        QFile f(folder.path("log/tavik.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    testsupport::ProgramFolder folder{false};
};

// The bitmap's B, G, R bytes, as an RGB image.
QImage rgbOf(TBitmap* b) {
    QImage img(b->Width, b->Height, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); y++) {
        // Go row by row: QImage pads rows to 4 bytes, so 827 pixels take 2484 bytes, not 2481.
        auto* src = static_cast<const unsigned char*>(b->ScanLine[y]);
        unsigned char* dst = img.scanLine(y);
        for (int x = 0; x < img.width(); x++) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return img;
}

TEST_F(PdfPages, A4At100DpiMatchesMutoolWithBgrBytes) {
    std::string file = pdf("a4_red.ps", "a4.pdf");
    ASSERT_EQ(getbitmap(100, QString::fromStdString(file)), 0);
    ASSERT_NE(mpdfbmp[0], nullptr);
    EXPECT_EQ(mpdfbmp[1], nullptr);
    EXPECT_EQ(pdfcnt, 1);
    EXPECT_EQ(pdfwidth, 595);
    EXPECT_EQ(pdfheight, 842);
    TBitmap* b = mpdfbmp[0];
    // Part pixels round up: 595 pt at 100 dpi is 826.4, so 827, and 842 pt is 1169.4, so 1170.
    EXPECT_EQ(b->Width, 827);
    EXPECT_EQ(b->Height, 1170);
    EXPECT_EQ(b->PixelFormat, pf24bit);
    // PDF heights count from the bottom and scan lines from the top: 250 pt is 347 pixels, hence
    // row 823; 200 pt is column 277, at 3 bytes a pixel.
    auto* red = static_cast<const unsigned char*>(b->ScanLine[1170 - 250 * 100 / 72]) + 3 * (200 * 100 / 72);
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 255);
    auto* white = static_cast<const unsigned char*>(b->ScanLine[10]) + 30;
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[1], 255);
    EXPECT_EQ(white[2], 255);
    EXPECT_EQ(rgbOf(b), mutool(file, 1, 100));
}

TEST_F(PdfPages, TwelvePagesGiveTenBitmapsAndPageTensSize) {
    std::string file = pdf("twelve_pages.ps", "twelve.pdf");
    // At 72 dpi a point is one pixel, so bitmap widths and page sizes can be compared directly.
    ASSERT_EQ(getbitmap(72, QString::fromStdString(file)), 0);
    EXPECT_EQ(pdfcnt, 12);
    EXPECT_EQ(pdfwidth, 300);
    EXPECT_EQ(pdfheight, 400);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        ASSERT_NE(mpdfbmp[i], nullptr);
        // Page ten is the wider one, and its 300 is what pdfwidth reported above, while pdfcnt
        // still counts all twelve pages.
        EXPECT_EQ(mpdfbmp[i]->Width, i == 9 ? 300 : 200);
        EXPECT_EQ(rgbOf(mpdfbmp[i]), mutool(file, i + 1, 72));
    }
    // A second run frees what the first left in the slots and refills them.
    ASSERT_EQ(getbitmap(36, QString::fromStdString(file)), 0);
    // Half the resolution halves page one's 200 pixels, which tells a new bitmap from the earlier
    // one.
    EXPECT_EQ(mpdfbmp[0]->Width, 100);
}

TEST_F(PdfPages, ChineseAndRelativePathsOpenInBoth) {
    std::string file = pdf("two_pages.ps", "中文目录/back.pdf");
    ASSERT_EQ(getbitmap(72, QString::fromStdString(file)), 0);
    EXPECT_EQ(pdfcnt, 2);
    EXPECT_EQ(mpdfbmp[1]->Width, 100);
    EXPECT_EQ(mpdfbmp[1]->Height, 200);

    // Relative names are the program folder's, whatever the current folder.
    QString cwd = QDir::currentPath();
    // Up to the restore below, the checks are EXPECTs: an ASSERT would leave the test early and
    // keep the whole process in the temporary folder.
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(getbitmap(72, "中文目录/back.pdf"), 0);
    // This text is no image, so the size check on page one passes only if the file was
    // overwritten.
    folder.writeBytes("1back.Png", "stale");
    EXPECT_EQ(splitPdfToPng(72, "中文目录/"), 0);
    QDir::setCurrent(cwd);

    QImage one(folder.path("1back.Png")), two(folder.path("2back.Png"));
    EXPECT_EQ(one.size(), QSize(200, 100));
    EXPECT_EQ(two.size(), QSize(100, 200));
    EXPECT_FALSE(QFile::exists(folder.path("3back.Png")));
    EXPECT_EQ(one.convertToFormat(QImage::Format_RGB888), mutool(file, 1, 72));
    EXPECT_EQ(two.pixelColor(10, 190), QColor(0, 0, 255));
}

TEST_F(PdfPages, FailuresAreLoggedAndKeepThePreviousState) {
    std::string good = pdf("a4_red.ps", "a4.pdf");
    // Sets the state that the failing calls must leave alone.
    ASSERT_EQ(getbitmap(10, QString::fromStdString(good)), 0);
    folder.writeBytes("bad.pdf", "this is not a PDF file at all");
    struct Row {
        const char* what;
        int result;
    };
    // The initialisers run here, in order, so all three failures have happened before any check
    // below.
    const Row rows[] = {
        {"missing", getbitmap(72, folder.path("nope.pdf"))},
        {"not a pdf", getbitmap(72, folder.path("bad.pdf"))},
        {"missing back.pdf", splitPdfToPng(72, folder.path("empty/") + "/")},
    };
    for (const Row& r : rows) EXPECT_EQ(r.result, 1) << r.what;
    EXPECT_EQ(pdfcnt, 1);
    // The size is in points: at 10 dpi the bitmap is far narrower, yet the width stays 595.
    EXPECT_EQ(pdfwidth, 595);
    EXPECT_TRUE(log().contains("cannot open document")) << log().toStdString();
}

}  // namespace
