// The shape control as the page shows it: every kind with its pen and brush,
// the pattern fill of rectangles, and what repaints.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include "model/trans_edit.h"
#include "model/myshape.h"
#include "testsupport/element_page.h"

namespace {

using testsupport::ElementPage;
using testsupport::sameColor;

// Paints shape controls on a test page, grabs the result as an image and checks single pixels,
// colour counts and the box around the pen's ink. shapeOn builds most of the shapes with a red pen
// and a blue brush, which on the white page make outline, fill and background easy to tell apart.
// Further tests count repaint requests through a subclass, check how bounds and corner sizes are
// taken over, and read colours back. Shapes painted in loops are deleted before the next one is
// placed, so that a grab shows one shape alone.
const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);

// Returns a control that the caller deletes. The default place and size suit the painting tests,
// which vary just the kind.
TMyShape* shapeOn(ElementPage& page, TLineShape kind, double l = 10, double t = 10, double w = 20, double h = 15)
{
    auto* s = new TMyShape(page.form());
    page.place(s, l, t, w, h);
    s->FPen->Color = clRed;
    s->FPen->Width = 1;
    s->FBrush->Color = clBlue;
    s->Shape = kind;
    return s;
}

// Coordinates count from the top-left corner of the grabbed control and must lie inside the image.
QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y); }

TEST(ShapeControl, EveryKindPaintsWithPenAndBrushAtZoomOneAndTwo)
{
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom);
        struct Row {
            TLineShape kind;
            bool transparent;
        };
        // The first four kinds are open lines, with no inside to fill. The last two rows repeat a
        // rectangle and an ellipse as transparent, where the page has to show through instead of
        // the brush.
        const Row rows[] = {{lsHorLine, false},   {lsVertLine, false},    {lsLeftDiagonal, false},
                            {lsRightDiagonal, false}, {lsRect, false},    {lsSquare, false},
                            {lsEllipse, false},   {lsCircle, false},      {lsRoundRect, false},
                            {lsRoundSquare, false}, {lsRect, true},       {lsEllipse, true}};
        for (const Row& r : rows) {
            TMyShape* s = shapeOn(page, r.kind);
            s->Transparent = r.transparent;
            // The corner size grows with the zoom, so the rounded kinds keep their proportions at
            // zoom 2.
            s->Fx3 = s->Fy3 = 12 * zoom;
            const QImage img = page.grab(s);
            const int W = img.width(), H = img.height();
            const QRect pen = testsupport::inkBox(img, red, 60);
            const std::string what = "kind " + std::to_string(r.kind) + " zoom " + std::to_string(zoom);
            // Stops the test when no pen pixel was found, since the edges of an empty box would
            // make the checks below meaningless.
            ASSERT_FALSE(pen.isEmpty()) << what;
            switch (r.kind) {
            case lsHorLine:
                // Top and bottom both at H / 2 means that the line is exactly one pixel thick.
                EXPECT_EQ(pen.top(), H / 2) << what;
                EXPECT_EQ(pen.bottom(), H / 2) << what;
                EXPECT_EQ(pen.left(), 0) << what;
                // The right end may stop one pixel short of the image edge.
                EXPECT_GE(pen.right(), W - 2) << what;
                break;
            case lsVertLine:
                EXPECT_EQ(pen.left(), W / 2) << what;
                EXPECT_EQ(pen.right(), W / 2) << what;
                EXPECT_EQ(pen.top(), 0) << what;
                break;
            case lsLeftDiagonal:
                EXPECT_TRUE(sameColor(at(img, 0, 0), red, 60)) << what;
                // The opposite corner must stay white, which tells this diagonal from the other
                // one.
                EXPECT_TRUE(sameColor(at(img, W - 1, 0), white, 10)) << what;
                break;
            case lsRightDiagonal:
                // From the bottom-left corner (just outside) up to the top right.
                EXPECT_TRUE(sameColor(at(img, 1, H - 1), red, 60)) << what;
                EXPECT_EQ(pen.top(), 0) << what;
                EXPECT_TRUE(sameColor(at(img, 0, 0), white, 10)) << what;
                break;
            default: {
                // Closed figures: the outline at the top middle, the fill (or
                // the page) inside.
                EXPECT_TRUE(sameColor(at(img, W / 2, 0), red, 60)) << what;
                EXPECT_TRUE(sameColor(at(img, W / 2, H / 2), r.transparent ? white : blue, 10)) << what;
                const bool square = r.kind == lsRect || r.kind == lsSquare;
                // Rectangles reach their corners; ellipses and rounded ones do not.
                EXPECT_EQ(sameColor(at(img, 0, 0), red, 60), square) << what;
                // One pixel in from the corner is still page, so the outline is really cut back
                // there and not just missing its corner pixel.
                if (!square) { EXPECT_TRUE(sameColor(at(img, 1, 1), white, 10)) << what; }
                break;
            }
            }
            // Painting must leave flag at its start value.
            EXPECT_EQ(s->flag, 0);
            delete s;
        }
    }
}

TEST(ShapeControl, PatternFillsRectanglesOnlyAndABadFilePaintsWithPenAndBrush)
{
    QTemporaryDir dir;
    // A green 4 x 4 tile with a yellow diagonal: two colours that neither pen nor brush uses,
    // arranged so that a shifted tile would show.
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(qRgb(0, 200, 0));
    for (int i = 0; i < 4; ++i) tile.setPixel(i, i, qRgb(250, 250, 0));
    const QString good = dir.filePath("pattern.bmp");
    ASSERT_TRUE(tile.save(good, "BMP"));
    const QString bad = dir.filePath("broken.bmp");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no bitmap");
    }
    // Opening a named pipe for reading waits until a writer appears, and none does here. A control
    // that simply opened the path would hang the test, so the pipe has to be recognised before it
    // is opened.
    const QString fifo = dir.filePath("pipe.bmp");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Tiling is expected just for lsRect and lsSquare with a readable bitmap. The other kinds, and
    // the pipe, the missing file and the broken file, fall back to pen and brush.
    const struct {
        TLineShape kind;
        QString file;
        bool tiled;
    } rows[] = {{lsRect, fifo, false},{lsRect, good, true},          {lsSquare, good, true},
                {lsEllipse, good, false},      {lsRoundRect, good, false},
                {lsRect, dir.filePath("missing.bmp"), false}, {lsRect, bad, false}};
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom);
        for (const auto& r : rows) {
            TMyShape* s = shapeOn(page, r.kind);
            s->pattern = String(r.file);
            s->Fx3 = s->Fy3 = 8;
            const QImage img = page.grab(s);
            const std::string what = r.file.toStdString() + " kind " + std::to_string(r.kind);
            const int green = testsupport::countColor(img, qRgb(0, 200, 0), 10);
            // A tiled rectangle shows no red at all, because the pattern covers the outline too;
            // the fallback must show some.
            EXPECT_EQ(testsupport::countColor(img, red, 60) == 0, r.tiled) << what;
            if (r.tiled) {
                // The tile repeats from the control's corner, over all of it.
                EXPECT_EQ(green + testsupport::countColor(img, qRgb(250, 250, 0), 10), img.width() * img.height());
                // Pixel (4,4) is (0,0) of the next tile and so on the yellow diagonal; its right
                // neighbour is (1,0) of that tile and so green. Together they fix both the period
                // and the start of the tiling.
                EXPECT_TRUE(sameColor(at(img, 4, 4), qRgb(250, 250, 0), 10)) << what;
                EXPECT_TRUE(sameColor(at(img, 5, 4), qRgb(0, 200, 0), 10)) << what;
            } else {
                // The fallback must be complete: no trace of the tile, and the brush in the
                // middle.
                EXPECT_EQ(green, 0) << what;
                EXPECT_TRUE(sameColor(at(img, img.width() / 2, img.height() / 2), blue, 10)) << what;
            }
            delete s;
        }
    }
}

// Counts the repaints a property change asks for.
class CountingShape : public TMyShape {
public:
    using TMyShape::TMyShape;
    // Passes the call on after counting, so the control still behaves as it would on a page.
    void Invalidate() override
    {
        ++invalidations;
        TMyShape::Invalidate();
    }
    int invalidations = 0;
};

TEST(ShapeControl, RepaintsOnEveryShapeChangeButNotOnTheSameTransparency)
{
    ElementPage page;
    auto* s = new CountingShape(page.form());
    page.place(s, 5, 5, 10, 10);
    // Rows run in order on one control and build on each other: "same transparency" relies on the
    // control still being opaque, and the row after it makes it transparent.
    const struct {
        const char* what;
        std::function<void()> change;
        int repaints;
    } rows[] = {
        {"same shape", [&] { s->Shape = s->FShape; }, 1},
        {"other shape", [&] { s->Shape = lsEllipse; }, 1},
        {"same transparency", [&] { s->Transparent = false; }, 0},
        {"other transparency", [&] { s->Transparent = true; }, 1},
        {"pen colour", [&] { s->FPen->Color = clGreen; }, 1},
        {"brush", [&] {
             // The brush is a local that dies when the lambda returns, so the property has to copy
             // its values and not keep the pointer. The colour check after the loop reads FBrush
             // when this object is long gone.
             TBrush b;
             b.Color = clYellow;
             s->Brush = &b;
         }, 1},
    };
    for (const auto& r : rows) {
        // Drops the requests that creation, placing and earlier rows caused.
        s->invalidations = 0;
        r.change();
        // One change may ask for more than one repaint, so this is a lower bound. It would pass
        // for any count when 0 is expected, which is why that case gets an exact check as well.
        EXPECT_GE(s->invalidations, r.repaints) << r.what;
        if (r.repaints == 0) { EXPECT_EQ(s->invalidations, 0) << r.what; }
    }
    EXPECT_EQ(s->FBrush->Color(), clYellow);
}

TEST(ShapeControl, LineSitsAtHalfTheHeightAndCornersTruncate)
{
    ElementPage page;
    auto* line = new TMyShape(page.form());
    line->Parent = page.page();
    line->SetBounds(10, 10, 65, 65);
    EXPECT_EQ(line->Width(), 65);
    line->FPen->Color = clRed;
    // Shape is left at its start value, which draws a horizontal line. In a height of 65 it sits
    // at 65 / 2 = 32, rounded down.
    EXPECT_EQ(testsupport::inkBox(page.grab(line), red, 60).top(), 32);

    // Paints a rounded rectangle with the given horizontal corner size and returns its picture;
    // all else is fixed, so two pictures can differ through x3 alone.
    auto corners = [&](double x3) {
        auto* s = new TMyShape(page.form());
        s->Parent = page.page();
        s->SetBounds(100, 100, 60, 40, 0, 0);
        s->FPen->Color = clRed;
        s->Shape = lsRoundRect;
        s->Fx3 = x3;
        s->Fy3 = 20;
        QImage img = page.grab(s);
        delete s;
        return img;
    };
    EXPECT_EQ(corners(10.9), corners(10.0));
    // Shows that the picture does depend on the corner size; without it, the equality above would
    // also hold if Fx3 were ignored.
    EXPECT_NE(corners(10.9), corners(16.0));

    auto* r = new TMyShape(page.form());
    r->Parent = page.page();
    // The last two arguments of the long form become Fx3 and Fy3 and leave the rectangle itself
    // unchanged.
    r->SetBounds(1, 2, 30, 20, 7, 9);
    EXPECT_EQ(r->BoundsRect(), Bounds(1, 2, 30, 20));
    EXPECT_DOUBLE_EQ(r->Fx3, 7);
    EXPECT_DOUBLE_EQ(r->Fy3, 9);
}

TEST(ShapeControl, ColourSettersAndReaders)
{
    ElementPage page;
    TMyShape s(nullptr);
    s.setrgb(255, 0, 0);
    s.setbcmyk(0, 0, 0, 100);
    EXPECT_EQ(s.FColor, "255_0_0");
    EXPECT_EQ(s.ColorType(), 1);
    EXPECT_EQ(s.BColor, "0_0_0_100");
    EXPECT_EQ(s.BColorType, 2);
    // The value 9 lies outside the 0 to 1 range of the readers, so an element that was not written
    // can be recognised.
    float out[4] = {9, 9, 9, 9};
    s.getcolor(out);
    EXPECT_FLOAT_EQ(out[0], 1);
    // Type 7 is neither RGB (1) nor CMYK (2): the reader must leave the output alone, so the 9
    // stays, and must not correct the stored type.
    s.BColor = "0";
    s.BColorType = 7;
    out[0] = 9;
    s.getbcolor(out);
    EXPECT_FLOAT_EQ(out[0], 9);
    EXPECT_EQ(s.BColorType, 7);
    // Pen and fill now swap colour systems, which shows that a setter replaces the text and type
    // of its own colour and leaves the other one as it was.
    s.setcmyk(10, 20, 30, 40);
    s.setbrgb(1, 2, 3);
    EXPECT_EQ(s.FColor, "10_20_30_40");
    EXPECT_EQ(s.FColorType, 2);
    EXPECT_EQ(s.BColor, "1_2_3");
    EXPECT_EQ(s.BColorType, 1);
}

}  // namespace
