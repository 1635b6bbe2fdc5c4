/*
 * Builds the random preview of one pattern and the random cell order of another. TRandLine::draw
 * places each figure in a randomly chosen cell, bends and turns it about its centre, and paints it
 * on a fresh bitmap that becomes the picture. TRandGrid::rand paints nothing: it fills a list of
 * entries, then moves them in random order into RandLines, which the grid owns. Both constructors
 * read the grid size through the same settings helper.
 */
#include "model/random_pattern.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/settings.h"
#include "model/element_colors.h"
#include "model/stretch_handle.h"
#include "model/element_host.h"
#include "model/public_text.h"
#include "vcl/inifiles.h"

int TRandLine::gid = 0;
int TRandGrid::gid = 0;

namespace {

int randomline(TMemIniFile& ini, const char* key, const char* def)
{
    return designint("RANDLINE", key, ini.ReadString("RANDLINE", key, def));
}

// The colour of a list entry: four parts CMYK percentages, three red, green
// and blue; anything else leaves `colour` as it was.
void takecolour(const String& text, TColor& colour)
{
    const qsizetype parts = text.qt().count('_') + 1;
    if (parts != 3 && parts != 4) return;
    try {
        colour = colortexttocolor(text);
    } catch (const Exception&) {
        // not numbers: the colour stays
    }
}

}  // namespace

// ---------------------------------------------------------------- TRandLine

TRandLine::TRandLine(TComponent* owner) : TImage(owner)
{
    TMemIniFile ini(designpath());
    rows = randomline(ini, "rows", "4");
    cols = randomline(ini, "cols", "4");
    count = randomline(ini, "count", "5");
    color = "0_0_0_100";
}

TRandLine::~TRandLine() { TStretchHandle::ReleaseFromAll(this); }

// A side above previewsidemax returns before anything is painted, so the former picture stays,
// though colname is already empty.
void TRandLine::draw()
{
    colname = "";
    const int W = std::max(0, GetWidth()), H = std::max(0, GetHeight());
    if (W > previewsidemax || H > previewsidemax) return;
    // A grid of no rows or columns places its figures as one of 1.
    const int gr = std::max(1, rows), gc = std::max(1, cols);
    TBitmap bmp(W, H);
    TCanvas* c = bmp.Canvas();
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, W, H));
    c->Pen->Color = clRed;

    std::vector<String> C;
    // The test keeps an empty text from being split into one empty entry; n stays 0 and the loop
    // below never runs.
    if (!color.IsEmpty())
        for (const QString& part : color.qt().split(':')) C.push_back(String(part));
    const int n = int(C.size());
    TColor A = clBlack, B = clBlack;
    for (int i = 0; n > 0 && i < std::min(count, drawmax); ++i) {
        const int cell = Random(4);
        const int a = Random(n);
        // Picks a second entry other than a by drawing from one fewer and stepping over a. With n
        // = 3 and a = 1, b is 0 or 1, and 1 becomes 2. With a single entry b stays 0, the same as
        // a.
        int b = Random(n - 1);
        if (b >= a && b < n - 1) b = b + 1;
        const int flip = Random(2), span = Random(2) + 1;
        // For W = 400, 4 columns, span 1 and cell 1, sx is 100, p0.x is 102 and p3.x is 200.
        const int sx = W * span / gc, sy = H * span / gr;
        CvPoint p0, p1, p2, p3;
        p0.x = float(double((cell % gc) * W * span) / gc + 2);
        p0.y = float(double((cell / gc) * H * span) / gr + 2);
        p3.x = p0.x + float(sx - 2);
        p3.y = p0.y + float(sy - 2);
        if (flip == 0) p0.x += float(Random(sx) / 2);
        else p0.y += float(Random(sy) / 2);
        const int s = Random(4);
        // The control points lie k outside the box on opposite sides, which bends the curve into
        // an S. From 102 to 200 with s = 1, k is 49, so p1.x is 53 and p2.x is 249.
        const float k = float((p3.x - p0.x) / (s + 1.0));
        p1.x = p0.x - k, p1.y = p3.y;
        p2.x = p3.x + k, p2.y = p0.y;
        const double angle = Random(7) * 3.14 / 6.0;
        const float cx = float((p0.x + p3.x) / 2.0), cy = float((p0.y + p3.y) / 2.0);
        for (CvPoint* q : {&p0, &p1, &p2, &p3}) {
            // Both offsets are taken before either coordinate is overwritten, since each new
            // coordinate needs both old ones.
            const double dx = q->x - cx, dy = q->y - cy;
            q->x = cx + float(int(dx * std::cos(angle) - dy * std::sin(angle)));
            q->y = float(cy + dy * std::cos(angle) + dx * std::sin(angle));
        }
        std::vector<CvPoint> curve;
        curve4(curve, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
        // Where the colour changes: 100 points and a divisor of 4 give 25, so segments 1 to 24
        // take A and the rest B.
        const int split = int(curve.size()) / (Random(5) + 1);
        // A and B live outside the loop, so an unreadable entry leaves the colour of the previous
        // figure, or black at the start.
        takecolour(C[size_t(a)], A);
        takecolour(C[size_t(b)], B);
        const int kind = Random(3);
        if (type == 2 || (type == 4 && kind == 0)) {
            for (size_t j = 1; j < curve.size(); ++j) {
                c->Pen->Color = int(j) < split ? A : B;
                c->MoveTo(int(curve[j - 1].x), int(curve[j - 1].y));
                c->LineTo(int(curve[j].x), int(curve[j].y));
            }
        } else if (type == 1 || (type == 4 && kind == 1)) {
            c->MoveTo(int(p0.x), int(p0.y));
            c->LineTo(int(p3.x), int(p3.y));
        } else if (type == 3 || (type == 4 && kind == 2)) {
            c->Rectangle(int(p0.x), int(p0.y), int(p0.x + 3), int(p0.y + 3));
        }
    }
    Picture()->Graphic = static_cast<TGraphic*>(&bmp);
}

// ---------------------------------------------------------------- TRandGrid

TRandGrid::TRandGrid(TComponent* owner) : TImage(owner)
{
    randomcolorarr[0] = randomcolorarr[1] = clWhite;
    for (int i = 2; i < 10; ++i) randomcolorarr[i] = clBlack;
    randomcolor = "0_0_0:255_0_0:0_255_0:0_0_255:255_255_0:0_255_255:255_0_255";
    TMemIniFile ini(designpath());
    rows = randomline(ini, "rows", "4");
    cols = randomline(ini, "cols", "4");
}

TRandGrid::~TRandGrid()
{
    TStretchHandle::ReleaseFromAll(this);
    delete RandLines;
}

void TRandGrid::rand()
{
    delete RandLines;
    RandLines = new TStringList;
    const int L = caption.Length();
    std::vector<String> pool{"-1", "-2"};
    // Widened before multiplying, so that large rows and cols do not overflow int.
    const long long cells = (long long)rows * cols;
    for (int i = 0; i < rows && int(pool.size()) < randmax; ++i)
        for (int j = 0; j < cols && int(pool.size()) < randmax; ++j) {
            const int c = int(pool.size());
            // The test amounts to c < L - cells + 2, and c starts at 2 behind the two markers. For
            // 2 by 2 cells and 6 characters, c = 2 and 3 give "2", c = 4 and 5 give "1": together
            // 6 characters.
            pool.push_back(L - 2LL * c > cells - 2 - c ? "2" : "1");
        }
    while (!pool.empty()) {
        const size_t i = size_t(std::rand()) % pool.size();
        RandLines->Add(pool[i]);
        pool.erase(pool.begin() + long(i));
    }
}
