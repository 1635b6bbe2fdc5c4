// The random-line element of an output job: short curves, strokes or dots
// scattered over the first ten places of the element's grid.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>
#include <vector>

#include "base/settings.h"
#include "model/element_colors.h"
#include "model/elements.h"
#include "pdf/code_plates.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_call.h"

namespace {

// Sets the stroke colour of a colour entry: three parts RGB, four CMYK; a
// spot of spot.ini named for the entry is drawn in its tint, the entry's
// own colour as its alternate.
void strokecolour(PDF* p, const String& entry, bool grey)
{
    int v[4] = {0, 0, 0, 0};
    int parts = 3;
    if (grey) {
        v[0] = v[1] = v[2] = 92;
    } else {
        const QStringList list = entry.qt().split('_');
        parts = int(list.size());
        if (parts < 3) throw EConvertError("'" + entry + "' is not a valid colour");
        for (int k = 0; k < std::min(parts, 4); ++k) v[k] = StrToInt(String(list[k]));
    }
    const String spot = getspot(grey ? String("92_92_92") : entry);
    auto own = [&](const char* which) {
        if (parts == 4) PDF_setcolor(p, which, "cmyk", v[0] / 100.0, v[1] / 100.0, v[2] / 100.0, v[3] / 100.0);
        else PDF_setcolor(p, which, "rgb", v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, 0);
    };
    if (spot == "0") {
        own("stroke");
        return;
    }
    const int bar = spot.Pos("|");
    const String name = bar > 0 ? spot.SubString(1, bar - 1) : String();
    const double tint = StrToFloat(bar > 0 ? spot.SubString(bar + 1, spot.Length()) : spot);
    own("fillstroke");  // the spot's alternate is the entry's own colour
    if (name.IsEmpty()) return;
    const int handle = PDF_makespotcolor(p, AnsiString(name).c_str(), 0);
    PDF_setcolor(p, "stroke", "spot", handle, tint, 0, 0);
}

// The entry's ink on the plates: its own colour (a spot's alternate), the
// mid-grey for entries past the fifth; checked as the PDF stroke is.
coderender::PlateInk plateinkof(const String& entry, bool grey)
{
    if (grey) return coderender::plateink("92_92_92");
    const QStringList list = entry.qt().split('_');
    if (list.size() < 3) throw EConvertError("'" + entry + "' is not a valid colour");
    // Exactly four parts are ink; any other count is RGB from the first three.
    const int n = list.size() == 4 ? 4 : 3;
    QStringList parts;
    for (int k = 0; k < n; ++k) parts << QString::number(StrToInt(String(list[k])));
    return coderender::plateink(String(parts.join('_')));
}

}  // namespace

void PDFThread::DrawRandLine(PDF* p, double x, double y, hrandline* obj)
{
    (void)x;
    (void)y;
    if (!obj) return;
    if (obj->rows < 1 || obj->cols < 1) {
        errors.push_back("随机线的行数和列数须至少为 1：" + IntToStr(obj->rows) + " × " + IntToStr(obj->cols));
        return;
    }
    const bool raster = settings && settings->tiff >= 2;
    std::optional<textrender::Frame> frame;
    if (!raster) {
        frame.emplace(p, obj->l - PageWidth / 2 + obj->w / 2, PageHeight / 2 - obj->t - settings->poffseth - obj->h / 2,
                      obj->degree);
        PDF_setlinewidth(p, obj->thick);
    }
    // On the plates the figures are gathered in the element's frame (y up,
    // origin at the box's centre, turned by `degree`) and painted at the end,
    // also when a later figure fails.
    struct Figure {
        QPainterPath path;
        int ink;
    };
    std::vector<Figure> figures;
    std::vector<coderender::PlateInk> inks;
    auto paint = [&] {
        if (!raster || figures.empty()) return;
        QTransform tolabel;
        tolabel.translate(obj->l + obj->w / 2, obj->t + obj->h / 2);
        tolabel.scale(1, -1);
        tolabel.rotate(obj->degree);
        QRectF extent;
        for (const Figure& f : figures) extent |= tolabel.map(f.path).boundingRect();
        const double m = obj->thick;
        coderender::paintdrawing(*this, extent.adjusted(-m, -m, m, m), inks, [&](QPainter& qp, const auto& inkcolour) {
            qp.setTransform(tolabel, true);
            qp.setBrush(Qt::NoBrush);
            for (const Figure& f : figures) {
                QPen pen(inkcolour(f.ink), obj->thick, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                qp.setPen(pen);
                qp.drawPath(f.path);
            }
        });
    };
    const QStringList colours = obj->color.qt().split(':');
    if (obj->color.IsEmpty()) throw EConvertError("随机线没有颜色");
    const double a = obj->len / 3;
    try {
        for (int n = 0; n < obj->count; ++n) {
            const int i = Random(int(colours.size()));
            if (raster) inks.push_back(plateinkof(String(colours[i]), i > 4));
            else strokecolour(p, String(colours[i]), i > 4);
            const int c = Random(10);
            const double x0 = std::trunc((c % obj->cols) * obj->w / obj->cols);
            const double y0 = std::trunc((c / obj->cols) * obj->h / obj->rows);
            int g = Random(360);
            if (obj->type == 3) g = 0;
            const int r = Random(3);
            const int kind = obj->type == 4 ? r : obj->type == 2 ? 0 : obj->type == 1 ? 1 : obj->type == 3 ? 2 : -1;
            if (raster) {
                if (kind < 0) continue;
                QPainterPath path(QPointF(-a, -a));
                if (kind == 0) path.cubicTo(-a, a, a, -a, a, a);
                else if (kind == 1) path.lineTo(a, a);
                else path.lineTo(-a, -a + obj->thick);
                figures.push_back({QTransform().translate(x0, y0).rotate(g).map(path), int(inks.size()) - 1});
                continue;
            }
            textrender::Frame figure(p, x0, y0, g);
            if (kind < 0) continue;
            PDF_moveto(p, -a, -a);
            if (kind == 0) PDF_curveto(p, -a, a, a, -a, a, a);
            else if (kind == 1) PDF_lineto(p, a, a);
            else PDF_lineto(p, -a, -a + obj->thick);
            PDF_stroke(p);
        }
    } catch (...) {
        paint();
        throw;
    }
    paint();
}
