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
    const int selStart = SelStart, selLength = SelLength;

    // 1. A hidden copy of the text whose character sizes follow the zoom; its
    // display lines are the lines the text wraps into at the control's width.
    std::unique_ptr<TRichEdit> hidden(new TRichEdit(nullptr));
    hidden->Visible = false;
    hidden->SetBounds(0, 0, std::max(1, W), std::max(1, H));
    hidden->SetRtf(Rtf());
    QTextDocument* doc = hidden->Document();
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
    RECT fr{0, 0, W, H};
    hidden->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&fr));

    auto glyphat = [&](int pos) {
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
    };

    // 2. Line layout, run by run, with the letter spacing; a run that no
    // longer fits ends the layout. At most textlinemax lines are taken.
    const int onemm = int(1 / mmperpixel() + 0.5);
    // The display lines of the hidden edit as (start, end) positions; walked
    // block by block, since asking the edit line by line is quadratic.
    const int doclength = doc->characterCount() - 1;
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
    std::vector<std::vector<Glyph>> lines;
    bool remainder = false;
    for (size_t i = 0; i < displaylines.size() && !remainder; ++i) {
        const int start = displaylines[i].first;
        const int end = std::min(displaylines[i].second, doclength);
        std::vector<Glyph> line;
        int x = 0;
        int p = start;
        while (p < end) {
            if (doc->characterAt(p) == QChar::ParagraphSeparator || doc->characterAt(p) == QChar('\r')) {
                ++p;
                continue;
            }
            std::vector<Glyph> run{glyphat(p)};
            int q = p + 1;
            while (q < end && doc->characterAt(q) != QChar::ParagraphSeparator) {
                Glyph g = glyphat(q);
                if (g.key != run.front().key) break;
                run.push_back(g);
                ++q;
            }
            const int c1 = advance(run.front().font, run.front().ch);
            const int extra = c1 * LetterSpace / 100;
            int width = 0;
            size_t fit = 0;
            for (; fit < run.size(); ++fit) {
                const int next = width + advance(run[fit].font, run[fit].ch) + extra;
                if (x + next - onemm >= W) break;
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
        lines.push_back(std::move(line));
    }

    // 3. Line metrics: the tallest character and the summed widths per line.
    QString plain;
    Glyph first;
    bool hasfirst = false;
    for (int p = 0; p < doclength; ++p) {
        QChar ch = doc->characterAt(p);
        if (ch == QChar::ParagraphSeparator) continue;
        if (!hasfirst) {
            first = glyphat(p);
            hasfirst = true;
        }
        plain += ch;
    }
    const bool single = type > 4;
    auto drawfont = [&](const Glyph& g) {
        QFont f = g.font;
        if (single && horizscale != 100 && horizscale > 0) f.setStretch(std::clamp(horizscale, 1, 4000));
        return f;
    };
    const int TW = hasfirst ? QFontMetrics(first.font).horizontalAdvance(plain) : 0;
    const int TH = hasfirst ? cellheight(first.font) : 0;
    std::vector<std::pair<int, int>> table;  // (height, width) per laid-out line
    for (const auto& line : lines) {
        int lh = 0, lw = 0;
        for (const Glyph& g : line) {
            QFont f = drawfont(g);
            lh = std::max(lh, cellheight(f));
            lw += advance(f, g.ch);
        }
        table.push_back({lh, lw});
    }
    {
        int sum = 0;
        for (const auto& m : table) sum += m.first * (RowSpace + 100) / 100;
        if (!table.empty()) sum -= table.back().first * RowSpace / 100;
        high = sum;
    }

    // 4. The drawing bitmap holds what scrolls below the control too.
    SelStart = 0;
    SelLength = 0;
    const TAlignment alignmentnow = Paragraph()->Alignment;
    int textheight = 0;
    for (const auto& m : table) textheight += m.first * (RowSpace + 100) / 100;
    // What scrolls further than the bitmap may hold is not drawn; the ink
    // then reaches the bitmap's last row, which counts as overflow.
    const int overhang = int(std::min<qint64>(std::max(0, textheight - H), textpixelmax / std::max(1, W) - H));
    QImage drawing(std::max(1, W), std::max(1, H + overhang), QImage::Format_RGB32);
    drawing.fill(keyrgb);
    QImage composition(std::max(1, W), std::max(1, H), QImage::Format_RGB32);
    composition.fill(keyrgb);
    auto linestart = [&](int linewidth) {
        if (alignmentnow == taCenter) return (W - linewidth) / 2;
        if (alignmentnow == taRightJustify) return W - int(linewidth * 1.1);
        return 0;
    };
    Ink base;
    base.pathwidth = Image->pathwidth;
    base.line = qcolorof(Image->linecolor);
    base.hollow = Image->hollow;
    base.vertical = Image->vertical;

    {
        QPainter p(&drawing);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const bool grid = rows * cols >= 2;
        if ((single && !plain.isEmpty()) || grid) {
            // 7. Single-line and grid text, character by character.
            QFont f = drawfont(first);
            const int c1 = hasfirst ? advance(f, first.ch) : 0;
            if (type == 4 && TW > 0) {
                const double s = double(W) * 100 / TW;
                if (s < 99.99999) f.setPixelSize(std::max(1, int(f.pixelSize() * s / 100)));
            }
            const double sn = std::sin(std::abs(angle) * 3.1415926 / 180);
            int x0 = 0;
            double y0 = 0;
            if (angle <= 0)
                x0 = int(c1 * sn);
            else
                y0 = c1 * sn;
            const int firstwidth = table.empty() ? 0 : table.front().second;
            if (alignmentnow == taCenter)
                x0 += (W - firstwidth) / 2;
            else if (alignmentnow == taRightJustify)
                x0 += W - firstwidth;
            Ink ink = base;
            ink.fill = hasfirst ? first.color : QColor(Qt::black);
            auto put = [&](double& x, QChar c, const QColor& color) {
                Ink k = ink;
                k.fill = color;
                drawglyph(p, x, y0, c, f, k, angle);
                x += advance(f, c) * (LetterSpace + 100) / 100.0;
            };
            double x = x0;
            if (!grid) {
                for (QChar c : plain) put(x, c, ink.fill);
            } else {
                const QString spaces(std::max(0, spacecnt), QChar(' '));
                const int gridwidth = QFontMetrics(f).horizontalAdvance(plain + QString(std::max(0, spacecnt * (rows - 1)), QChar(' ')));
                x = linestart(gridwidth);
                const int len = int(plain.size());
                const int per = rows > 0 ? len / rows : 0;
                for (int r = 0; r < rows; ++r) {
                    const QString piece = plain.mid(r * len / rows, per);
                    if (piece.size() < cols) {
                        x = linestart(gridwidth);
                        for (QChar c : plain) put(x, c, ink.fill);
                        break;
                    }
                    const int part = int(piece.size()) / cols;
                    for (int k = 0; k < piece.size(); ++k) {
                        int c = std::min(k / std::max(1, part), cols - 1);
                        if (randomchk == 1) c = Random(cols);
                        const int cell = r * cols + c;
                        // Cells past the colour table keep the text's colour.
                        QColor color = cell < textcellmax ? qcolorof(codecolorarr[cell]) : ink.fill;
                        put(x, piece[k], color);
                    }
                    if (r + 1 < rows)
                        for (QChar c : spaces) put(x, c, ink.fill);
                }
            }
        } else {
            // 6. Multi-line text, run by run, runs of a line sharing their bottom.
            int y = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                const auto& line = lines[i];
                const int lh = table[i].first;
                double x = linestart(table[i].second);
                size_t k = 0;
                while (k < line.size()) {
                    size_t e = k + 1;
                    while (e < line.size() && line[e].key == line[k].key) ++e;
                    const QFont& f = line[k].font;
                    const int extra = advance(f, line[k].ch) * LetterSpace / 100;
                    const int top = std::max(0, y + lh - cellheight(f));
                    Ink ink = base;
                    ink.fill = line[k].color;
                    for (size_t j = k; j < e; ++j) {
                        drawglyph(p, x, top, line[j].ch, f, ink);
                        x += advance(f, line[j].ch) + extra;
                    }
                    k = e;
                }
                y += lh * (RowSpace + 100) / 100;
            }
        }
    }

    // 8. Text on a circle, straight into the composition.
    const bool circle = rotatecheck == 1 && type != 2 && type != 3 && !(single && !VPosition.IsEmpty());
    bool circlefailed = false;
    if (circle && hasfirst) {
        const double R = std::min(W, H) / 2.0 - TH;
        if (R <= 0) {
            circlefailed = true;  // no ring to set the text on
        } else {
            QPainter p(&composition);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.translate(W / 2.0, H / 2.0);
            const double total = TW / (R * 6.28318) * 360;
            const int n = int(plain.size());
            const double step = total / n;
            QFont f = first.font;
            f.setPixelSize(std::max(1, first.pointsize));
            p.setFont(f);
            p.setPen(first.color);
            double turn = rotatedir == 0 ? -step * (n - 1) / 2 + rangle : step * (n - 1) / 2 - rangle;
            const double cy = rotatedir == 0 ? -R : R;
            const QFontMetricsF m(f);
            for (QChar c : plain) {
                p.save();
                p.rotate(turn);
                const double cw = m.horizontalAdvance(c), chh = m.height();
                p.drawText(QRectF(-cw / 2 - 1, cy - chh / 2, cw + 2, chh), Qt::AlignCenter, QString(c));
                p.restore();
                turn += rotatedir == 0 ? step : -step;
            }
        }
    }

    // 9. Ink bounds of the drawing.
    int T = 0, B = -1;
    for (int y = 0; y < drawing.height(); ++y)
        if (rowinked(drawing, y)) {
            T = y;
            break;
        }
    for (int y = drawing.height() - 1; y >= 0; --y)
        if (rowinked(drawing, y)) {
            B = y;
            break;
        }
    overflow = (T == 0 || B > H - 1) ? 1 : 0;
    if (circlefailed) overflow = 1;

    // 10, 11. The output's own picture of this zoom, when the preview shows it.
    const int step = zoomstep(bl);
    const bool cachedshown = pdfimg[step] && SmartForm && SmartForm->OpenPreview && !SmartForm->OpenPreview->Enabled &&
                             SmartForm->wenziflag != 2;
    auto firstnonwhite = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return y;
        return 0;
    };
    if (cachedshown) {
        firstline = 0;
        overflow = 0;
        firstline = firstnonwhite(pdfimg[step]->ToImage());
    }

    // 12. Rows where the ink bands start and end.
    poslist->Clear();
    const int from = T - firstline;
    poslist->Add(IntToStr(from));
    for (int y = std::max(0, from); y < B; ++y)
        if (rowinked(drawing, y) != (poslist->Count() % 2 == 1)) poslist->Add(IntToStr(y));

    // 13. Vertical placement of the ink in the control.
    if (!circle) {
        const int m = (H + T - B) / 2;
        int src = T;
        if (single && !VPosition.IsEmpty()) {
            if (VPosition == "center")
                src = T - m;
            else if (VPosition == "bottom")
                src = T - 2 * m;
        } else if (type == 2) {
            src = B + 1 - H;
        }
        for (int y = 0; y < H; ++y) {
            const int sy = src + y;
            if (sy < 0 || sy >= drawing.height()) continue;
            std::copy_n(reinterpret_cast<const QRgb*>(drawing.constScanLine(sy)), W,
                        reinterpret_cast<QRgb*>(composition.scanLine(y)));
        }
    }

    // 14. The turn into the preview.
    const int CW = composition.width(), CH = composition.height();
    const bool quarter = degree == 90 || degree == 270;
    QImage preview(quarter ? CH : CW, quarter ? CW : CH, QImage::Format_RGB32);
    for (int y = 0; y < CH; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(composition.constScanLine(y));
        for (int x = 0; x < CW; ++x) {
            switch (degree) {
            case 270: preview.setPixel(CH - 1 - y, x, row[x]); break;
            case 180: preview.setPixel(CW - 1 - x, CH - 1 - y, row[x]); break;
            case 90: preview.setPixel(y, CW - 1 - x, row[x]); break;
            default: preview.setPixel(x, y, row[x]); break;
            }
        }
    }
    if (W == 0 || H == 0) preview = QImage();

    // 15. Hand the picture to the preview.
    if (!pdfimg[step]) {
        if (SmartForm) SmartForm->wenziflag = 0;
    }
    TBitmap shown;
    if (cachedshown && SmartForm->recno == 1) {
        shown.FromImage(pdfimg[step]->ToImage());
        shown.TransparentColor = clWhite;
        firstline = firstnonwhite(shown.ToImage());
    } else {
        shown.FromImage(preview.isNull() ? QImage(std::max(1, W), std::max(1, H), QImage::Format_RGB32) : preview);
        if (preview.isNull()) shown.image().fill(keyrgb);
        shown.TransparentColor = textkeycolor;
    }
    shown.TransparentMode = tmFixed;
    shown.Transparent = true;
    Image->Picture()->Bitmap = &shown;
    Image->Transparent = true;
    // A quarter-turned text's preview is the editor's box turned about its
    // centre, where the canvas, the grid and the template reader put it.
    if (quarter) Image->SetBounds(Left + (W - H) / 2, Top + (H - W) / 2, H, W);
    else Image->SetBounds(Left, Top, W, H);
    SelStart = selStart;
    SelLength = selLength;
    Hide();
    Image->Show();
    Image->Refresh();
    if (SmartForm && SmartForm->StretchHandle1 && SmartForm->StretchHandle1->GetChildCount() == 1) {
        SmartForm->StretchHandle1->Detach();
        SmartForm->StretchHandle1->Attach(Image);
    }
    DoubleBuffered = false;
}
