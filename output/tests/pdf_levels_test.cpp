// The seven zoom levels of a PDF background and its plate list, on PDFs that
// Ghostscript made from the PostScript fixtures.
#include <QDir>
#include <gtest/gtest.h>

#include "model/color_convert.h"
#include "model/pdf_levels.h"
#include "model/pdf_pages.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"

namespace {

std::string fixture(const char* name) { return std::string(TAVIK_TEST_DIR) + "/fixtures/" + name; }

class PdfLevels : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    String pdf(const char* ps, const char* name) {
        std::string out = folder.path(name).toStdString(), report;
        EXPECT_TRUE(testsupport::psToPdf(fixture(ps), out, &report)) << report;
        return QString::fromStdString(out);
    }
};

// A4 (209.9 × 297.04 mm): levels 1 to 4 are rendered at their resolution,
// levels 5 and 6 show level 4's bitmaps; every zoom band finds its level.
TEST_F(PdfLevels, A4KeepsEveryLevelsSlotAndReusesLevel4) {
    String file = pdf("a4_red.ps", "a4.pdf");
    TPdfLevels levels;
    ASSERT_TRUE(levels.renderlevel0(file, 1));
    EXPECT_EQ(mpdfbmp[0], nullptr);  // taken
    EXPECT_EQ(levels.imageforzoom(0, 2.0), levels.image(0));  // only level 0 yet
    int scale = 0;
    ASSERT_TRUE(levels.buildlevels(file, 209.9f, 297.04f, 0, &scale));
    EXPECT_EQ(scale, 400);
    ASSERT_EQ(levels.count(), 7);
    EXPECT_EQ(levels.colorlist, "");

    const struct {
        double bl;
        int level, width;  // the level drawn and its bitmap's width (595 pt at its dpi, rounded up)
    } bands[] = {{0.25, 1, 207}, {0.5, 2, 414}, {0.75, 3, 620}, {1.0, 0, 827},
                 {1.5, 4, 1240}, {2.0, 4, 1240}, {4.0, 4, 1240}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.bl);
        TBitmap* img = levels.imageforzoom(0, b.bl);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img, levels.image(b.level));
        EXPECT_EQ(img->Width, b.width);
        // The red rectangle's centre (200, 250 pt from the bottom left).
        int dpi = TPdfLevels::levelscales[b.level];
        auto* px = static_cast<const unsigned char*>(img->ScanLine[img->Height - 250 * dpi / 72]) + 3 * (200 * dpi / 72);
        EXPECT_EQ(px[0], 0);
        EXPECT_EQ(px[2], 255);
    }
    EXPECT_EQ(levels.image(5), levels.image(4));
    EXPECT_EQ(levels.image(6), levels.image(4));
    EXPECT_EQ(levels.imageforzoom(0, 1.2), nullptr);

    TList list;
    levels.fill(&list);
    EXPECT_EQ(list.Count(), 7);
}

TEST_F(PdfLevels, TwoPagesAndTheirPlates) {
    setrepval(100);  // black text as the black plate, as the colour editor sets it
    String file = pdf("plates.ps", "plates.pdf");
    folder.writeBytes("1big.bmp", "old");
    TPdfLevels levels;
    ASSERT_TRUE(levels.renderlevel0(file, 2));
    int scale = 0;
    ASSERT_TRUE(levels.buildlevels(file, 99.84f, 99.84f, 1, &scale));
    ASSERT_EQ(levels.count(), 14);
    // Page i of level k at i + k·n; 100 mm pages are rendered at every level.
    for (int k = 0; k < 7; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(levels.image(k * 2)->Width, (283 * TPdfLevels::levelscales[k] + 71) / 72);  // whole pixels, rounded up
        EXPECT_NE(levels.image(k * 2), levels.image(k * 2 + 1));
        EXPECT_EQ(levels.imageforzoom(1, TPdfLevels::levelscales[k] / 100.0), levels.image(k * 2 + 1));
    }
    EXPECT_EQ(levels.colorlist, "0_0_0_100:100_0_0_0;");
    EXPECT_FALSE(QFile::exists(folder.path("1big.bmp")));
    setrepval(0);
}

TEST_F(PdfLevels, FailuresKeepNothingEmpty) {
    TPdfLevels levels;
    EXPECT_FALSE(levels.renderlevel0(folder.path("missing.pdf"), 1));
    EXPECT_EQ(levels.count(), 0);
    EXPECT_FALSE(levels.buildlevels(folder.path("missing.pdf"), 10, 10, 0, nullptr));
    // A page count beyond what was rendered takes nothing.
    String file = pdf("a4_red.ps", "a4.pdf");
    EXPECT_FALSE(levels.renderlevel0(file, 2));
    EXPECT_EQ(levels.count(), 0);
    // The file disappears after level 0: the other levels show level 0.
    ASSERT_TRUE(levels.renderlevel0(file, 1));
    QFile::remove(file.qt());
    EXPECT_FALSE(levels.buildlevels(file, 209.9f, 297.04f, 0, nullptr));
    ASSERT_EQ(levels.count(), 7);
    for (int k = 0; k < 7; k++) EXPECT_EQ(levels.image(k), levels.image(0));
}

}  // namespace
