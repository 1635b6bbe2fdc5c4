// Shape elements drawn by the job: the shapes' geometry (never turned), the
// fill in the line colour's space, spot colours on plates of their own, the
// pattern tile in its cell, and the raster plates.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QImage>

#include "pdf/tests/code_fixture.h"
#include "testsupport/element_page.h"
#include "testsupport/ghostscript_plates.h"
#include "vcl/graphics.h"

namespace {

using texttests::Cell;
using texttests::Job;

void placeshape(hshape& s, TLineShape kind, double l, double t, double w, double h)
{
    codetests::placebox(s, "shape", l, t, w, h);
    s.Shape = kind;
    s.pen_width = 1;
    s.fcolor = "0_0_0_100";
    s.bcolor = "0_0_0_100";
    s.Pen = new TPen();
    s.Brush = new TBrush();
}

TEST(DrawShape, EveryKindLiesInItsBoxUnturned)
{
    struct Row {
        TLineShape kind;
        double l, t, w, h;
        double bottom;  // a circle follows the width only
    };
    const Row rows[] = {
        {lsRect, 20, 10, 30, 20, 30},       {lsSquare, 10, 10, 20, 20, 30},
        {lsEllipse, 20, 15, 40, 20, 35},    {lsCircle, 30, 10, 40, 20, 50},
        {lsRoundRect, 20, 10, 50, 30, 40},  {lsRoundSquare, 20, 10, 30, 30, 40},
        {lsHorLine, 10, 30, 60, 10, 30},    {lsVertLine, 40, 10, 20, 40, 50},
        {lsLeftDiagonal, 10, 10, 60, 40, 50}, {lsRightDiagonal, 10, 10, 60, 40, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.kind));
        Job j;
        Cell cell("shape.pdf");
        hshape s;
        placeshape(s, r.kind, r.l, r.t, r.w, r.h);
        s.degree = 30;  // shapes are never turned
        s.x1 = 5;
        j.job.DrawShape(cell.p, 0, 0, &s);
        cell.finish();
        const auto ink = texttests::inkof(testsupport::renderPdfPageGray(cell.path, 0, 300), 300, 128);
        ASSERT_TRUE(ink.any);
        const double tol = 0.4;
        const bool vertical = r.kind == lsVertLine, horizontal = r.kind == lsHorLine;
        const double cx = r.l + r.w / 2, cy = r.t + r.h / 2;
        EXPECT_NEAR(ink.left, vertical ? cx : r.l, tol);
        EXPECT_NEAR(ink.right, vertical ? cx : r.l + r.w, tol);
        EXPECT_NEAR(ink.top, horizontal ? cy : r.kind == lsCircle ? cy - r.w / 2 : r.t, tol);
        EXPECT_NEAR(ink.bottom, horizontal ? cy : r.kind == lsCircle ? cy + r.w / 2 : r.bottom, tol);
        EXPECT_EQ(s.degree, 0);
    }
}

// Without a fill colour of its own a shape fills in its line colour, read
// in the line colour's space (red stays red).
TEST(DrawShape, EmptyFillTakesTheLineColour)
{
    Job j;
    Cell cell("shape-fill.pdf");
    hshape s;
    placeshape(s, lsRect, 20, 10, 30, 20);
    s.fcolor = "255_0_0";
    s.bcolor = "";
    j.job.DrawShape(cell.p, 0, 0, &s);
    cell.finish();
    const auto rgb = testsupport::renderPdfPageRgb(cell.path, 0, 50);
    const uint8_t* c = rgb.at(int(35 / 25.4 * 50), int(20 / 25.4 * 50));
    EXPECT_GT(c[0], 200);
    EXPECT_LT(c[1], 60);
    EXPECT_LT(c[2], 60);
}

TEST(DrawShape, SpotLineAndFillGoOnTheirOwnPlates)
{
    Job j;
    Cell cell("shape-spot.pdf");
    hshape s;
    placeshape(s, lsRect, 20, 10, 30, 20);
    s.pen_width = 4;
    s.fcolor = "0_100_0_0";
    s.fspotcolor = "TavikLine";
    s.bcolor = "100_0_0_0";
    s.bspotcolor = "TavikFill";
    j.job.DrawShape(cell.p, 0, 0, &s);
    cell.finish();
    const auto names = testsupport::separationNames(cell.path);
    EXPECT_NE(std::find(names.begin(), names.end(), "TavikLine"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "TavikFill"), names.end());
}

// The tile's picture fills its cell of 25.4 / xlines by 25.4 / ylines mm,
// made once for the writer's document.
TEST(DrawShape, PatternTileLiesInItsCell)
{
    const std::string png = texttests::tempfile("tile.png");
    QImage tile(20, 20, QImage::Format_RGB32);
    tile.fill(Qt::black);
    ASSERT_TRUE(tile.save(QString::fromStdString(png)));
    Job j;
    Cell cell("shape-pattern.pdf");
    hshape s;
    placeshape(s, lsRect, 20, 10, 30, 20);
    s.Transparent = true;  // a patterned rectangle is filled anyway
    s.pattern = String(png);
    s.xlines = 10;
    s.ylines = 5;
    j.job.DrawShape(cell.p, 0, 0, &s);
    const int first = s.patternid;
    EXPECT_GE(first, 0);
    j.job.DrawShape(cell.p, 0, 0, &s);
    EXPECT_EQ(s.patternid, first);
    cell.finish();
    const auto img = testsupport::renderPdfPageGray(cell.path, 0, 100);
    // The inside is dark: each cell holds its black tile (fitted by its
    // width, 2.54 x 2.54 in a 2.54 x 5.08 cell).
    int dark = 0, all = 0;
    for (double y = 12; y < 28; y += 0.5)
        for (double x = 22; x < 48; x += 0.5, ++all) dark += img.at(int(x / 25.4 * 100), int(y / 25.4 * 100)) < 128;
    EXPECT_GT(dark, all / 3);
    EXPECT_LT(dark, all);
}

TEST(DrawShapePlates, InksGoToTheirPlatesAndOnePlateTakesTheColour)
{
    for (int planes : {4, 1}) {
        SCOPED_TRACE(planes);
        Job j;
        codetests::JobPlates plates(j, planes, 100);
        TBitmap* plate = plates.bitmap;
        hshape s;
        placeshape(s, lsRoundRect, 20, 10, 30, 20);
        s.x1 = 3;
        s.fcolor = "0_0_255";  // RGB: through rgbtocmyk on four plates
        s.bcolor = "";
        j.job.DrawShape(nullptr, 0, 0, &s);
        const QImage& first = plate[0].image();
        const QRect box = testsupport::inkBoxExcept(first, qRgb(255, 255, 255), 20);
        // The rounded rectangle is its own box.
        EXPECT_NEAR(box.left(), 20 / 25.4 * 100, 2.0);
        EXPECT_NEAR(box.top(), 10 / 25.4 * 100, 2.0);
        EXPECT_NEAR(box.right(), 50 / 25.4 * 100, 2.0);
        EXPECT_NEAR(box.bottom(), 30 / 25.4 * 100, 2.0);
        const QPoint in(int(35 / 25.4 * 100), int(20 / 25.4 * 100));
        if (planes == 1) {
            EXPECT_EQ(first.pixel(in), qRgb(0, 0, 255));
        } else {
            // Blue is cyan and magenta ink, no yellow.
            EXPECT_LT(qGray(plate[0].image().pixel(in)), 60);
            EXPECT_LT(qGray(plate[1].image().pixel(in)), 60);
            EXPECT_EQ(plate[2].image().pixel(in), qRgb(255, 255, 255));
        }
    }
}

// A transparent closed shape on the plates is only outlined, as in the PDF:
// the ink beneath its inside stays, whatever brush the plate held before.
TEST(DrawShapePlates, TransparentShapesAreOutlinedOnly)
{
    for (TLineShape kind : {lsRect, lsEllipse, lsCircle, lsRoundRect}) {
        SCOPED_TRACE(int(kind));
        Job j;
        codetests::JobPlates plates(j, 4, 100);
        QImage& cyan = plates.bitmap[0].image();
        cyan.fill(qRgb(0, 0, 0));  // cyan ink beneath everything
        hshape filled;  // leaves a solid brush behind on every plate
        placeshape(filled, lsRect, 85, 50, 10, 5);
        j.job.DrawShape(nullptr, 0, 0, &filled);
        hshape s;
        placeshape(s, kind, 20, 10, 40, 30);
        s.x1 = 3;
        s.Transparent = true;
        s.fcolor = "0_0_0_100";
        j.job.DrawShape(nullptr, 0, 0, &s);
        const QImage& black = plates.bitmap[3].image();
        const QPoint centre(int(40 / 25.4 * 100), int(25 / 25.4 * 100));
        EXPECT_EQ(cyan.pixel(centre), qRgb(0, 0, 0));           // the ink beneath stays
        EXPECT_EQ(black.pixel(centre), qRgb(255, 255, 255));     // nothing filled
        // The outline in the line colour at the box's left edge, halfway
        // down (a circle follows the width: its middle is 30 mm down).
        const int y = int((kind == lsCircle ? 30 : 25) / 25.4 * 100);
        int dark = 0;
        for (int x = int(19 / 25.4 * 100); x <= int(21 / 25.4 * 100); ++x) dark += qGray(black.pixel(x, y)) < 128;
        EXPECT_GT(dark, 0);
    }
}

}  // namespace
