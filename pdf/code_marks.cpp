#include "pdf/code_marks.h"

#include <algorithm>
#include <cmath>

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

void MarkWriter::colour(const Ink& ink)
{
    if (ink.space != Ink::none) ink_ = ink;
}

MarkWriter::Group& MarkWriter::group(bool stroke)
{
    auto same = [&](const Group& g) {
        return g.layer == layer_ && g.state == state_ && g.ink == ink_ && g.stroke == stroke;
    };
    if (last_ < groups_.size() && same(groups_[last_])) return groups_[last_];
    for (size_t k = 0; k < groups_.size(); ++k)
        if (same(groups_[k])) return groups_[last_ = k];
    groups_.push_back(Group{layer_, state_, ink_, stroke, {}});
    last_ = groups_.size() - 1;
    return groups_.back();
}

void MarkWriter::rect(double x, double y, double w, double h, bool stroke)
{
    group(stroke).marks.push_back(Mark{false, x, y, w, h});
}

void MarkWriter::circle(double x, double y, double r, bool stroke)
{
    group(stroke).marks.push_back(Mark{true, x, y, r, r});
}

namespace {

bool touches(double end, double start, double scale) { return std::fabs(end - start) <= 1e-9 * scale; }

}  // namespace

// Filled squares of a column that touch are joined into one rectangle, then
// rectangles of one height in one row that touch side by side into one
// wider rectangle: the filled area is the same, the page's content a
// fraction of it, and no hairline seam shows between modules.
void MarkWriter::writeFilled(const std::vector<Mark>& marks)
{
    runs_.clear();
    for (size_t k = 0; k < marks.size(); ++k) {
        const Mark& m = marks[k];
        if (m.round) {
            PDF_circle(p_, m.x, m.y, m.w);
            continue;
        }
        double y = m.y, h = m.h;
        while (k + 1 < marks.size()) {
            const Mark& n = marks[k + 1];
            if (n.round || n.x != m.x || n.w != m.w || !touches(n.y + n.h, y, std::fabs(y) + h)) break;
            y = n.y;
            h += n.h;
            ++k;
        }
        runs_.push_back(Mark{false, m.x, y, m.w, h});
    }
    std::sort(runs_.begin(), runs_.end(), [](const Mark& a, const Mark& b) {
        if (a.y != b.y) return a.y < b.y;
        if (a.h != b.h) return a.h < b.h;
        return a.x < b.x;
    });
    for (size_t k = 0; k < runs_.size(); ++k) {
        const Mark& m = runs_[k];
        double w = m.w;
        while (k + 1 < runs_.size()) {
            const Mark& n = runs_[k + 1];
            if (n.y != m.y || n.h != m.h || !touches(m.x + w, n.x, std::fabs(n.x) + w)) break;
            w += n.w;
            ++k;
        }
        PDF_rect(p_, m.x, m.y, w, m.h);
    }
}

void MarkWriter::flush()
{
    std::stable_sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) { return a.layer < b.layer; });
    int state = -1;
    Ink ink;
    for (const Group& g : groups_) {
        if (g.state >= 0 && g.state != state) PDF_set_gstate(p_, state = g.state);
        if (g.ink.space != Ink::none && !(g.ink == ink)) {
            ink = g.ink;
            PDF_setcolor(p_, "fillstroke", ink.space == Ink::rgb ? "rgb" : "cmyk", ink.v[0], ink.v[1], ink.v[2],
                         ink.v[3]);
        }
        if (g.stroke) {
            // Outlines stay apart: each has its own edges.
            for (const Mark& m : g.marks) {
                if (m.round) PDF_circle(p_, m.x, m.y, m.w);
                else PDF_rect(p_, m.x, m.y, m.w, m.h);
            }
        } else {
            writeFilled(g.marks);
        }
        if (g.stroke) PDF_fill_stroke(p_);
        else PDF_fill(p_);
    }
    groups_.clear();
    last_ = size_t(-1);
}

}  // namespace coderender
