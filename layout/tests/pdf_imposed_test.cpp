// Imposed sheets drawn on the PDF writer from the sheet arithmetic alone:
// each cell's frame and record number, the sheet number on its edge, column
// and row heads, and cut marks. MuPDF must see every frame at its computed
// pixels, pdftotext every number in its cell and the page numbers in place,
// and the content stream (through qpdf) the cut-mark strokes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <filesystem>
#include <regex>

#include "testsupport/scratch.h"
#include "layout/sheet/fill_order.h"
#include "layout/sheet/page_numbers.h"
#include "layout/sheet/sheet.h"
#include "sheet_fixture.h"
#include "pdflib.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/tool_run.h"

using namespace layout;

namespace {

constexpr double k = kPointsPerMm;

std::string tempPath(const std::string& name) { return testsupport::scratchPath(name); }

// One imposed layout, lengths in millimetres. The rows of kCases and the cut-mark test fill the
// members by position, so a member inserted in the middle shifts the values behind it.
struct Case {
    const char* name;
    double W, H, labelW, labelH;
    int orient, cols, rows;
    float margin;
    const char *hgap, *vgap;   // gap lists as the advanced dialog takes them
    bool centre;
    FillOrder fill;
    int mirror;
    int footorient;            // 0-3, the sheet number's edge
    // Either flag replaces the sheet number on the edge by heads, so footorient then has no
    // effect.
    bool colHeads, rowHeads;
};

using Word = testsupport::PdfWord;

SheetGeometry geometryOf(const Case& c)
{
    // A turned label swaps its width and height in the grid.
    SheetGeometry g = evenSheet(c.W, c.H, c.orient == 1 ? c.labelH : c.labelW, c.orient == 1 ? c.labelW : c.labelH,
                                c.cols, c.rows, c.margin);
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. Four columns leave three gaps, as in the list 1 2 3.
    EXPECT_EQ(fillAdvancedGaps(g.hgap, c.hgap, c.cols), GapStatus::ok);
    EXPECT_EQ(fillAdvancedGaps(g.vgap, c.vgap, c.rows), GapStatus::ok);
    // Runs after the gap lists because it needs their gaps, and takes just the first of each
    // direction, so it suits even spacing. Two columns of 100 with a gap of 3 cover 203 of 210 mm,
    // which leaves 3.5 on the left.
    if (c.centre)
        centreBlock(c.W, c.H, g.cellW, g.cellH, c.cols, c.rows, g.hgap[0], g.vgap[0], g.margins.left, g.margins.top);
    return g;
}

const int kSheets = 2;
const int kFootHeight = 6;

// Writes the case's sheets; returns the geometry they were drawn with.
SheetGeometry drawSheets(const Case& c, const std::string& path)
{
    SheetGeometry g = geometryOf(c);
    // The test builds its own order from the same arguments; change them in both places, or the
    // record numbers stop matching.
    CellOrder order(kSheets, c.rows, c.cols, kSheets, c.fill, c.mirror, c.W, c.H);
    PDF* p = PDF_new();
    PDF_set_option(p, "FontOutline={font0=wqy-microhei.ttc}");
    EXPECT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
    for (int s = 0; s < kSheets; ++s) {
        PDF_begin_page_ext(p, c.W * k, c.H * k, "");
        const String text = pageNumberText("第n页共t页", "", s + 1, kSheets, nullptr);
        if (!c.colHeads && !c.rowHeads) {
            // Drawn before PDF_scale, since x and y are points here; the 28 and 18 mm are the
            // distances the test checks against.
            PageNumberPlace pl = pageNumberPlace(c.footorient, 28, 18, c.W, c.H, kFootHeight);
            std::string opts = pageNumberOptions(pl.west, pl.boxW, pl.boxH, 5, "left");
            PDF_fit_textline(p, text.toStdString().c_str(), 0, pl.x, pl.y, opts.c_str());
            EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        }
        // From here on a unit is a millimetre, for line widths and font sizes too. A new page
        // starts with fresh coordinates, so this is repeated for each sheet.
        PDF_scale(p, k, k);
        // 0.4 mm is four pixels at the test's resolution, so a probe of the edge still hits the
        // line when rounding moves it by one.
        PDF_setlinewidth(p, 0.4);
        for (int r = 0; r < c.rows; ++r) {
            for (int col = 0; col < c.cols; ++col) {
                CellRect rc = g.cell(r, col);
                PDF_rect(p, rc.left, rc.bottom, rc.right - rc.left, rc.top - rc.bottom);
                PDF_stroke(p);
                std::string num = std::to_string(order.record(s, r, col) + 1);
                // Starts 3 mm left of and 2 mm below the centre, so two digits sit about in the
                // middle and stay clear of the point tested for white.
                PDF_fit_textline(p, num.c_str(), 0, (rc.left + rc.right) / 2 - 3, (rc.top + rc.bottom) / 2 - 2,
                                 "fontname={DejaVu Sans} fontsize=5");
            }
        }
        std::string headOpts = pageNumberOptions(false, c.W, kFootHeight, 3, "left");
        if (c.colHeads) {
            for (int col = 1; col <= c.cols; ++col) {
                double x, y;
                // Columns count from 1 here, rows from 0 below. The distances 2 and 8 are repeated
                // in the test and have to agree with it.
                columnHeadPlace(g, col, 2, 8, x, y);
                PDF_fit_textline(p, columnHeadText(text, col).toStdString().c_str(), 0, x, y, headOpts.c_str());
            }
        }
        if (c.rowHeads) {
            for (int r = 0; r < c.rows; ++r) {
                double x, y;
                rowHeadPlace(g, r, 1, 6, x, y);
                // Numbering runs on over the sheets: with three rows the second sheet starts at
                // R4.
                PDF_fit_textline(p, rowHeadText("R", r, c.rows, s).toStdString().c_str(), 0, x, y, headOpts.c_str());
            }
        }
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    return g;
}

// Each grid fits its sheet, in the first row 5 + 2 x 100 + 3 = 208 of 210 mm. A new row must fit
// too, because the frame probes need all four edges of a cell on the page.
const Case kCases[] = {
    {"grid 2x5 margins 5 gaps 3", 210, 297, 100, 50, 0, 2, 5, 5, "3", "3", false, {1, 2, 3}, 2, 1, false, false},
    {"turned cells", 210, 297, 40, 80, 1, 2, 5, 20, "3", "3", false, {1, 2, 3}, 2, 0, false, false},
    {"gap lists", 210, 297, 40, 30, 0, 4, 3, 8, "1 2 3", "5 0.5", false, {1, 2, 3}, 2, 2, false, false},
    {"centred, stack first", 210, 297, 100, 140, 0, 2, 2, 0, "3", "3", true, {2, 3, 1}, 2, 3, false, false},
    {"mirror, right to left", 210, 297, 90, 54, 0, 2, 4, 10, "4", "4", false, {1, 2, 3, true}, 0, 1, true, false},
    {"row heads, bottom up", 297, 210, 60, 40, 0, 4, 3, 12, "2", "2", false, {1, 2, 3, false, true}, 1, 1, false, true},
};

}  // namespace

TEST(ImposedPdf, FramesNumbersAndPageNumbersLandWhereTheArithmeticPutsThem)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempPath(std::string("imposed_") + std::to_string(&c - kCases) + ".pdf");
        SheetGeometry g = drawSheets(c, path);
        std::string report;
        ASSERT_TRUE(testsupport::qpdfCheck(path, &report)) << report;
        ASSERT_EQ(testsupport::pdfPageCount(path), kSheets);
        CellOrder order(kSheets, c.rows, c.cols, kSheets, c.fill, c.mirror, c.W, c.H);
        auto pagesWords = testsupport::pdfWords(path);
        ASSERT_EQ(pagesWords.size(), size_t(kSheets));

        for (int s = 0; s < kSheets; ++s) {
            SCOPED_TRACE("sheet " + std::to_string(s + 1));
            // Frames: 10 pixels per millimetre.
            const int dpi = 254;
            testsupport::GrayImage img = testsupport::renderPdfPageGray(path, s, dpi);
            ASSERT_GT(img.width, 0);
            // Flips y, since image rows count from the top: a height of 292 mm on a 297 mm sheet
            // is row 50. A point on the far edge, such as x = 210, would be column 2100, one past
            // the last, so it is clamped to 2099.
            auto px = [&](double xmm, double ymm) {   // sheet mm, y up
                int x = int(std::lround(xmm * 10)), y = int(std::lround((c.H - ymm) * 10));
                x = std::clamp(x, 0, img.width - 1);
                y = std::clamp(y, 0, img.height - 1);
                return int(img.at(x, y));
            };
            for (int r = 0; r < c.rows; ++r) {
                for (int col = 0; col < c.cols; ++col) {
                    CellRect rc = g.cell(r, col);
                    const double my = (rc.top + rc.bottom) / 2, mx = (rc.left + rc.right) / 2;
                    EXPECT_LT(px(rc.left, my), 128) << "left edge of " << r << "," << col;
                    EXPECT_LT(px(rc.right, my), 128) << "right edge of " << r << "," << col;
                    EXPECT_LT(px(mx, rc.top), 128) << "top edge of " << r << "," << col;
                    EXPECT_LT(px(mx, rc.bottom), 128) << "bottom edge of " << r << "," << col;
                    // Looks for bare paper 1.5 mm inside the left line and 8 mm above the middle,
                    // clear of the number; a cell up to 16 mm high has no room for that and is
                    // tested at mid height.
                    EXPECT_GT(px(rc.left + 1.5, my + 8 < rc.top ? my + 8 : my), 200) << "inside of " << r << "," << col;
                }
            }
            // Record numbers: each cell holds the number the fill order gives it.
            std::map<std::pair<int, int>, std::string> seen;
            std::string pageNumber, heads;
            std::set<int> headColumns;
            for (const Word& w : pagesWords[s]) {
                // Word boxes are in points measured from the top; the centre is turned into sheet
                // millimetres with y up, as CellRect has them.
                const double cx = (w.xMin + w.xMax) / 2 / k, cy = c.H - (w.yMin + w.yMax) / 2 / k;
                // Heads and the sheet number are recognised by their text, so they are not taken
                // for record numbers even where they lie over a cell.
                const bool label = w.text.find("页") != std::string::npos || w.text.find("行") != std::string::npos ||
                                   w.text[0] == 'R';
                bool inCell = false;
                for (int r = 0; r < c.rows && !inCell && !label; ++r)
                    for (int col = 0; col < c.cols && !inCell; ++col) {
                        CellRect rc = g.cell(r, col);
                        if (cx > rc.left && cx < rc.right && cy > rc.bottom && cy < rc.top) {
                            // Appending instead of assigning makes a stray second number visible:
                            // 3 and 7 in one cell read 37 and fail the comparison.
                            seen[{r, col}] += w.text;
                            inCell = true;
                        }
                    }
                if (inCell) continue;
                const bool numberWord = w.text.find("页共") != std::string::npos;
                if (numberWord && !c.colHeads && !c.rowHeads) {
                    pageNumber = w.text;
                    // The sheet number's place, in points (pdftotext: y from the top).
                    const double H = c.H * k, W = c.W * k;
                    // Edges 0 and 1 are checked at the start of the text, 2 and 3 at its end,
                    // which gets a wider tolerance of 12 points. For edge 0 the start is expected
                    // at 79.4 and the bottom at 51.0 points.
                    switch (c.footorient) {
                    case 0: EXPECT_NEAR(w.yMax, 18 * k, 3); EXPECT_NEAR(w.xMin, 28 * k, 3); break;
                    case 1: EXPECT_NEAR(w.yMax, H - 18 * k, 3); EXPECT_NEAR(w.xMin, 28 * k, 3); break;
                    case 2: EXPECT_NEAR(w.yMax, H - 18 * k, 3); EXPECT_NEAR(w.xMax, 28 * k, 12); break;
                    case 3: EXPECT_NEAR(w.yMax, H - 18 * k, 3); EXPECT_NEAR(w.xMax, W - 28 * k, 12); break;
                    }
                } else {
                    // The space closes each word, so a search for R1 with its space does not match
                    // R10.
                    heads += w.text + " ";
                    if (c.colHeads && numberWord) {
                        // A column head starts with the page-number text at its column.
                        int best = 1;
                        double bx = 0, by = 0, dist = 1e9;
                        for (int col = 1; col <= c.cols; ++col) {
                            double x, y;
                            columnHeadPlace(g, col, 2, 8, x, y);
                            if (std::abs(x - w.xMin / k) < dist) {
                                dist = std::abs(x - w.xMin / k);
                                best = col;
                                bx = x;
                                by = y;
                            }
                        }
                        EXPECT_NEAR(w.xMin / k, bx, 1) << w.text << " column " << best;
                        EXPECT_NEAR(c.H - w.yMax / k, by, 1.5) << w.text;
                        // A set, so two heads at the same column count once and the size check
                        // below notices the missing one.
                        headColumns.insert(best);
                    }
                    if (c.rowHeads && w.text[0] == 'R') {
                        // Undoes the continued numbering: R5 on the second sheet with three rows
                        // gives 5 - 1 - 3 = 1, the second row counted from 0.
                        const int n = std::stoi(w.text.substr(1)) - 1 - c.rows * s;
                        double x, y;
                        rowHeadPlace(g, n, 1, 6, x, y);
                        EXPECT_NEAR(w.xMin / k, x, 1) << w.text;
                        EXPECT_NEAR(c.H - w.yMax / k, y, 1.5) << w.text;
                    }
                }
            }
            // A cell without a word is looked up as an empty string, so a missing number fails
            // here as well.
            for (int r = 0; r < c.rows; ++r)
                for (int col = 0; col < c.cols; ++col)
                    EXPECT_EQ(seen[std::make_pair(r, col)], std::to_string(order.record(s, r, col) + 1)) << r << "," << col;
            const std::string expectNumber = "第" + std::to_string(s + 1) + "页共" + std::to_string(kSheets) + "页";
            if (!c.colHeads && !c.rowHeads) {
                EXPECT_EQ(pageNumber, expectNumber);
            } else if (c.colHeads) {
                for (int col = 1; col <= c.cols; ++col)
                    EXPECT_NE(heads.find("第" + std::to_string(col) + "行"), std::string::npos) << heads;
                EXPECT_EQ(int(headColumns.size()), c.cols) << heads;
            } else {
                for (int r = 0; r < c.rows; ++r)
                    EXPECT_NE(heads.find("R" + std::to_string(r + 1 + c.rows * s) + " "), std::string::npos) << heads;
            }
        }
    }
}

TEST(ImposedPdf, CutMarksOfTwoByTwoAreThirtyTwoStrokesAtTheirCoordinates)
{
    Case c{"cut", 210, 297, 90, 54, 0, 2, 2, 10, "4", "4", false, {}, 2, 1, false, false};
    SheetGeometry g = geometryOf(c);
    const double b = 1, o = 3, L = 10;
    std::vector<Stroke> strokes = cutMarks(g, b, o, L);
    const std::string path = tempPath("cutmarks.pdf");
    PDF* p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
    PDF_begin_page_ext(p, c.W * k, c.H * k, "");
    // The content stream keeps the coordinates in millimetres and the scaling as a separate
    // matrix, so the numbers read back compare directly with those from cutMarks.
    PDF_scale(p, k, k);
    PDF_setcolor(p, "stroke", "cmyk", 0, 0, 0, 1);
    PDF_setlinewidth(p, 0.1);
    // One path per stroke: the pattern below wants a move, a line and S together, so strokes
    // joined into one path would be missed.
    for (const Stroke& s : strokes) {
        PDF_moveto(p, s.x1, s.y1);
        PDF_lineto(p, s.x2, s.y2);
        PDF_stroke(p);
    }
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    ASSERT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    std::string report;
    ASSERT_TRUE(testsupport::qpdfCheck(path, &report)) << report;

    const std::string body = testsupport::qdf(path);
    std::regex seg(R"((-?[\d.]+) (-?[\d.]+) m\s+(-?[\d.]+) (-?[\d.]+) l\s+S)");
    std::vector<Stroke> found;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), seg); it != std::sregex_iterator(); ++it)
        found.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    ASSERT_EQ(found.size(), 32u);

    // The top-left corner of the sheet's first cell, as the marks are specified.
    const double cx = 10 + b, cy = 297 - 10 - b;
    // With cx = 11 and cy = 286 the first stroke runs from x = -2 to 8 at y = 286, partly off the
    // sheet, where a rendering would not show it.
    const Stroke corner[] = {{cx - o - L, cy, cx - o, cy}, {cx - o - L, cy + o, cx, cy + o},
                             {cx, cy + o, cx, cy + o + L}, {cx - o, cy, cx - o, cy + o + L}};
    // A stroke matches in either direction; 0.001 mm absorbs the rounding of the numbers written
    // to the file.
    auto same = [](const Stroke& a, const Stroke& e) {
        auto eq = [](double x, double y) { return std::abs(x - y) < 1e-3; };
        return (eq(a.x1, e.x1) && eq(a.y1, e.y1) && eq(a.x2, e.x2) && eq(a.y2, e.y2)) ||
               (eq(a.x1, e.x2) && eq(a.y1, e.y2) && eq(a.x2, e.x1) && eq(a.y2, e.y1));
    };
    for (const Stroke& e : corner)
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Stroke& a) { return same(a, e); }))
            << e.x1 << "," << e.y1 << " - " << e.x2 << "," << e.y2;
    // Strokes were drawn in list order, so they are compared by index; the corner worked out by
    // hand above catches an error that list and drawing share.
    for (size_t i = 0; i < strokes.size(); ++i) EXPECT_TRUE(same(found[i], strokes[i])) << i;
}
