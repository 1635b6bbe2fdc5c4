// The text element's preview as the page shows it: layout, alignment, spacing,
// vertical placement, turns, circle text, grid colours and outlines.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include <cmath>

#include "model/trans_edit.h"
#include "model/mytrans.h"
#include "testsupport/element_page.h"

namespace {

using testsupport::ElementPage;
using testsupport::inkBox;
using testsupport::inkBoxExcept;

const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);

struct Text {
    TMyTrans* edit;
    TRichImage* preview;
};

// A text element of the page at its millimetre box, the text in one face,
// size and colour.
Text textOn(ElementPage& page, const QString& s, double l, double t, double w, double h, int points = 20,
            TColor color = clRed, const char* face = "DejaVu Sans", TAlignment a = taLeftJustify)
{
    Text x{new TMyTrans(page.form()), new TRichImage(page.form())};
    x.edit->Image = x.preview;
    x.preview->myedit = x.edit;
    page.place(x.edit, l, t, w, h);
    page.place(x.preview, l, t, w, h);
    x.edit->Text = String(s);
    x.edit->SelectAll();
    x.edit->SelAttributes()->Name = face;
    x.edit->SelAttributes()->Size = points;
    x.edit->SelAttributes()->Color = color;
    x.edit->Paragraph()->Alignment = a;
    x.edit->SelStart = 0;
    return x;
}

// Millimetres of n pixels at zoom 1.
double mm(int n) { return n * testsupport::kScreenMm; }

// The pixel size a point size is drawn with at a zoom.
QFont faceAt(const char* face, int points, double zoom)
{
    QFont f(face);
    f.setPixelSize(int(std::lround(std::ceil(points * zoom - 1e-9) * 96.0 / 72.0)));
    return f;
}

TEST(TextPreview, EmptyTextDrawsNothingAndOverflows)
{
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom);
        Text x = textOn(page, "", 10, 10, 30, 10);
        x.edit->showimage();
        EXPECT_EQ(x.edit->overflow, 1);
        EXPECT_FALSE(x.edit->Visible());
        EXPECT_TRUE(x.preview->Visible());
        EXPECT_EQ(x.preview->BoundsRect(), x.edit->BoundsRect());
        EXPECT_TRUE(x.preview->Transparent());
        EXPECT_EQ(x.preview->rendered().size(), QSize(x.edit->Width(), x.edit->Height()));
        EXPECT_TRUE(inkBoxExcept(page.grab(), white).isEmpty()) << zoom;
    }
}

TEST(TextPreview, HeightOfTheLinesCountsRowSpacingBetweenLinesOnly)
{
    ElementPage page;
    Text one = textOn(page, "Hg", 5, 5, 60, 30);
    one.edit->type = 1;
    one.edit->showimage();
    const int h1 = QFontMetrics(faceAt("DejaVu Sans", 20, 1)).height();
    EXPECT_EQ(one.edit->high, h1);
    Text two = textOn(page, "Hg\r\nHg", 5, 40, 60, 30);
    two.edit->type = 1;
    two.edit->showimage();
    EXPECT_EQ(two.edit->high, 2 * (h1 * 120 / 100) - h1 * 20 / 100);
    two.edit->RowSpace = 0;
    two.edit->showimage();
    EXPECT_EQ(two.edit->high, 2 * h1);
    // The second line is drawn a row and its spacing lower.
    two.edit->RowSpace = 50;
    two.edit->showimage();
    // Two inked bands: the first inked row, the first blank row after it,
    // the first inked row of the second band.
    ASSERT_EQ(two.edit->poslist->Count(), 3);
    const int band2 = two.edit->poslist->Strings[2].ToInt() - two.edit->poslist->Strings[0].ToInt();
    EXPECT_EQ(band2, h1 * 150 / 100);
}

TEST(TextPreview, AlignmentLetterSpacingAndZoomSteps)
{
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom, 1400, 1000);
        // Five Ms of 20 pixels: a line of 100 at zoom 1.
        const QFont mono = faceAt("DejaVu Sans Mono", 25, zoom);
        const int lw = 5 * QFontMetrics(mono).horizontalAdvance(QChar('M'));
        ASSERT_EQ(lw, 100 * int(zoom));
        int left[2][3] = {};
        int W = 0;
        const TAlignment aligns[] = {taLeftJustify, taCenter, taRightJustify};
        for (int kind = 0; kind < 2; ++kind)
            for (int i = 0; i < 3; ++i) {
                Text x = textOn(page, "MMMMM", 5 + 70 * kind, 5 + 15 * i, mm(200), 12, 25, clRed, "DejaVu Sans Mono",
                                aligns[i]);
                x.edit->type = kind == 0 ? 1 : 7;
                x.edit->showimage();
                W = x.edit->Width();
                left[kind][i] = inkBox(page.grab(x.preview), red, 100).left();
            }
        // Lines of several-line text: right alignment starts at Width - line
        // width x 1.1 (a line of 100 in a control of 200 starts at 90).
        EXPECT_EQ(left[0][2] - left[0][0], W - int(lw * 1.1)) << zoom;
        if (zoom == 1.0) { EXPECT_EQ(W - int(lw * 1.1), 90); }
        EXPECT_EQ(left[0][1] - left[0][0], (W - lw) / 2) << zoom;
        // Single-line text: at Width - line width.
        EXPECT_EQ(left[1][2] - left[1][0], W - lw) << zoom;
        EXPECT_EQ(left[1][1] - left[1][0], (W - lw) / 2) << zoom;

        // Letter spacing: each character moves on by its width plus the
        // first character's width x LetterSpace / 100 (50 % of 20 is 10).
        // At 25 points (33 pixels) the face's M is 20 pixels wide at zoom 1.
        const int c1 = QFontMetrics(faceAt("DejaVu Sans Mono", 25, zoom)).horizontalAdvance(QChar('M'));
        ASSERT_EQ(c1, 20 * int(zoom));
        Text a = textOn(page, "MM", 5, 60, mm(200), 15, 25, clRed, "DejaVu Sans Mono");
        a.edit->type = 1;
        a.edit->showimage();
        const QRect plain = inkBox(page.grab(a.preview), red, 100);
        a.edit->LetterSpace = 50;
        a.edit->showimage();
        const QRect spaced = inkBox(page.grab(a.preview), red, 100);
        EXPECT_EQ(spaced.width() - plain.width(), 10 * int(zoom)) << zoom;
        EXPECT_EQ(spaced.left(), plain.left());
    }
    const struct {
        double zoom;
        int step;
    } steps[] = {{0.25, 1}, {0.5, 2}, {0.75, 3}, {1.0, 0}, {1.5, 4}, {2.0, 5}, {4.0, 6}, {1.25, 0},
                 {0.24995, 1}, {0.2499, 0}, {0.2501, 0}, {3.0, 0}};
    for (const auto& s : steps) EXPECT_EQ(zoomstep(s.zoom), s.step) << s.zoom;
}

TEST(TextPreview, QuarterTurnsSwapTheSides)
{
    ElementPage page;
    Text x = textOn(page, "H", 5, 5, mm(100), mm(40), 14);
    ASSERT_EQ(x.edit->Width(), 100);
    ASSERT_EQ(x.edit->Height(), 40);
    const struct {
        int degree;
        QSize size;
    } rows[] = {{0, {100, 40}}, {90, {40, 100}}, {180, {100, 40}}, {270, {40, 100}}};
    QRect upright;
    for (const auto& r : rows) {
        x.edit->degree = r.degree;
        x.edit->showimage();
        EXPECT_EQ(x.preview->rendered().size(), r.size) << r.degree;
        EXPECT_EQ(x.preview->Width(), r.size.width());
        EXPECT_EQ(x.preview->Height(), r.size.height());
        const QImage img = x.preview->rendered();
        const QRect ink = inkBoxExcept(img, qRgb(254, 254, 254));
        ASSERT_FALSE(ink.isEmpty()) << r.degree;
        // Where the ink of the upright text (at the top left) goes.
        switch (r.degree) {
        case 0: upright = ink; EXPECT_EQ(ink.top(), 0); break;
        case 90: EXPECT_EQ(ink, QRect(upright.top(), 100 - 1 - upright.right(), upright.height(), upright.width())); break;
        case 180: EXPECT_EQ(ink, QRect(100 - 1 - upright.right(), 40 - 1 - upright.bottom(), upright.width(), upright.height())); break;
        case 270: EXPECT_EQ(ink, QRect(40 - 1 - upright.bottom(), upright.left(), upright.height(), upright.width())); break;
        }
    }
}

TEST(TextPreview, VerticalPlacementOfTheInk)
{
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom);
        const struct {
            int type;
            const char* vposition;
            const char* where;
        } rows[] = {{5, "top", "top"}, {5, "center", "middle"}, {5, "bottom", "bottom"}, {5, "", "top"},
                    {7, "", "top"}, {7, "bottom", "bottom"}, {3, "", "top"}, {2, "", "bottom"},
                    {1, "", "top"}, {1, "bottom", "top"}};
        for (const auto& r : rows) {
            Text x = textOn(page, "Hx", 5, 5, 40, 20, 12);
            x.edit->type = r.type;
            x.edit->VPosition = r.vposition;
            x.edit->showimage();
            const QImage img = page.grab(x.preview);
            const QRect ink = inkBox(img, red, 120);
            const std::string what = std::to_string(r.type) + " " + r.vposition;
            ASSERT_FALSE(ink.isEmpty()) << what;
            const int H = img.height();
            if (std::string(r.where) == "top") { EXPECT_EQ(ink.top(), 0) << what; }
            if (std::string(r.where) == "bottom") { EXPECT_EQ(ink.bottom(), H - 1) << what; }
            if (std::string(r.where) == "middle") { EXPECT_LE(std::abs(ink.top() - (H - 1 - ink.bottom())), 1) << what; }
            delete x.edit;
            delete x.preview;
        }
    }
}

TEST(TextPreview, SlantedTextTurnsEachCharacterAboutItsCorner)
{
    ElementPage page;
    Text x = textOn(page, "I", 5, 5, 40, 20, 24);
    x.edit->VPosition = "center";
    x.edit->showimage();
    const QRect upright = inkBox(page.grab(x.preview), red, 100);
    ASSERT_FALSE(upright.isEmpty());
    EXPECT_GT(upright.height(), 2 * upright.width());
    // A quarter turn counter-clockwise lays the stroke flat.
    x.edit->angle = 90;
    x.edit->showimage();
    const QRect flat = inkBox(page.grab(x.preview), red, 100);
    ASSERT_FALSE(flat.isEmpty());
    EXPECT_GT(flat.width(), 2 * flat.height());
    EXPECT_LE(std::abs(flat.width() - upright.height()), 2);
}

TEST(TextPreview, HorizontalScaleWidensSingleLineText)
{
    ElementPage page;
    const struct {
        int horizscale;
        double factor;
    } rows[] = {{100, 1.0}, {200, 2.0}, {50, 0.5}};
    int base = 0;
    for (const auto& r : rows) {
        Text x = textOn(page, "MMMM", 5, 5, 90, 15, 20, clRed, "DejaVu Sans Mono");
        x.edit->horizscale = r.horizscale;
        x.edit->showimage();
        const QRect ink = inkBox(page.grab(x.preview), red, 100);
        if (r.horizscale == 100) base = ink.width();
        EXPECT_NEAR(ink.width(), base * r.factor, 4) << r.horizscale;
        delete x.edit;
        delete x.preview;
    }
}

TEST(TextPreview, TextOnACircleInksItsRing)
{
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom);
        Text x = textOn(page, "ABCDEFGHIJ", 5, 5, mm(160), mm(160), 12);
        x.edit->rotatecheck = 1;
        x.edit->showimage();
        const QImage img = x.preview->rendered();
        const int W = img.width(), H = img.height();
        const int TH = QFontMetrics(faceAt("DejaVu Sans", 12, zoom)).height();
        const double R = std::min(W, H) / 2.0 - TH;
        int inked = 0, off = 0;
        for (int y = 0; y < H; ++y)
            for (int xx = 0; xx < W; ++xx) {
                if ((img.pixel(xx, y) & 0xFFFFFF) == 0xFEFEFE) continue;
                ++inked;
                const double d = std::hypot(xx - W / 2.0, y - H / 2.0);
                if (d < R - TH || d > R + TH) ++off;
            }
        EXPECT_GT(inked, 50) << zoom;
        EXPECT_EQ(off, 0) << zoom;
        // Direction 0 sets the text over the top: the ink is in the upper half.
        EXPECT_LT(inkBoxExcept(img, qRgb(254, 254, 254)).bottom(), H / 2) << zoom;
        x.edit->rotatedir = 1;
        x.edit->showimage();
        EXPECT_GT(inkBoxExcept(x.preview->rendered(), qRgb(254, 254, 254)).top(), H / 2) << zoom;

        // A ring with no room (radius not above 0) draws nothing and overflows.
        Text small = textOn(page, "ABC", 60, 5, mm(30), mm(30), 12);
        small.edit->rotatecheck = 1;
        small.edit->showimage();
        EXPECT_EQ(small.edit->overflow, 1);
        EXPECT_TRUE(inkBoxExcept(small.preview->rendered(), qRgb(254, 254, 254)).isEmpty());
    }
}

TEST(TextPreview, GridCellsTakeTheirColoursAndLargeGridsStayBounded)
{
    const TColor colours[] = {clRed, clLime, clBlue, clFuchsia};
    const QRgb rgb[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255)};
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom, 1600, 1000);
        Text x = textOn(page, "HHHHHHHH", 5, 5, 90, 15, 16, clBlack);
        x.edit->type = 5;
        x.edit->rows = 2;
        x.edit->cols = 2;
        x.edit->spacecnt = 1;
        for (int i = 0; i < 4; ++i) x.edit->codecolorarr[i] = colours[i];
        x.edit->showimage();
        const QImage img = page.grab(x.preview);
        // Row 0 is "HHHH" in cells 0 and 1, then a space, then row 1.
        int lastRight = -1;
        for (int i = 0; i < 4; ++i) {
            const QRect cell = inkBox(img, rgb[i], 40);
            ASSERT_FALSE(cell.isEmpty()) << i << " zoom " << zoom;
            EXPECT_GT(cell.left(), lastRight) << i;
            lastRight = cell.right();
        }
        EXPECT_TRUE(inkBox(img, qRgb(0, 0, 0), 40).isEmpty()) << zoom;

        // A grid of 400 cells: the cells past the 256 colours keep the text colour.
        Text big = textOn(page, QString(400, QChar('i')), 5, 30, 190, 15, 4, clBlack);
        big.edit->type = 5;
        big.edit->rows = 20;
        big.edit->cols = 20;
        for (TColor& c : big.edit->codecolorarr) c = clRed;
        big.edit->showimage();
        const QImage bigimg = big.preview->rendered();
        int reddish = 0, grey = 0;
        for (int y = 0; y < bigimg.height(); ++y)
            for (int xx = 0; xx < bigimg.width(); ++xx) {
                const QRgb p = bigimg.pixel(xx, y);
                if (qRed(p) > qGreen(p) + 80) ++reddish;
                if (qRed(p) < 160 && std::abs(qRed(p) - qGreen(p)) < 16 && std::abs(qRed(p) - qBlue(p)) < 16) ++grey;
            }
        EXPECT_GT(reddish, 100) << zoom;
        EXPECT_GT(grey, 100) << zoom;
    }
}

TEST(TextPreview, OutlinesAreStrokedAndHollowLeavesTheInside)
{
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom);
        Text x = textOn(page, "HI", 5, 5, 40, 20, 28);
        x.preview->pathwidth = 2;
        x.preview->linecolor = clBlue;
        x.edit->showimage();
        QImage img = page.grab(x.preview);
        const int redFilled = testsupport::countColor(img, red, 30);
        EXPECT_GT(redFilled, 20) << zoom;
        EXPECT_GT(testsupport::countColor(img, blue, 30), 20) << zoom;
        x.preview->hollow = true;
        x.edit->showimage();
        img = page.grab(x.preview);
        EXPECT_EQ(testsupport::countColor(img, red, 30), 0) << zoom;
        EXPECT_GT(testsupport::countColor(img, blue, 30), 20) << zoom;
        // Without an outline width the glyphs are plain.
        x.preview->pathwidth = 0.1;
        x.edit->showimage();
        img = page.grab(x.preview);
        EXPECT_EQ(testsupport::countColor(img, blue, 30), 0) << zoom;
        EXPECT_GT(testsupport::countColor(img, red, 30), redFilled / 2) << zoom;
    }
}

TEST(TextPreview, TheVerticalFaceTurnsFullWidthGlyphs)
{
    ElementPage page;
    Text x = textOn(page, "一", 5, 5, 30, 20, 28, clRed, "WenQuanYi Micro Hei");
    x.edit->showimage();
    const QRect flat = inkBox(page.grab(x.preview), red, 100);
    ASSERT_FALSE(flat.isEmpty());
    EXPECT_GT(flat.width(), 3 * flat.height());
    x.preview->vertical = true;
    x.edit->showimage();
    const QRect turned = inkBox(page.grab(x.preview), red, 100);
    EXPECT_GT(turned.height(), 3 * turned.width());
    // A half-width letter stays upright.
    Text l = textOn(page, "-", 5, 30, 30, 20, 28, clRed, "WenQuanYi Micro Hei");
    l.preview->vertical = true;
    l.edit->showimage();
    const QRect dash = inkBox(page.grab(l.preview), red, 100);
    EXPECT_GT(dash.width(), dash.height());
}

TEST(TextPreview, ALineThatNoLongerFitsWithItsSpacingEndsTheLayout)
{
    ElementPage page;
    // Two lines that fit the width; letter spacing pushes the first past it.
    Text x = textOn(page, "MMMM\r\nMMMM", 5, 5, 20, 30, 14, clRed, "DejaVu Sans Mono");
    x.edit->type = 1;
    x.edit->showimage();
    const int h1 = QFontMetrics(faceAt("DejaVu Sans Mono", 14, 1)).height();
    EXPECT_EQ(x.edit->high, 2 * (h1 * 120 / 100) - h1 * 20 / 100);
    const int full = testsupport::countColor(page.grab(x.preview), red, 100);
    x.edit->LetterSpace = 150;
    x.edit->showimage();
    EXPECT_EQ(x.edit->high, h1);
    const int cut = testsupport::countColor(page.grab(x.preview), red, 100);
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut, full / 2);
}

TEST(TextPreview, AnOversizedControlDrawsNothingQuickly)
{
    ElementPage page;
    Text x = textOn(page, "Ab", 0, 0, 1, 1);
    x.edit->SetBounds(0, 0, 30000, 30000);
    x.edit->showimage();
    EXPECT_EQ(x.edit->overflow, 1);
    EXPECT_TRUE(x.preview->rendered().isNull());
}

TEST(TextPreview, LongTextsAreBoundedToTheLineTable)
{
    ElementPage page(2.0);
    QString many;
    for (int i = 0; i < 3000; ++i) many += "a\r\n";
    Text x = textOn(page, many, 5, 5, 20, 20, 2);
    x.edit->type = 1;
    x.edit->RowSpace = 0;
    x.edit->showimage();
    const int h1 = QFontMetrics(faceAt("DejaVu Sans", 2, 2)).height();
    EXPECT_EQ(x.edit->high, textlinemax * h1);
    EXPECT_EQ(x.edit->overflow, 1);
}

}  // namespace
