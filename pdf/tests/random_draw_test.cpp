// Random lines and random grids drawn by the job: figures on the places of
// the grid, spot colours with the entry's own colour as alternate, cells and
// characters, refused grids, the frame restored on every way out, and the
// raster plates.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include "pdf/tests/code_fixture.h"
#include "pdf/tests/text_fixture.h"
#include "testsupport/element_page.h"
#include "testsupport/ghostscript_plates.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"

namespace {

using texttests::Cell;
using texttests::Job;

void placeline(hrandline& r, int type, const String& colours)
{
    r.classname = "randline";
    r.l = 20;
    r.t = 10;
    r.w = 40;
    r.h = 40;
    r.rows = 4;
    r.cols = 4;
    r.count = 60;
    r.type = type;
    r.thick = 0.5;
    r.len = 1.5;
    r.color = colours;
}

// Dots fall on the first ten places of the grid, measured from the box's
// centre to the right and upward in whole millimetres; nothing elsewhere.
TEST(DrawRandLine, DotsLandOnTheFirstTenPlacesOfTheGrid)
{
    Job j;
    Cell cell("randline.pdf");
    hrandline r;
    placeline(r, 3, "0_0_0_100");
    RandSeed = 7;
    j.job.DrawRandLine(cell.p, 0, 0, &r);
    cell.finish();
    const auto img = testsupport::renderPdfPageGray(cell.path, 0, 200);
    // The box's centre is at (40, 30) mm; place c is at (c mod 4 x 10,
    // c div 4 x 10) right and up of it; a dot covers the place's (-0.5,
    // -0.5) mm corner square of 0.5 mm.
    std::vector<std::pair<double, double>> places;
    for (int c = 0; c < 10; ++c) places.push_back({40 + (c % 4) * 10 - 0.5, 30 - (c / 4) * 10 + 0.5});
    int dark = 0, stray = 0;
    const double mm = 25.4 / 200;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y) > 128) continue;
            ++dark;
            const double xm = (x + 0.5) * mm, ym = (y + 0.5) * mm;
            bool near = false;
            for (auto [px, py] : places) near = near || (std::abs(xm - px) < 0.6 && std::abs(ym - py) < 0.6);
            stray += !near;
        }
    EXPECT_GT(dark, 0);
    EXPECT_EQ(stray, 0);
}

TEST(DrawRandLine, SameSeedSameFigures)
{
    std::string first;
    for (int run = 0; run < 2; ++run) {
        Job j;
        Cell cell("randline-seed.pdf");
        hrandline r;
        placeline(r, 4, "0_0_0_100:100_0_0_0:0_100_0_0:255_0_0:0_0_255:1_2_3:9_9_9");
        RandSeed = 11;
        j.job.DrawRandLine(cell.p, 0, 0, &r);
        cell.finish();
        const auto img = testsupport::renderPdfPageGray(cell.path, 0, 100);
        const std::string pixels(img.pixels.begin(), img.pixels.end());
        if (run == 0) first = pixels;
        else EXPECT_EQ(pixels, first);
    }
}

TEST(DrawRandLine, SpotColoursTakeTheEntrysOwnColourAsAlternate)
{
    testsupport::ProgramFolder folder;
    folder.write("spot.ini", "[COLOR]\n0_100_0_0=TavikRed|0.5\n");
    Job j;
    Cell cell("randline-spot.pdf");
    hrandline r;
    placeline(r, 1, "0_100_0_0");
    r.count = 3;
    j.job.DrawRandLine(cell.p, 0, 0, &r);
    cell.finish();
    std::string s;
    for (char c : testsupport::qdf(cell.path))
        if (!std::isspace(static_cast<unsigned char>(c))) s += c;
    EXPECT_NE(s.find("/Separation/TavikRed/DeviceCMYK"), std::string::npos);
    // The alternate's tint transform ends at the entry's own ink, magenta.
    EXPECT_NE(s.find("/C1[0100]"), std::string::npos);
    EXPECT_NE(s.find("0.5SCN"), std::string::npos);
    const auto plates = testsupport::separationNames(cell.path);
    EXPECT_NE(std::find(plates.begin(), plates.end(), "TavikRed"), plates.end());
}

TEST(DrawRandGrid, CellsThenOneCharacterEach)
{
    Job j;
    Cell cell("randgrid.pdf");
    hrandgrid g;
    g.classname = "randgrid";
    g.l = 20;
    g.t = 10;
    g.w = 60;
    g.h = 30;
    g.rows = 2;
    g.cols = 3;
    g.randomcolor = "0_0_0:255_0_0:0_0_100_0";
    j.job.DrawRandGrid(cell.p, 0, 0, &g);
    hrandgrid empty = g;  // no colours: the cells without characters
    empty.t = 42;
    empty.h = 10;
    empty.randomcolor = "";
    j.job.DrawRandGrid(cell.p, 0, 0, &empty);
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << (j.job.errors.empty() ? std::string() : j.job.errors[0].toStdString());
    std::string chars;
    for (char c : texttests::pdftotext(cell.path))
        if (!std::isspace(static_cast<unsigned char>(c))) chars += c;
    ASSERT_EQ(chars.size(), 6u) << chars;
    for (char c : chars) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)));
    // The borders of the grid: the element's box, split at 20 and 40 mm.
    const auto img = testsupport::renderPdfPageGray(cell.path, 0, 300);
    const auto ink = texttests::inkof(img, 300, 200);
    EXPECT_NEAR(ink.left, 20, 0.2);
    EXPECT_NEAR(ink.right, 80, 0.2);
    EXPECT_NEAR(ink.top, 10, 0.2);
    EXPECT_NEAR(ink.bottom, 52, 0.2);
}

// Refusals and failures leave the frame as it was: the element after them
// lands in its place.
TEST(DrawRandomElements, RefusedGridsAndBadColoursKeepTheFrame)
{
    Job j;
    Cell cell("random-fail.pdf");
    hrandline zero;
    placeline(zero, 1, "0_0_0_100");
    zero.cols = 0;
    j.job.DrawRandLine(cell.p, 0, 0, &zero);
    hrandgrid nogrid;
    nogrid.rows = 0;
    nogrid.cols = 3;
    j.job.DrawRandGrid(cell.p, 0, 0, &nogrid);
    EXPECT_EQ(j.job.errors.size(), 2u);
    hrandline bad;
    placeline(bad, 1, "1_2");
    bad.degree = 30;
    EXPECT_THROW(j.job.DrawRandLine(cell.p, 0, 0, &bad), EConvertError);
    hrandgrid badgrid;
    badgrid.l = 10;
    badgrid.t = 10;
    badgrid.w = badgrid.h = 10;
    badgrid.rows = badgrid.cols = 1;
    badgrid.degree = 45;
    badgrid.randomcolor = "1_2";
    EXPECT_THROW(j.job.DrawRandGrid(cell.p, 0, 0, &badgrid), EConvertError);
    PDF_setcolor(cell.p, "fill", "cmyk", 0, 0, 0, 1);
    hrandgrid after;
    after.l = 60;
    after.t = 40;
    after.w = 20;
    after.h = 10;
    after.rows = after.cols = 1;
    j.job.DrawRandGrid(cell.p, 0, 0, &after);
    cell.finish();
    // Only the turned cell of the failed grid and the last grid carry ink
    // below 25 mm from the top: the last grid at exactly its box.
    const auto img = testsupport::renderPdfPageGray(cell.path, 0, 300);
    const auto ink = texttests::inkof(img, 300, 200, 40, 30);
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.left, 60, 0.2);
    EXPECT_NEAR(ink.top, 40, 0.2);
    EXPECT_NEAR(ink.right, 80, 0.2);
    EXPECT_NEAR(ink.bottom, 50, 0.2);
}

// On the plates the dots land on the places of the turned grid, in the
// entry's ink and on no other plate; one plate takes the colour itself.
TEST(DrawRandLinePlates, DotsLandOnTheTurnedPlacesInTheirInk)
{
    struct Row {
        int planes, degree;
        const char* colour;
    };
    const Row rows[] = {{4, 0, "0_100_0_0"}, {4, 90, "0_100_0_0"}, {1, 0, "255_0_0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.planes) + " plates at " + std::to_string(row.degree));
        Job j;
        codetests::JobPlates plates(j, row.planes, 300);
        hrandline r;
        placeline(r, 3, row.colour);
        r.degree = row.degree;
        RandSeed = 7;
        j.job.DrawRandLine(nullptr, 0, 0, &r);
        EXPECT_TRUE(j.job.errors.empty());
        // A dot is the 0.5 mm square above the place's (-0.5, -0.5) mm
        // corner; the places and the dot turn about the box's centre (40, 30).
        const double rad = row.degree * M_PI / 180;
        std::vector<std::pair<double, double>> places;
        for (int c = 0; c < 10; ++c) {
            const double qx = (c % 4) * 10 - 0.5, qy = (c / 4) * 10 - 0.5 + 0.25;
            places.push_back({40 + qx * std::cos(rad) - qy * std::sin(rad), 30 - (qx * std::sin(rad) + qy * std::cos(rad))});
        }
        const QImage& img = plates.bitmap[row.planes == 4 ? 1 : 0].image();
        const double mm = 25.4 / 300;
        int dark = 0, stray = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) == qRgb(255, 255, 255)) continue;
                ++dark;
                if (row.planes == 1) {
                    EXPECT_EQ(img.pixel(x, y), qRgb(255, 0, 0));
                }
                const double xm = (x + 0.5) * mm, ym = (y + 0.5) * mm;
                bool near = false;
                for (auto [px, py] : places) near = near || (std::abs(xm - px) < 0.6 && std::abs(ym - py) < 0.6);
                stray += !near;
            }
        EXPECT_GT(dark, 0);
        EXPECT_EQ(stray, 0);
        if (row.planes == 4) {
            for (int k : {0, 2, 3}) {
                EXPECT_EQ(testsupport::countColor(plates.bitmap[k].image(), qRgb(255, 255, 255)),
                          img.width() * img.height())
                    << "plate " << k;
            }
        }
    }
}

// The grid on the plates: white cells cover the ink beneath, the borders are
// process black, every cell holds its character in the list's ink inside its
// inner box, and the grid turns with the element.
TEST(DrawRandGridPlates, CellsCoverAndCharactersSitInTheirCells)
{
    for (int degree : {0, 90}) {
        SCOPED_TRACE(degree);
        Job j;
        codetests::JobPlates plates(j, 4, 300);
        const double dpm = 300 / 25.4;
        QImage& black = plates.bitmap[3].image();
        black.fill(qRgb(0, 0, 0));  // full black ink beneath the whole label
        hrandgrid g;
        codetests::placebox(g, "randgrid", 25, 15, 30, 20, degree);
        g.rows = 2;
        g.cols = 3;
        g.randomcolor = "255_0_0";  // red: magenta and yellow ink
        j.job.DrawRandGrid(nullptr, 0, 0, &g);
        EXPECT_TRUE(j.job.errors.empty());
        // Black ink is gone inside the turned box but for the borders.
        const bool turned = degree == 90;
        const QRectF box = turned ? QRectF(30, 10, 20, 30) : QRectF(25, 15, 30, 20);
        int inside = 0, inked = 0;
        for (double y = box.top() + 0.3; y < box.bottom() - 0.3; y += 0.25)
            for (double x = box.left() + 0.3; x < box.right() - 0.3; x += 0.25, ++inside)
                inked += qGray(black.pixel(int(x * dpm), int(y * dpm))) < 128;
        EXPECT_GT(inked, 0);              // the inner borders
        EXPECT_LT(inked, inside / 10);    // the cells are white
        EXPECT_LT(qGray(black.pixel(int((box.left() - 1) * dpm), int(box.center().y() * dpm))), 128);
        // Magenta only inside the cells' inner boxes, some in every cell.
        const QImage& magenta = plates.bitmap[1].image();
        const double cw = 10, ch = 10;  // the unturned cells
        int cells[2][3] = {};
        int stray = 0;
        for (int y = 0; y < magenta.height(); ++y)
            for (int x = 0; x < magenta.width(); ++x) {
                if (qGray(magenta.pixel(x, y)) > 128) continue;
                // Back into the unturned box: u right, v down from its corner.
                const double dx = (x + 0.5) / dpm - 40, dy = (y + 0.5) / dpm - 25;
                const double u = (turned ? -dy : dx) + 15, v = (turned ? dx : dy) + 10;
                const int col = int(std::floor(u / cw)), rowi = int(std::floor(v / ch));
                const double cu = u - col * cw, cv = v - rowi * ch;
                if (col < 0 || col > 2 || rowi < 0 || rowi > 1 || cu < 0.8 || cu > 9.2 || cv < 0.8 || cv > 9.2) ++stray;
                else ++cells[rowi][col];
            }
        EXPECT_EQ(stray, 0);
        for (auto& r : cells)
            for (int n : r) EXPECT_GT(n, 20);
        EXPECT_EQ(testsupport::countColor(plates.bitmap[0].image(), qRgb(255, 255, 255)), magenta.width() * magenta.height());
    }
}

// A bad entry on the plates fails as in the PDF, with the cells drawn before
// it painted.
TEST(DrawRandomPlates, AFailedGridKeepsItsCells)
{
    Job j;
    codetests::JobPlates plates(j, 1, 300);
    hrandgrid g;
    codetests::placebox(g, "randgrid", 10, 10, 20, 10);
    g.rows = 1;
    g.cols = 2;
    g.randomcolor = "1_2";
    EXPECT_THROW(j.job.DrawRandGrid(nullptr, 0, 0, &g), EConvertError);
    const QRect ink = testsupport::inkBoxExcept(plates.bitmap[0].image(), qRgb(255, 255, 255));
    const double dpm = 300 / 25.4;
    EXPECT_NEAR(ink.left(), 10 * dpm, 2);
    EXPECT_NEAR(ink.top(), 10 * dpm, 2);
    EXPECT_NEAR(ink.right(), 30 * dpm, 2);
    EXPECT_NEAR(ink.bottom(), 20 * dpm, 2);
    hrandline r;
    placeline(r, 1, "0_0_0:x_1_2");
    r.count = 40;
    EXPECT_THROW(j.job.DrawRandLine(nullptr, 0, 0, &r), EConvertError);
}

}  // namespace
