/*
 * Turns margin and gap texts into numbers, works out how many cells fit a sheet, and places the
 * cells and cut marks. sheetSpacing parses the texts into margins and two gap tables; calcGrid
 * passes these through fitCells for both orientations and settles the grid. For drawing,
 * currentSheet copies the published globals into a SheetGeometry, whose cell() gives the
 * rectangles cutMarks works from. Entry 0 of a gap table is a total, not a gap, so the loops that
 * walk the gaps start at entry 1.
 */
#include "layout/sheet/sheet.h"

#include <algorithm>

// Only currentSheet reads these globals here; the calculations take margins and tables as
// arguments, so they can run on values not yet published.
float lmargin = 0, tmargin = 0, rmargin = 0, bmargin = 0;
layout::GapTable hspacearr{};
layout::GapTable vspacearr{};

namespace layout {

namespace {

constexpr double kTolerance = 0.01;
// No gap is written with more characters than this.
constexpr int kMaxNumberText = 64;

bool isBlank(WideChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000; }

}  // namespace

GapStatus parseGapList(const String& text, std::vector<double>& values)
{
    // Cleared first and assigned only at the end, so a failure halfway through the list leaves no
    // partial result. String indexes run from 1 to Length().
    values.clear();
    std::vector<double> out;
    const int n = text.Length();
    int i = 1;
    while (i <= n) {
        while (i <= n && isBlank(text[i])) ++i;
        if (i > n) break;
        int j = i;
        while (j <= n && !isBlank(text[j])) ++j;
        // Tested before the word is parsed, so a 1000th word gives tooMany even when it is not a
        // number. The limit also keeps index k + 1 in fillAdvancedGaps within the table.
        if (int(out.size()) == kGapEntries - 1) return GapStatus::tooMany;
        if (j - i > kMaxNumberText) return GapStatus::notNumber;
        double v = 0;
        if (!TryStrToFloat(text.SubString(i, j - i), v)) return GapStatus::notNumber;
        out.push_back(v);
        i = j;
    }
    values = std::move(out);
    return GapStatus::ok;
}

void clearGaps(GapTable& t) { t.fill(0.0f); }

// Rewrites entry 0 alone, so it can be run again when the grid changes: calcGrid may settle on
// fewer cells than were asked for, and a total made for the requested count is then too large. A
// count of 1 or less gives 0.
void setGapTotal(GapTable& t, int count)
{
    float sum = 0;
    for (int i = 1; i < std::min(count, kGapEntries); ++i) sum += t[i];
    t[0] = sum;
}

void fillSimpleGaps(GapTable& t, double gap, int count)
{
    // This also puts the gap into entry 0, so the total has to be set afterwards. Gap 3 with count
    // 3 ends with entry 0 at 6.
    t.fill(float(gap));
    setGapTotal(t, count);
}

GapStatus fillAdvancedGaps(GapTable& t, const String& text, int count)
{
    std::vector<double> values;
    GapStatus st = parseGapList(text, values);
    if (st != GapStatus::ok) return st;
    if (values.size() == 1) {
        t.fill(float(values[0]));
    } else {
        t.fill(0.0f);
        // Value k goes to entry k + 1 because no gap precedes cell 0. "1 2" with count 5 gives
        // gaps 1, 2, 0, 0 and a total of 3.
        for (size_t k = 0; k < values.size(); ++k) t[k + 1] = float(values[k]);
    }
    setGapTotal(t, count);
    return GapStatus::ok;
}

GapStatus sheetSpacing(const SpacingTexts& t, int cols, int rows, Margins& m, GapTable& hgap, GapTable& vgap)
{
    // Everything is built in locals and copied out after the last check, so a bad vertical list
    // cannot leave new margins beside old gaps. With spacing off, these zeros are the result.
    Margins mm;
    GapTable h{}, v{};
    auto length = [](const String& text, float& out) {
        double d = 0;
        if (text.Trim().IsEmpty()) {
            out = 0;
            return true;
        }
        if (!TryStrToFloat(text.Trim(), d)) return false;
        out = float(d);
        return true;
    };
    if (t.on && !t.advanced) {
        float g = 0;
        if (!length(t.margin, mm.left) || !length(t.space, g)) return GapStatus::notNumber;
        mm.top = mm.right = mm.bottom = mm.left;
        if (!t.space.Trim().IsEmpty()) {
            fillSimpleGaps(h, g, cols);
            fillSimpleGaps(v, g, rows);
        }
    } else if (t.on) {
        if (!length(t.left, mm.left) || !length(t.top, mm.top) || !length(t.right, mm.right) ||
            !length(t.bottom, mm.bottom))
            return GapStatus::notNumber;
        if (GapStatus st = fillAdvancedGaps(h, t.hspace.Trim(), cols); st != GapStatus::ok) return st;
        if (GapStatus st = fillAdvancedGaps(v, t.vspace.Trim(), rows); st != GapStatus::ok) return st;
    }
    m = mm;
    hgap = h;
    vgap = v;
    return GapStatus::ok;
}

// Adds one cell per pass, with both margins counted from the start; the first pass i that
// overflows means i cells fit. Width 210 with cells of 100 and no spacing runs 100, 200, 300, so 2
// columns fit. Entry 0 of the tables is not read, so a total made for another count does no harm.
Fit fitCells(double sheetW, double sheetH, double cw, double ch, const Margins& m, const GapTable& hgap,
             const GapTable& vgap)
{
    Fit f;
    // Sums in single precision, as the tables hold them; compared in double.
    float x = m.left + m.right;
    float y = m.top + m.bottom;
    for (int i = 0; i < kGapEntries; ++i) {
        x += float(cw);
        y += float(ch);
        if (i >= 1) {
            x += hgap[i];
            y += vgap[i];
        }
        const bool overX = double(x) > sheetW + kTolerance;
        const bool overY = double(y) > sheetH + kTolerance;
        // An overflow by the first cell in either direction sets both counts to 1. After this
        // pass, 0 can stand for "no overflow yet" in the tests below.
        if (i == 0 && (overX || overY)) return Fit{1, 1};
        if (overX && f.cols == 0) f.cols = i;
        if (overY && f.rows == 0) f.rows = i;
        if (f.cols > 0 && f.rows > 0) return f;
    }
    // 999 is as many cells as the gap tables can place.
    if (f.cols == 0) f.cols = kGapEntries - 1;
    if (f.rows == 0) f.rows = kGapEntries - 1;
    return f;
}

Grid calcGrid(const GridRequest& rq, const Margins& m, const GapTable& hgap, const GapTable& vgap)
{
    Grid g;
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(rq.labelW > 0) || !(rq.labelH > 0) || !(rq.sheetW > 0) || !(rq.sheetH > 0)) return g;
    g.ok = true;
    g.turned = fitCells(rq.sheetW, rq.sheetH, rq.labelH, rq.labelW, m, hgap, vgap);
    g.keep = fitCells(rq.sheetW, rq.sheetH, rq.labelW, rq.labelH, m, hgap, vgap);
    const int wantC = std::max(1, rq.wantCols);
    const int wantR = std::max(1, rq.wantRows);
    switch (rq.choice) {
    case OrientChoice::keep: g.orient = 0; break;
    case OrientChoice::turn: g.orient = 1; break;
    case OrientChoice::best: {
        // Counts are capped by the request before they are compared, so room nobody asked for does
        // not sway the choice. On 210 x 297 with label 100 x 50, margins 6, gaps 3 and 10 x 10
        // wanted, turned cells give 3 x 2 = 6 against 1 x 5 = 5, so they win.
        const long nA = long(std::min(wantR, g.turned.rows)) * std::min(wantC, g.turned.cols);
        const long nB = long(std::min(wantR, g.keep.rows)) * std::min(wantC, g.keep.cols);
        g.orient = nA > nB ? 1 : 0;
        break;
    }
    }
    const Fit& max = g.orient == 1 ? g.turned : g.keep;
    g.cols = std::min(wantC, max.cols);
    g.rows = std::min(wantR, max.rows);
    return g;
}

double SheetGeometry::colOffset(int c) const
{
    double off = c * cellW;
    for (int i = 1; i <= c && i < kGapEntries; ++i) off += hgap[i];
    return off;
}

double SheetGeometry::rowOffset(int r) const
{
    double off = r * cellH;
    for (int i = 1; i <= r && i < kGapEntries; ++i) off += vgap[i];
    return off;
}

// Rows count downward from the top while y grows upward, hence the subtraction. Sheet height 297,
// top margin 6, cell height 100 and gap 3 put row 1 at top 188, bottom 88.
CellRect SheetGeometry::cell(int r, int c) const
{
    CellRect rc;
    rc.left = margins.left + colOffset(c);
    rc.right = rc.left + cellW;
    rc.top = sheetH - margins.top - rowOffset(r);
    rc.bottom = rc.top - cellH;
    return rc;
}

SheetGeometry currentSheet(double sheetW, double sheetH, double labelW, double labelH, int orient, int cols,
                           int rows)
{
    SheetGeometry g;
    g.sheetW = sheetW;
    g.sheetH = sheetH;
    g.cellW = orient == 1 ? labelH : labelW;
    g.cellH = orient == 1 ? labelW : labelH;
    g.cols = cols;
    g.rows = rows;
    g.margins = Margins{lmargin, tmargin, rmargin, bmargin};
    g.hgap = hspacearr;
    g.vgap = vspacearr;
    return g;
}

// h0 and v0 must be totals for this same cols x rows. Width 210 with 3 cells of 50 and h0 = 6
// gives left 27; a block larger than the sheet gives a negative margin.
void centreBlock(double sheetW, double sheetH, double cw, double ch, int cols, int rows, double h0, double v0,
                 float& left, float& top)
{
    left = float((sheetW - (cw * cols + h0)) / 2);
    top = float((sheetH - (ch * rows + v0)) / 2);
}

std::vector<Stroke> cutMarks(const SheetGeometry& g, double bleed, double o, double L)
{
    std::vector<Stroke> out;
    // A corner C with outward directions sx (-1 left, +1 right) and sy (+1 top,
    // -1 bottom): its vertical pair runs along y away from the block, its
    // horizontal pair along x.
    auto vertical = [&](double cx, double cy, int sx, int sy) {
        out.push_back({cx, cy + sy * o, cx, cy + sy * (o + L)});
        out.push_back({cx + sx * o, cy, cx + sx * o, cy + sy * (o + L)});
    };
    auto horizontal = [&](double cx, double cy, int sx, int sy) {
        out.push_back({cx + sx * o, cy, cx + sx * (o + L), cy});
        out.push_back({cx, cy + sy * o, cx + sx * (o + L), cy + sy * o});
    };
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.cols; ++c) {
            const CellRect rc = g.cell(r, c);
            const double xl = rc.left + bleed, xr = rc.right - bleed;
            const double yt = rc.top - bleed, yb = rc.bottom + bleed;
            if (r == 0) {
                vertical(xl, yt, -1, +1);
                vertical(xr, yt, +1, +1);
            }
            // The four edge tests are independent, since a cell can lie on several edges at once:
            // a 1 x 1 grid passes all of them and gets 16 strokes.
            if (r == g.rows - 1) {
                vertical(xl, yb, -1, -1);
                vertical(xr, yb, +1, -1);
            }
            if (c == 0) {
                horizontal(xl, yt, -1, +1);
                horizontal(xl, yb, -1, -1);
            }
            if (c == g.cols - 1) {
                horizontal(xr, yt, +1, +1);
                horizontal(xr, yb, +1, -1);
            }
        }
    }
    return out;
}

}  // namespace layout
