// The shape element of an output job: a line, rectangle, ellipse, circle or
// rounded rectangle, on the PDF page or on the plates.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QFileInfo>

#include "base/settings.h"
#include "model/elements.h"
#include "base/text_bytes.h"
#include "pdf/code_plates.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_call.h"
#include "vcl/graphics.h"

namespace {

// A null result means the style has no dash of its own here. Both callers then leave the current
// line style alone instead of forcing a solid line.
const char* dashof(TPenStyle style)
{
    switch (style) {
    case psSolid: return "dasharray=none";
    case psDash: return "dasharray={2 1}";
    case psDot: return "dasharray={1 1}";
    case psDashDot: return "dasharray={2 1 1 1}";
    case psDashDotDot: return "dasharray={2 1 1 1 1 1}";
    default: return nullptr;
    }
}

// Type 1 is RGB and any other value is CMYK. Four values are passed either way, and RGB does not
// use the fourth.
void setcolour(PDF* p, const char* which, int type, const float v[4])
{
    PDF_setcolor(p, which, type == 1 ? "rgb" : "cmyk", v[0], v[1], v[2], v[3]);
}

// Relies on the order of the enumeration: every shape from lsRect to lsRoundSquare counts as
// fillable, so a new line shape must stay outside that range.
bool closed(TLineShape s) { return s >= lsRect && s <= lsRoundSquare; }

// The shape on the plates: four plates take each ink dark on white (an RGB
// colour through rgbtocmyk), one plate the colour; the pen takes the brush's
// colour on filled shapes, and an outlined shape keeps the plate beneath.
void shapeplates(PDFThread& job, hshape& s)
{
    // Pixels per millimetre, 1/25.4 times the resolution: at 600 dpi 10 mm is 236.2, which px cuts
    // to 236.
    const double k = 0.0393700787402 * job.settings->xDPI;
    const int planes = job.settings->colorPlane == 4 ? 4 : 1;
    auto px = [k](double mm) { return int(mm * k); };
    const bool fill = closed(s.Shape) && !s.Transparent;
    const String fillcolour = s.bcolor.IsEmpty() || s.bcolor == "0" ? s.fcolor : s.bcolor;
    const coderender::PlateInk line = coderender::plateink(s.fcolor), inside = coderender::plateink(fillcolour);
    // Right and bottom are converted from the sums, not from a rounded width, so shapes that meet
    // in millimetres share a pixel edge. bw is a bottom edge measured with the width, which keeps
    // the circle round whatever the height.
    const int l = px(s.l), t = px(s.t), r = px(s.l + s.w), b = px(s.t + s.h), bw = px(s.t + s.w);
    for (int i = 0; i < planes; ++i) {
        TBitmap* plate = job.small_bitmap[i];
        if (!plate) continue;
        auto shade = [&](const coderender::PlateInk& ink) {
            if (planes == 1) return TColor(ink.rgb[0] | (ink.rgb[1] << 8) | (ink.rgb[2] << 16));
            // Ink percent becomes darkness: 0 gives 255 (white), 50 gives 128, 100 gives 0
            // (black).
            const int v = 255 - ink.cmyk[i] * 255 / 100;
            return TColor(v | (v << 8) | (v << 16));
        };
        TCanvas* c = plate->Canvas();
        c->Lock();
        if (dashof(s.Pen ? s.Pen->Style : psSolid)) c->Pen->Style = s.Pen ? s.Pen->Style : psSolid;
        c->Pen->Color = shade(fill ? inside : line);
        c->Brush->Color = shade(inside);
        c->Brush->Style = fill ? bsSolid : bsClear;
        switch (s.Shape) {
        case lsHorLine: c->MoveTo(l, t), c->LineTo(r, t); break;
        case lsVertLine: c->MoveTo(l, t), c->LineTo(l, b); break;
        case lsLeftDiagonal: c->MoveTo(l, t), c->LineTo(r, b); break;
        case lsRightDiagonal: c->MoveTo(r, t), c->LineTo(l, b); break;
        case lsEllipse: c->Ellipse(l, t, r, b); break;
        case lsCircle: c->Ellipse(l, t, r, bw); break;
        case lsRoundRect:
        // The canvas takes the full width and height of the corner ellipse, hence twice the
        // radius.
        case lsRoundSquare: c->RoundRect(l, t, r, b, 2 * px(s.x1), 2 * px(s.x1)); break;
        case lsRect:
        case lsSquare: c->Rectangle(l, t, r, b); break;
        }
        // The canvas outlives this element, so a clear brush must not be left for whatever is
        // drawn next.
        c->Brush->Style = bsSolid;
        c->Unlock();
    }
}

}  // namespace

void PDFThread::DrawShape(PDF* p, double x, double y, hshape* obj)
{
    (void)x;
    (void)y;
    if (!obj) return;
    hshape& s = *obj;
    float v[4] = {0, 0, 0, 0};
    s.getcolor(v);
    s.degree = 0;
    // The floor is written back to the element, and paint below compares against the same number
    // to recognise a shape without an outline. Change both together.
    if (s.pen_width < 0.00001) s.pen_width = 0.00001;
    if (settings && settings->tiff >= 2) {
        float f[4];
        s.getbcolor(f);  // a fill colour that is no colour fails here too
        shapeplates(*this, s);
        return;
    }
    textrender::Frame frame(p, s.l - PageWidth / 2 + s.w / 2, PageHeight / 2 - s.t - settings->poffseth - s.h / 2, 0);
    // Points to millimetres: 2 pt becomes 0.706 mm.
    PDF_setlinewidth(p, s.pen_width * 25.4 / 72);

    // The pattern tile, once per writer and document.
    int pattern = -1;
    // Pattern handles are valid only within their document, so an entry with another docno is
    // ignored and later overwritten.
    auto known = shapepatterns_.find({p, obj});
    if (known != shapepatterns_.end() && known->second.first == docno) pattern = known->second.second;
    if (pattern < 0 && s.xlines > 0 && s.ylines > 0) {
        // xlines and ylines count tiles per inch: 10 gives a cell of 2.54 mm.
        const double cw = 25.4 / s.xlines, ch = 25.4 / s.ylines;
        pattern = PDF_begin_pattern(p, cw, ch, cw, ch, 1);
        if (!s.pattern.IsEmpty() && QFileInfo(s.pattern.qt()).isFile()) {
            const int image = PDF_load_image(p, "auto", AnsiString(s.pattern).c_str(), 0, "");
            // The tile's picture fills its own cell.
            if (image >= 0)
                PDF_fit_image(p, image, 0, 0,
                              AnsiString("boxsize={" + textrender::num(cw) + " " + textrender::num(ch) +
                                         "} fitmethod=meet position={center}")
                                  .c_str());
        }
        PDF_end_pattern(p);
        shapepatterns_[{p, obj}] = {docno, pattern};
    }
    s.patternid = pattern;
    const bool patterned = pattern >= 0;

    // An RGB line colour wins over the pattern for the stroke; rectangles still get the pattern as
    // their fill further down.
    if (s.fcolortype == 1) {
        setcolour(p, "stroke", 1, v);
    } else if (patterned) {
        PDF_setcolor(p, "fillstroke", "pattern", pattern, 0, 0, 0);
    } else {
        // PDF_makespotcolor takes the current fill colour as the alternate, so this must come
        // before it.
        setcolour(p, "fill", 2, v);  // the spot's alternate
        if (!s.fspotcolor.IsEmpty()) {
            const int h = PDF_makespotcolor(p, AnsiString(s.fspotcolor).c_str(), 0);
            PDF_setcolor(p, "stroke", "spot", h, 1.0, 0, 0);
        } else {
            setcolour(p, "stroke", 2, v);
        }
    }
    if (const char* dash = dashof(s.Pen ? s.Pen->Style : psSolid)) PDF_set_graphics_option(p, dash);

    // Must run before the path is begun, since PDFlib allows no colour change inside a path. It
    // reuses v, which is free once the stroke colour is set.
    auto fillcolour = [&] {
        if (s.Transparent) return;
        // Without a fill colour of its own the shape fills in the line
        // colour, in the line colour's space.
        if (s.bcolor.IsEmpty() || s.bcolor == "0") s.bcolortype = s.fcolortype;
        s.getbcolor(v);
        setcolour(p, "fill", s.bcolortype, v);
        if (!s.bspotcolor.IsEmpty()) {
            const int h = PDF_makespotcolor(p, AnsiString(s.bspotcolor).c_str(), 0);
            PDF_setcolor(p, "fill", "spot", h, 1.0, 0, 0);
        }
    };
    auto paint = [&] {
        if (s.Transparent) PDF_stroke(p);
        else if (s.pen_width <= 0.00001) PDF_fill(p);
        else PDF_fill_stroke(p);
    };
    const double w = s.w, h = s.h;
    switch (s.Shape) {
    case lsHorLine: PDF_moveto(p, -w / 2, 0), PDF_lineto(p, w / 2, 0), PDF_stroke(p); break;
    case lsVertLine: PDF_moveto(p, 0, -h / 2), PDF_lineto(p, 0, h / 2), PDF_stroke(p); break;
    case lsLeftDiagonal: PDF_moveto(p, -w / 2, h / 2), PDF_lineto(p, w / 2, -h / 2), PDF_stroke(p); break;
    case lsRightDiagonal: PDF_moveto(p, w / 2, h / 2), PDF_lineto(p, -w / 2, -h / 2), PDF_stroke(p); break;
    case lsEllipse:
        PDF_save(p);
        fillcolour();
        // Stretches a circle of radius h/2 to the box: for 40 by 20 the scale is 2 and the radius
        // 10, giving half axes of 20 and 10. The save and restore keep the scale off later
        // drawing.
        PDF_scale(p, w / h, 1);
        PDF_circle(p, 0, 0, (w / 2) * h / w);
        paint();
        PDF_restore(p);
        break;
    case lsCircle:
        fillcolour();
        PDF_circle(p, 0, 0, w / 2);
        paint();
        break;
    case lsRoundRect:
    case lsRoundSquare: {
        fillcolour();
        // The outline runs counterclockwise from the top left, each arc joining the straight side
        // before it. It ends where it began, so the transparent case can stroke without closing.
        const double r = s.x1, left = -w / 2, right = w / 2, top = h / 2, bottom = -h / 2;
        PDF_moveto(p, left + r, top);
        PDF_arc(p, left + r, top - r, r, 90, 180);
        PDF_lineto(p, left, bottom + r);
        PDF_arc(p, left + r, bottom + r, r, 180, 270);
        PDF_lineto(p, right - r, bottom);
        PDF_arc(p, right - r, bottom + r, r, 270, 0);
        PDF_lineto(p, right, top - r);
        PDF_arc(p, right - r, top - r, r, 0, 90);
        PDF_lineto(p, left + r, top);
        if (s.Transparent) {
            PDF_stroke(p);
        } else {
            PDF_closepath(p);
            paint();
        }
        break;
    }
    case lsRect:
    case lsSquare:
        if (patterned) {
            // Set on the element itself, so that paint fills with the pattern even if the
            // rectangle was transparent.
            s.Transparent = false;
            PDF_setcolor(p, "fill", "pattern", pattern, 0, 0, 0);
        } else {
            fillcolour();
        }
        PDF_rect(p, -w / 2, -h / 2, w, h);
        paint();
        break;
    }
}
