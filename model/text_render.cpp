// TMyTrans::showimage: the text element's preview.
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/mytrans.h"
#include "vcl/buttons.h"
#include "vcl/sysutils.h"

int zoomstep(double zoom)
{
    static const struct {
        double zoom;
        int step;
    } steps[] = {{0.25, 1}, {0.5, 2}, {0.75, 3}, {1.0, 0}, {1.5, 4}, {2.0, 5}, {4.0, 6}};
    for (const auto& s : steps)
        if (zoom > s.zoom - 0.0001 && zoom < s.zoom + 0.0001) return s.step;
    return 0;
}

namespace {

const QRgb keyrgb = qRgb(254, 254, 254);

QColor qcolorof(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// One character of the hidden edit with what it is drawn with.
struct Glyph {
    QChar ch;
    QFont font;     // pixel-sized, zoomed
    QColor color;
    int pointsize;  // the character's size value (points, zoomed)
    QString key;    // equal for characters of one run
};

// The glyphs of the vertical face that stand a quarter turn in their cell:
// the full-width ones (CJK, kana, Hangul, full-width forms).
bool fullwidth(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || c.isSurrogate();
}

int advance(const QFont& f, QChar c) { return QFontMetrics(f).horizontalAdvance(c); }
int cellheight(const QFont& f) { return QFontMetrics(f).height(); }

// How one piece of text is painted.
struct Ink {
    QColor fill;
    double pathwidth = 0;  // outlines above 0.1
    QColor line;
    bool hollow = false;
    bool vertical = false;
};

// Draws one character with its cell's top-left at (x, top), turned by angle
// degrees counter-clockwise about that point.
void drawglyph(QPainter& p, double x, double top, QChar c, const QFont& f, const Ink& ink, double angle = 0)
{
    QFontMetricsF m(f);
    p.save();
    p.translate(x, top);
    if (angle != 0) p.rotate(-angle);
    if (ink.vertical && fullwidth(c)) {
        // The vertical face: the glyph stands a quarter turn in its cell.
        const double w = m.horizontalAdvance(c), h = m.height();
        p.translate(w / 2, h / 2);
        p.rotate(90);
        p.translate(-w / 2, -h / 2);
    }
    const QString s(c);
    if (ink.pathwidth > 0.1) {
        QPainterPath path;
        path.addText(0, m.ascent(), f, s);
        QPen pen(ink.line);
        pen.setWidth(std::max(1, int(ink.pathwidth)));
        p.setPen(pen);
        p.setBrush(ink.hollow ? Qt::NoBrush : QBrush(ink.fill));
        p.drawPath(path);
    } else {
        p.setFont(f);
        p.setPen(ink.fill);
        p.drawText(QPointF(0, m.ascent()), s);
    }
    p.restore();
}

bool rowinked(const QImage& img, int y)
{
    if (y < 0 || y >= img.height()) return false;
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
        if ((row[x] & 0xFFFFFF) != (keyrgb & 0xFFFFFF)) return true;
    return false;
}

double mmperpixel()
{
    if (SmartForm && SmartForm->screenX > 0.00001) return SmartForm->screenX;
    return 25.39999968 / 96;  // the 96-dpi screen the start-up would measure
}

// What the steps of showimage hand on to each other.
struct TextPreview {
    int W = 0, H = 0;                     // the control's size
    int selstart = 0, sellength = 0;      // the selection, given back at the end
    // 1. The hidden copy whose character sizes follow the zoom.
    std::unique_ptr<TRichEdit> hidden;
    QTextDocument* doc = nullptr;
    int doclength = 0;
    // 2. The laid-out lines.
    std::vector<std::vector<Glyph>> lines;
    // 3. The text without paragraph ends, its first character, its one-line
    // width and height, and (height, width) per laid-out line.
    QString plain;
    Glyph first;
    bool hasfirst = false;
    bool single = false;  // single-line text (type above 4)
    int TW = 0, TH = 0;
    std::vector<std::pair<int, int>> table;
    // 4. The drawing bitmap, the composition the preview is made of, and
    // what every glyph is painted with.
    TAlignment alignment = taLeftJustify;
    QImage drawing, composition;
    Ink base;
    // 8. Text on a circle.
    bool circle = false, circlefailed = false;
    // 9. The first and last inked rows of the drawing.
    int T = 0, B = -1;
    // 10, 11. The output's own picture of this zoom, when the preview shows it.
    int step = 0;
    bool cachedshown = false;
    // 14. The composition turned by the element's angle.
    QImage preview;
};

// The glyph at a position of the hidden copy.
Glyph glyphat(QTextDocument* doc, int pos)
{
    QTextCursor c(doc);
    c.setPosition(pos + 1);
    QTextCharFormat f = c.charFormat();
    Glyph g;
    g.ch = doc->characterAt(pos);
    const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : 9 * bl;
    g.pointsize = int(std::ceil(pt - 1e-9));
    g.font = f.font();
    g.font.setPixelSize(std::max(1, int(std::lround(g.pointsize * 96.0 / 72.0))));
    g.color = f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
    g.key = g.font.key() + g.color.name();
    return g;
}

// The face a glyph is drawn in: single-line text takes the horizontal scale.
QFont drawfont(const TMyTrans& e, const TextPreview& v, const Glyph& g)
{
    QFont f = g.font;
    if (v.single && e.horizscale != 100 && e.horizscale > 0) f.setStretch(std::clamp(e.horizscale, 1, 4000));
    return f;
}

// Where a line of the width starts, by the paragraph's alignment.
int linestart(const TextPreview& v, int linewidth)
{
    if (v.alignment == taCenter) return (v.W - linewidth) / 2;
    if (v.alignment == taRightJustify) return v.W - int(linewidth * 1.1);
    return 0;
}

int firstnonwhite(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return y;
    return 0;
}

// 1. A hidden copy of the text whose character sizes follow the zoom; its
// display lines are the lines the text wraps into at the control's width.
void hiddencopy(TMyTrans& e, TextPreview& v)
{
    v.hidden.reset(new TRichEdit(nullptr));
    TRichEdit* hidden = v.hidden.get();
    hidden->Visible = false;
    hidden->SetBounds(0, 0, std::max(1, v.W), std::max(1, v.H));
    hidden->SetRtf(e.Rtf());
    QTextDocument* doc = hidden->Document();
    v.doc = doc;
    if (std::abs(bl - 1.0) > 1e-9) {
        QTextCursor c(doc);
        c.beginEditBlock();  // one relayout for all the size changes
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QTextFragment fr = it.fragment();
                if (!fr.isValid()) continue;
                QTextCharFormat f = fr.charFormat();
                double pt = f.fontPointSize() > 0 ? f.fontPointSize() : doc->defaultFont().pointSizeF();
                if (pt <= 0) pt = 9;
                c.setPosition(fr.position());
                c.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
                QTextCharFormat z;
                z.setFontPointSize(pt * bl);
                c.mergeCharFormat(z);
            }
        c.endEditBlock();
    }
    RECT fr{0, 0, v.W, v.H};
    hidden->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&fr));
}

// 2. Line layout, run by run, with the letter spacing; a run that no
// longer fits ends the layout. At most textlinemax lines are taken.
void layoutlines(const TMyTrans& e, TextPreview& v)
{
    QTextDocument* doc = v.doc;
    const int onemm = int(1 / mmperpixel() + 0.5);
    // The display lines of the hidden edit as (start, end) positions; walked
    // block by block, since asking the edit line by line is quadratic.
    v.doclength = doc->characterCount() - 1;
    std::vector<std::pair<int, int>> displaylines;
    doc->documentLayout()->documentSize();
    for (QTextBlock b = doc->begin(); b.isValid() && int(displaylines.size()) < textlinemax; b = b.next()) {
        QTextLayout* layout = b.layout();
        if (!layout || layout->lineCount() == 0) {
            displaylines.push_back({b.position(), b.position() + b.length() - 1});
            continue;
        }
        for (int i = 0; i < layout->lineCount() && int(displaylines.size()) < textlinemax; ++i) {
            const QTextLine l = layout->lineAt(i);
            displaylines.push_back({b.position() + l.textStart(), b.position() + l.textStart() + l.textLength()});
        }
    }
    bool remainder = false;
    for (size_t i = 0; i < displaylines.size() && !remainder; ++i) {
        const int start = displaylines[i].first;
        const int end = std::min(displaylines[i].second, v.doclength);
        std::vector<Glyph> line;
        int x = 0;
        int p = start;
        while (p < end) {
            if (doc->characterAt(p) == QChar::ParagraphSeparator || doc->characterAt(p) == QChar('\r')) {
                ++p;
                continue;
            }
            std::vector<Glyph> run{glyphat(doc, p)};
            int q = p + 1;
            while (q < end && doc->characterAt(q) != QChar::ParagraphSeparator) {
                Glyph g = glyphat(doc, q);
                if (g.key != run.front().key) break;
                run.push_back(g);
                ++q;
            }
            const int c1 = advance(run.front().font, run.front().ch);
            const int extra = c1 * e.LetterSpace / 100;
            int width = 0;
            size_t fit = 0;
            for (; fit < run.size(); ++fit) {
                const int next = width + advance(run[fit].font, run[fit].ch) + extra;
                if (x + next - onemm >= v.W) break;
                width = next;
            }
            line.insert(line.end(), run.begin(), run.begin() + long(fit));
            if (fit < run.size()) {
                remainder = true;
                break;
            }
            x += width;
            p = q;
        }
        v.lines.push_back(std::move(line));
    }
}

// 3. Line metrics: the tallest character and the summed widths per line.
void linemetrics(TMyTrans& e, TextPreview& v)
{
    for (int p = 0; p < v.doclength; ++p) {
        QChar ch = v.doc->characterAt(p);
        if (ch == QChar::ParagraphSeparator) continue;
        if (!v.hasfirst) {
            v.first = glyphat(v.doc, p);
            v.hasfirst = true;
        }
        v.plain += ch;
    }
    v.single = e.type > 4;
    v.TW = v.hasfirst ? QFontMetrics(v.first.font).horizontalAdvance(v.plain) : 0;
    v.TH = v.hasfirst ? cellheight(v.first.font) : 0;
    for (const auto& line : v.lines) {
        int lh = 0, lw = 0;
        for (const Glyph& g : line) {
            QFont f = drawfont(e, v, g);
            lh = std::max(lh, cellheight(f));
            lw += advance(f, g.ch);
        }
        v.table.push_back({lh, lw});
    }
    int sum = 0;
    for (const auto& m : v.table) sum += m.first * (e.RowSpace + 100) / 100;
    if (!v.table.empty()) sum -= v.table.back().first * e.RowSpace / 100;
    e.high = sum;
}

// 4. The drawing bitmap holds what scrolls below the control too.
void drawingbitmap(TMyTrans& e, TextPreview& v)
{
    e.SelStart = 0;
    e.SelLength = 0;
    v.alignment = e.Paragraph()->Alignment;
    int textheight = 0;
    for (const auto& m : v.table) textheight += m.first * (e.RowSpace + 100) / 100;
    // What scrolls further than the bitmap may hold is not drawn; the ink
    // then reaches the bitmap's last row, which counts as overflow.
    const int W = v.W, H = v.H;
    const int overhang = int(std::min<qint64>(std::max(0, textheight - H), textpixelmax / std::max(1, W) - H));
    v.drawing = QImage(std::max(1, W), std::max(1, H + overhang), QImage::Format_RGB32);
    v.drawing.fill(keyrgb);
    v.composition = QImage(std::max(1, W), std::max(1, H), QImage::Format_RGB32);
    v.composition.fill(keyrgb);
    v.base.pathwidth = e.Image->pathwidth;
    v.base.line = qcolorof(e.Image->linecolor);
    v.base.hollow = e.Image->hollow;
    v.base.vertical = e.Image->vertical;
}

// 6. Multi-line text, run by run, runs of a line sharing their bottom.
void drawlines(const TMyTrans& e, const TextPreview& v, QPainter& p)
{
    int y = 0;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const auto& line = v.lines[i];
        const int lh = v.table[i].first;
        double x = linestart(v, v.table[i].second);
        size_t k = 0;
        while (k < line.size()) {
            size_t end = k + 1;
            while (end < line.size() && line[end].key == line[k].key) ++end;
            const QFont& f = line[k].font;
            const int extra = advance(f, line[k].ch) * e.LetterSpace / 100;
            const int top = std::max(0, y + lh - cellheight(f));
            Ink ink = v.base;
            ink.fill = line[k].color;
            for (size_t j = k; j < end; ++j) {
                drawglyph(p, x, top, line[j].ch, f, ink);
                x += advance(f, line[j].ch) + extra;
            }
            k = end;
        }
        y += lh * (e.RowSpace + 100) / 100;
    }
}

// 7. Single-line and grid text, character by character.
void drawcharacters(TMyTrans& e, const TextPreview& v, QPainter& p, bool grid)
{
    const int W = v.W;
    QFont f = drawfont(e, v, v.first);
    const int c1 = v.hasfirst ? advance(f, v.first.ch) : 0;
    if (e.type == 4 && v.TW > 0) {
        const double s = double(W) * 100 / v.TW;
        if (s < 99.99999) f.setPixelSize(std::max(1, int(f.pixelSize() * s / 100)));
    }
    const double sn = std::sin(std::abs(e.angle) * 3.1415926 / 180);
    int x0 = 0;
    double y0 = 0;
    if (e.angle <= 0)
        x0 = int(c1 * sn);
    else
        y0 = c1 * sn;
    const int firstwidth = v.table.empty() ? 0 : v.table.front().second;
    if (v.alignment == taCenter)
        x0 += (W - firstwidth) / 2;
    else if (v.alignment == taRightJustify)
        x0 += W - firstwidth;
    Ink ink = v.base;
    ink.fill = v.hasfirst ? v.first.color : QColor(Qt::black);
    auto put = [&](double& x, QChar c, const QColor& color) {
        Ink k = ink;
        k.fill = color;
        drawglyph(p, x, y0, c, f, k, e.angle);
        x += advance(f, c) * (e.LetterSpace + 100) / 100.0;
    };
    const QString& plain = v.plain;
    const int rows = e.rows, cols = e.cols;
    double x = x0;
    if (!grid) {
        for (QChar c : plain) put(x, c, ink.fill);
        return;
    }
    const QString spaces(std::max(0, e.spacecnt), QChar(' '));
    const int gridwidth =
        QFontMetrics(f).horizontalAdvance(plain + QString(std::max(0, e.spacecnt * (rows - 1)), QChar(' ')));
    x = linestart(v, gridwidth);
    const int len = int(plain.size());
    const int per = rows > 0 ? len / rows : 0;
    for (int r = 0; r < rows; ++r) {
        const QString piece = plain.mid(r * len / rows, per);
        if (piece.size() < cols) {
            x = linestart(v, gridwidth);
            for (QChar c : plain) put(x, c, ink.fill);
            break;
        }
        const int part = int(piece.size()) / cols;
        for (int k = 0; k < piece.size(); ++k) {
            int c = std::min(k / std::max(1, part), cols - 1);
            if (e.randomchk == 1) c = Random(cols);
            const int cell = r * cols + c;
            // Cells past the colour table keep the text's colour.
            QColor color = cell < textcellmax ? qcolorof(e.codecolorarr[cell]) : ink.fill;
            put(x, piece[k], color);
        }
        if (r + 1 < rows)
            for (QChar c : spaces) put(x, c, ink.fill);
    }
}

// 6, 7. The text into the drawing bitmap.
void drawtext(TMyTrans& e, TextPreview& v)
{
    QPainter p(&v.drawing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool grid = e.rows * e.cols >= 2;
    if ((v.single && !v.plain.isEmpty()) || grid)
        drawcharacters(e, v, p, grid);
    else
        drawlines(e, v, p);
}

// 8. Text on a circle, straight into the composition.
void drawcircle(const TMyTrans& e, TextPreview& v)
{
    v.circle = e.rotatecheck == 1 && e.type != 2 && e.type != 3 && !(v.single && !e.VPosition.IsEmpty());
    if (!v.circle || !v.hasfirst) return;
    const int W = v.W, H = v.H;
    const double R = std::min(W, H) / 2.0 - v.TH;
    if (R <= 0) {
        v.circlefailed = true;  // no ring to set the text on
        return;
    }
    QPainter p(&v.composition);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(W / 2.0, H / 2.0);
    const double total = v.TW / (R * 6.28318) * 360;
    const int n = int(v.plain.size());
    const double step = total / n;
    QFont f = v.first.font;
    f.setPixelSize(std::max(1, v.first.pointsize));
    p.setFont(f);
    p.setPen(v.first.color);
    double turn = e.rotatedir == 0 ? -step * (n - 1) / 2 + e.rangle : step * (n - 1) / 2 - e.rangle;
    const double cy = e.rotatedir == 0 ? -R : R;
    const QFontMetricsF m(f);
    for (QChar c : v.plain) {
        p.save();
        p.rotate(turn);
        const double cw = m.horizontalAdvance(c), chh = m.height();
        p.drawText(QRectF(-cw / 2 - 1, cy - chh / 2, cw + 2, chh), Qt::AlignCenter, QString(c));
        p.restore();
        turn += e.rotatedir == 0 ? step : -step;
    }
}

// 9. Ink bounds of the drawing.
void inkbounds(TMyTrans& e, TextPreview& v)
{
    const QImage& drawing = v.drawing;
    for (int y = 0; y < drawing.height(); ++y)
        if (rowinked(drawing, y)) {
            v.T = y;
            break;
        }
    for (int y = drawing.height() - 1; y >= 0; --y)
        if (rowinked(drawing, y)) {
            v.B = y;
            break;
        }
    e.overflow = (v.T == 0 || v.B > v.H - 1) ? 1 : 0;
    if (v.circlefailed) e.overflow = 1;
}

// 10, 11. The output's own picture of this zoom, when the preview shows it.
void cachedpicture(TMyTrans& e, TextPreview& v)
{
    v.step = zoomstep(bl);
    v.cachedshown = e.pdfimg[v.step] && SmartForm && SmartForm->OpenPreview && !SmartForm->OpenPreview->Enabled &&
                    SmartForm->wenziflag != 2;
    if (v.cachedshown) {
        e.firstline = 0;
        e.overflow = 0;
        e.firstline = firstnonwhite(e.pdfimg[v.step]->ToImage());
    }
}

// 12. Rows where the ink bands start and end.
void inkbands(TMyTrans& e, const TextPreview& v)
{
    e.poslist->Clear();
    const int from = v.T - e.firstline;
    e.poslist->Add(IntToStr(from));
    for (int y = std::max(0, from); y < v.B; ++y)
        if (rowinked(v.drawing, y) != (e.poslist->Count() % 2 == 1)) e.poslist->Add(IntToStr(y));
}

// 13. Vertical placement of the ink in the control.
void placevertically(const TMyTrans& e, TextPreview& v)
{
    if (v.circle) return;
    const int W = v.W, H = v.H, T = v.T, B = v.B;
    const int m = (H + T - B) / 2;
    int src = T;
    if (v.single && !e.VPosition.IsEmpty()) {
        if (e.VPosition == "center")
            src = T - m;
        else if (e.VPosition == "bottom")
            src = T - 2 * m;
    } else if (e.type == 2) {
        src = B + 1 - H;
    }
    for (int y = 0; y < H; ++y) {
        const int sy = src + y;
        if (sy < 0 || sy >= v.drawing.height()) continue;
        std::copy_n(reinterpret_cast<const QRgb*>(v.drawing.constScanLine(sy)), W,
                    reinterpret_cast<QRgb*>(v.composition.scanLine(y)));
    }
}

// 14. The turn into the preview.
void turnpreview(const TMyTrans& e, TextPreview& v)
{
    const QImage& composition = v.composition;
    const int CW = composition.width(), CH = composition.height();
    const bool quarter = e.degree == 90 || e.degree == 270;
    v.preview = QImage(quarter ? CH : CW, quarter ? CW : CH, QImage::Format_RGB32);
    QImage& preview = v.preview;
    for (int y = 0; y < CH; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(composition.constScanLine(y));
        for (int x = 0; x < CW; ++x) {
            switch (e.degree) {
            case 270: preview.setPixel(CH - 1 - y, x, row[x]); break;
            case 180: preview.setPixel(CW - 1 - x, CH - 1 - y, row[x]); break;
            case 90: preview.setPixel(y, CW - 1 - x, row[x]); break;
            default: preview.setPixel(x, y, row[x]); break;
            }
        }
    }
    if (v.W == 0 || v.H == 0) preview = QImage();
}

// 15. Hand the picture to the preview.
void handover(TMyTrans& e, const TextPreview& v)
{
    const int W = v.W, H = v.H;
    const QImage& preview = v.preview;
    if (!e.pdfimg[v.step]) {
        if (SmartForm) SmartForm->wenziflag = 0;
    }
    TBitmap shown;
    if (v.cachedshown && SmartForm->recno == 1) {
        shown.FromImage(e.pdfimg[v.step]->ToImage());
        shown.TransparentColor = clWhite;
        e.firstline = firstnonwhite(shown.ToImage());
    } else {
        shown.FromImage(preview.isNull() ? QImage(std::max(1, W), std::max(1, H), QImage::Format_RGB32) : preview);
        if (preview.isNull()) shown.image().fill(keyrgb);
        shown.TransparentColor = textkeycolor;
    }
    shown.TransparentMode = tmFixed;
    shown.Transparent = true;
    TRichImage* image = e.Image;
    image->Picture()->Bitmap = &shown;
    image->Transparent = true;
    // A quarter-turned text's preview is the editor's box turned about its
    // centre, where the canvas, the grid and the template reader put it.
    const bool quarter = e.degree == 90 || e.degree == 270;
    if (quarter) image->SetBounds(e.Left + (W - H) / 2, e.Top + (H - W) / 2, H, W);
    else image->SetBounds(e.Left, e.Top, W, H);
    e.SelStart = v.selstart;
    e.SelLength = v.sellength;
    e.Hide();
    image->Show();
    image->Refresh();
    if (SmartForm && SmartForm->StretchHandle1 && SmartForm->StretchHandle1->GetChildCount() == 1) {
        SmartForm->StretchHandle1->Detach();
        SmartForm->StretchHandle1->Attach(image);
    }
}

}  // namespace

void TMyTrans::showimage()
{
    if (!Image) return;
    const int W = std::max(0, Width()), H = std::max(0, Height());
    if (qint64(W) * H > textpixelmax) {
        // Far beyond any page: nothing is drawn, and the text counts as
        // not fitting.
        overflow = 1;
        poslist->Clear();
        Image->Picture()->Graphic = nullptr;
        return;
    }
    DoubleBuffered = true;
    TextPreview v;
    v.W = W;
    v.H = H;
    v.selstart = SelStart;
    v.sellength = SelLength;
    hiddencopy(*this, v);
    layoutlines(*this, v);
    linemetrics(*this, v);
    drawingbitmap(*this, v);
    drawtext(*this, v);
    drawcircle(*this, v);
    inkbounds(*this, v);
    cachedpicture(*this, v);
    inkbands(*this, v);
    placevertically(*this, v);
    turnpreview(*this, v);
    handover(*this, v);
    DoubleBuffered = false;
}
