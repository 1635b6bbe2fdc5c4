#include "pdf/code_marks.h"

#include "designer/font_names.h"

namespace coderender {

Ink inkof(const String& colour)
{
    const int parts = getstrcnt(colour, "_") + 1;
    if (colour.IsEmpty() || (parts != 3 && parts != 4)) return Ink{};
    if (parts == 3) return Ink::ofrgb(getstrcolor(colour, 0), getstrcolor(colour, 1), getstrcolor(colour, 2));
    return Ink::ofcmyk(getstrcolor(colour, 0), getstrcolor(colour, 1), getstrcolor(colour, 2), getstrcolor(colour, 3));
}

Ink inkof(TColor c) { return Ink::ofrgb(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

void MarkWriter::state(int gstate)
{
    if (gstate < 0 || gstate == state_) return;
    flush();
    PDF_set_gstate(p_, gstate);
    state_ = gstate;
}

void MarkWriter::colour(const Ink& ink)
{
    if (ink.space == Ink::none || ink == ink_) return;
    flush();
    PDF_setcolor(p_, "fillstroke", ink.space == Ink::rgb ? "rgb" : "cmyk", ink.v[0], ink.v[1], ink.v[2], ink.v[3]);
    ink_ = ink;
}

void MarkWriter::kind(bool stroke)
{
    if (open_ && stroke != stroke_) flush();
    open_ = true;
    stroke_ = stroke;
}

void MarkWriter::rect(double x, double y, double w, double h, bool stroke)
{
    kind(stroke);
    PDF_rect(p_, x, y, w, h);
}

void MarkWriter::circle(double x, double y, double r, bool stroke)
{
    kind(stroke);
    PDF_circle(p_, x, y, r);
}

void MarkWriter::flush()
{
    if (!open_) return;
    if (stroke_) PDF_fill_stroke(p_);
    else PDF_fill(p_);
    open_ = false;
}

}  // namespace coderender
