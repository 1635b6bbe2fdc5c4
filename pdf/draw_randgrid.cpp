// The random-grid element of an output job: white bordered cells, each with
// a random character in a random colour, placement and style.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>
#include <vector>

#include "base/settings.h"
#include "model/elements.h"
#include "base/text_bytes.h"
#include "pdf/code_plates.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_call.h"

namespace {

// One drawn character of the grid, for the plates: cell, character, ink,
// and the picked placement and style.
struct GridChar {
    int row, col;
    char c;
    // Index into the inks collected for the characters; gridplates puts two more in front, so it
    // adds 2 when painting.
    int ink;
    // 0 and 1 are the rising and the falling diagonal, 2 to 5 north, east, south and west; style 1
    // is italic.
    int placement, style;
};

// The characters on the plates as the PDF fits them: each fills the box of
// eight tenths of its cell (orientated north, west, south or east), or runs
// along the box's diagonal as large as fits (the stamps); italic by style.
void gridplates(PDFThread& job, const hrandgrid& g, const std::vector<GridChar>& chars,
                std::vector<coderender::PlateInk> inks)
{
    // Coordinates are y-up about the element's centre, and y0 is the lower edge of row 0, the top
    // row. With h = 30 and three rows, ch = 10 and y0 = 5: row 0 spans 5 to 15, row 2 starts at
    // -15.
    const double cw = g.w / g.cols, ch = g.h / g.rows;
    const double x0 = -g.w / 2, y0 = -g.h / 2 + (g.rows - 1) * ch;
    // Qt applies the last call first: a point is turned in y-up units, then flipped, then moved to
    // the element's centre in y-down page units. Another order would reverse the turn or swing the
    // grid off its centre.
    QTransform frame;
    frame.translate(g.l + g.w / 2, g.t + g.h / 2);
    frame.scale(1, -1);
    frame.rotate(g.degree);
    // The cells' white and black become inks 0 and 1. The list is a copy, so the caller's indexes
    // stay as they were.
    inks.insert(inks.begin(), {coderender::plateink("255_255_255"), coderender::plateink("0_0_0_100")});
    // The upright box around the turned grid: 20 by 10 turned by 90 degrees needs 10 by 20.
    const QRectF extent = frame.mapRect(QRectF(-g.w / 2, -g.h / 2, g.w, g.h));
    coderender::paintdrawing(job, extent, inks, [&](QPainter& qp, const auto& inkcolour) {
        qp.setTransform(frame, true);
        QPen border(inkcolour(1), 0);  // a hairline: one dot wide
        qp.setPen(border);
        qp.setBrush(inkcolour(0));
        for (int i = 0; i < g.rows; ++i)
            for (int j = 0; j < g.cols; ++j) qp.drawRect(QRectF(x0 + j * cw, y0 - i * ch, cw, ch));
        qp.setPen(Qt::NoPen);
        for (const GridChar& gc : chars) {
            QFont font("Arial");
            // The size cancels out, as the outline is scaled by its own measured width and height.
            font.setPixelSize(100);
            font.setItalic(gc.style == 1);
            // The glyph's outline in y-up units, from (0, 0) to (tw, th): on
            // the plates the outline itself fills the box, so that a slanted
            // glyph keeps within its cell.
            QPainterPath glyph;
            glyph.addText(0, 0, font, QString(QChar(gc.c)));
            const QRectF r = glyph.boundingRect();
            // An empty outline has nothing to draw and would divide by zero below.
            if (r.width() <= 0 || r.height() <= 0) continue;
            glyph = QTransform(1, 0, 0, -1, -r.left(), r.bottom()).map(glyph);
            const double tw = r.width(), th = r.height();
            const double bx = x0 + (gc.col + 0.1) * cw, by = y0 - gc.row * ch + 0.1 * ch;
            const double bw = 0.8 * cw, bh = 0.8 * ch;
            QTransform t;
            if (gc.placement < 2) {
                const double angle = std::atan2(bh, bw) * (gc.placement == 0 ? 1 : -1);
                const double ca = std::abs(std::cos(angle)), sa = std::abs(std::sin(angle));
                // A tw by th box turned by the angle covers tw * ca + th * sa across and tw * sa +
                // th * ca upwards; the tighter side sets the one scale. For an 8 by 8 box and a 60
                // by 80 glyph both are about 99, so k is about 0.081.
                const double k = std::min(bw / (tw * ca + th * sa), bh / (tw * sa + th * ca));
                t.translate(bx + bw / 2, by + bh / 2);
                t.rotate(angle * 180 / M_PI);
                t.scale(k, k);
                t.translate(-tw / 2, -th / 2);
            } else {
                static const int kTurn[] = {0, 270, 180, 90};  // north, east, south, west
                const int turn = kTurn[gc.placement - 2];
                const bool across = turn == 90 || turn == 270;
                t.translate(bx, by);
                // Width and height are stretched separately, so the glyph fills the box without
                // keeping its proportions. Lying sideways, its height runs along the box's width,
                // hence the swap.
                t.scale(bw / (across ? th : tw), bh / (across ? tw : th));
                // Turning about the origin leaves the glyph at negative coordinates; the shift, in
                // glyph units, brings it back. At 90 degrees x runs from -th to 0, so it moves by
                // th.
                if (turn == 90) t.translate(th, 0);
                else if (turn == 180) t.translate(tw, th);
                else if (turn == 270) t.translate(0, tw);
                t.rotate(turn);
            }
            qp.setBrush(inkcolour(gc.ink + 2));
            qp.drawPath(t.map(glyph));
        }
    });
}

}  // namespace

void PDFThread::DrawRandGrid(PDF* p, double x, double y, hrandgrid* obj)
{
    (void)x;
    (void)y;
    if (!obj) return;
    // Also keeps the cell sizes below from dividing by zero.
    if (obj->rows < 1 || obj->cols < 1) {
        errors.push_back("随机网格的行数和列数须至少为 1：" + IntToStr(obj->rows) + " × " + IntToStr(obj->cols));
        return;
    }
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The order is shared with gridplates, which tells the diagonals by an index below 2 and looks
    // up the turn by index - 2.
    static const char* const kPlacements[] = {"stamp=ll2ur",     "stamp=ul2lr",     "orientate=north",
                                              "orientate=east",  "orientate=south", "orientate=west"};
    static const char* const kStyles[] = {"fontstyle=normal", "fontstyle=italic"};
    const bool raster = settings && settings->tiff >= 2;
    std::optional<textrender::Frame> frame;
    // Splitting an empty string would give one empty entry, which would then fail as an invalid
    // colour.
    const QStringList colours = obj->randomcolor.IsEmpty() ? QStringList() : obj->randomcolor.qt().split(':');
    const double cw = obj->w / obj->cols, ch = obj->h / obj->rows;
    const double x0 = -obj->w / 2, y0 = -obj->h / 2 + (obj->rows - 1) * ch;
    if (!raster) {
        PDF_setlinewidth(p, 0.00001);
        frame.emplace(p, obj->l - PageWidth / 2 + obj->w / 2, PageHeight / 2 - obj->t - settings->poffseth - obj->h / 2,
                      obj->degree);
        for (int i = 0; i < obj->rows; ++i)
            for (int j = 0; j < obj->cols; ++j) {
                // Colours are set before the rectangle, since PDFlib takes no colour change while
                // a path is open.
                PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 0);
                PDF_setcolor(p, "stroke", "cmyk", 0, 0, 0, 1);
                PDF_rect(p, x0 + j * cw, y0 - i * ch, cw, ch);
                PDF_fill_stroke(p);
            }
    }
    // On the plates the cells and the characters drawn are painted at the
    // end, also when a later character fails.
    std::vector<GridChar> chars;
    std::vector<coderender::PlateInk> inks;
    try {
        for (int i = 0; i < obj->rows; ++i)
            for (int j = 0; j < obj->cols; ++j) {
                const char text[2] = {kAlphabet[Random(36)], 0};
                // Without colours the grid keeps its empty cells.
                if (colours.isEmpty()) continue;
                const QStringList e = colours[Random(int(colours.size()))].split('_');
                String colour;
                int v[4] = {0, 0, 0, 0};
                // Three parts are RGB from 0 to 255, four are CMYK percentages: "255_0_0" gives 1
                // 0 0, "0_50_100_0" gives 0 0.5 1 0. Parts after the fourth are ignored.
                if (e.size() == 3) {
                    for (int k = 0; k < 3; ++k) v[k] = StrToInt(String(e[k]));
                    colour = "{rgb " + textrender::num(v[0] / 255.0) + " " + textrender::num(v[1] / 255.0) + " " +
                             textrender::num(v[2] / 255.0) + "}";
                } else {
                    if (e.size() < 4) throw EConvertError("'" + String(colours.join(':')) + "' holds no valid colour");
                    for (int k = 0; k < 4; ++k) v[k] = StrToInt(String(e[k]));
                    colour = "{cmyk " + textrender::num(v[0] / 100.0) + " " + textrender::num(v[1] / 100.0) + " " +
                             textrender::num(v[2] / 100.0) + " " + textrender::num(v[3] / 100.0) + "}";
                }
                const int placement = Random(6), style = Random(2);
                if (raster) {
                    const String entry = e.size() == 3 ? IntToStr(v[0]) + "_" + IntToStr(v[1]) + "_" + IntToStr(v[2])
                                                       : IntToStr(v[0]) + "_" + IntToStr(v[1]) + "_" + IntToStr(v[2]) +
                                                             "_" + IntToStr(v[3]);
                    // One ink per character, even for a repeated colour, so the newest index is
                    // the right one.
                    inks.push_back(coderender::plateink(entry));
                    chars.push_back({i, j, text[0], int(inks.size()) - 1, placement, style});
                    continue;
                }
                const String options =
                    String("fitmethod=entire fontname={Arial} embedding=true  encoding=winansi horizscaling=100 "
                           "italicangle=0 kerning=true charspacing=0%  fontsize=10 fillcolor=") +
                    colour + " boxsize={" + textrender::num(0.8 * cw) + " " + textrender::num(0.8 * ch) + "} " +
                    kPlacements[placement] + " " + kStyles[style];
                // Length 0 makes PDFlib read up to the terminating zero. The point is the lower
                // left corner of the box, a tenth of a cell in from the left and the bottom.
                PDF_fit_textline(p, text, 0, x0 + (j + 0.1) * cw, y0 - i * ch + 0.1 * ch, AnsiString(options).c_str());
                // A character that does not fit is reported and the loop goes on with the next
                // cell.
                if (PDF_get_errnum(p) != 0) errors.push_back("随机网格字符未能输出：" + String(PDF_get_errmsg(p)));
            }
    } catch (...) {
        if (raster) gridplates(*this, *obj, chars, inks);
        throw;
    }
    // Runs with no characters too, since the cells themselves are painted there.
    if (raster) gridplates(*this, *obj, chars, inks);
}
