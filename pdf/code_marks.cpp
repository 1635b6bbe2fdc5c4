#include "pdf/code_marks.h"

#include <algorithm>
#include <cmath>

#include "base/font_names.h"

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

namespace {

// The lists of the writers that ended on this thread; a few at most, since
// writers nest at most two deep.
thread_local std::vector<std::unique_ptr<MarkWriter::Lists>> spareLists;

}  // namespace

MarkWriter::MarkWriter(PDF* p) : p_(p)
{
    if (!spareLists.empty()) {
        lists_ = std::move(spareLists.back());
        spareLists.pop_back();
    } else {
        lists_ = std::make_unique<Lists>();
    }
}

MarkWriter::~MarkWriter()
{
    flush();
    if (spareLists.size() < 8) spareLists.push_back(std::move(lists_));
}

MarkWriter::Group& MarkWriter::group(bool stroke, bool joined)
{
    std::vector<Group>& groups = lists_->groups;
    const size_t used = lists_->used;
    auto same = [&](const Group& g) {
        return g.layer == layer_ && g.state == state_ && g.ink == ink_ && g.stroke == stroke && g.joined == joined;
    };
    if (last_ < used && same(groups[last_])) return groups[last_];
    for (size_t k = 0; k < used; ++k)
        if (same(groups[k])) return groups[last_ = k];
    if (used == groups.size()) {
        groups.push_back(Group{});
        groups.back().marks.reserve(256);  // a code's modules come in hundreds
    }
    Group& g = groups[used];
    g.layer = layer_, g.state = state_, g.ink = ink_, g.stroke = stroke, g.joined = joined;
    g.marks.clear();
    last_ = lists_->used++;
    return g;
}

void MarkWriter::rect(double x, double y, double w, double h, bool stroke)
{
    group(stroke).marks.push_back(Mark{false, x, y, w, h});
}

void MarkWriter::block(double x, double y, double w, double h)
{
    group(false, true).marks.push_back(Mark{false, x, y, w, h});
}

void MarkWriter::circle(double x, double y, double r, bool stroke)
{
    group(stroke).marks.push_back(Mark{true, x, y, r, r});
}

namespace {

bool touches(double end, double start, double scale) { return std::fabs(end - start) <= 1e-9 * scale; }

}  // namespace

// Filled squares of a column that touch are joined into one rectangle, then
// the rectangles of neighbouring columns that continue one another side by
// side (same bottom, same height) into one wider rectangle: the filled area
// is the same, the page's content a fraction of it, and no hairline seam
// shows between modules. Columns are the runs of marks with one x; each is
// walked against the one before it in their common order of y, so a drawing
// in any other order is only joined less.
void MarkWriter::writeFilled(const std::vector<Mark>& marks)
{
    std::vector<Mark>& open_ = lists_->open;
    std::vector<Mark>& column_ = lists_->column;
    std::vector<Mark>& next_ = lists_->next;
    open_.clear();
    auto put = [this](const Mark& r) { PDF_rect(p_, r.x, r.y, r.w, r.h); };
    auto direction = [](const std::vector<Mark>& list, size_t from, size_t to) {
        return to - from < 2 ? 0 : list[from].y > list[to - 1].y ? -1 : 1;
    };
    for (size_t k = 0; k < marks.size();) {
        if (marks[k].round) {
            PDF_circle(p_, marks[k].x, marks[k].y, marks[k].w);
            ++k;
            continue;
        }
        // The column's runs of touching squares.
        column_.clear();
        const double x = marks[k].x;
        for (; k < marks.size() && !marks[k].round && marks[k].x == x; ++k) {
            const Mark& m = marks[k];
            double y = m.y, h = m.h;
            while (k + 1 < marks.size()) {
                const Mark& n = marks[k + 1];
                if (n.round || n.x != m.x || n.w != m.w || !touches(n.y + n.h, y, std::fabs(y) + h)) break;
                y = n.y;
                h += n.h;
                ++k;
            }
            column_.push_back(Mark{false, m.x, y, m.w, h});
        }
        // Walk the open rectangles of the column before against this one.
        const int before = direction(open_, 0, open_.size()), now = direction(column_, 0, column_.size());
        const int dir = before != 0 ? before : now;
        next_.clear();
        size_t i = 0, j = 0;
        if (before == 0 || now == 0 || before == now) {
            while (i < open_.size() && j < column_.size()) {
                const Mark& o = open_[i];
                const Mark& c = column_[j];
                if (o.y == c.y && o.h == c.h && touches(o.x + o.w, c.x, std::fabs(c.x) + o.w)) {
                    next_.push_back(Mark{false, o.x, o.y, o.w + c.w, o.h});
                    ++i, ++j;
                } else if (o.y == c.y) {
                    put(o);
                    next_.push_back(c);
                    ++i, ++j;
                } else if ((o.y > c.y) == (dir < 0)) {
                    put(o);  // the open one comes first in the walk's order
                    ++i;
                } else {
                    next_.push_back(c);
                    ++j;
                }
            }
        }
        for (; i < open_.size(); ++i) put(open_[i]);
        for (; j < column_.size(); ++j) next_.push_back(column_[j]);
        open_.swap(next_);
    }
    for (const Mark& r : open_) put(r);
}

// Blocks are joined already: written as they stand, those of whole units
// (the modules of a code drawn in module units) as integers.
void MarkWriter::writeBlocks(const std::vector<Mark>& marks)
{
    std::vector<int>& whole = lists_->whole;
    whole.resize(4 * marks.size());
    auto integral = [](double v) { return v >= -1e9 && v <= 1e9 && double(int(v)) == v; };
    bool all = !marks.empty();
    int* q = whole.data();
    for (const Mark& m : marks) {
        if (m.round || !integral(m.x) || !integral(m.y) || !integral(m.w) || !integral(m.h)) {
            all = false;
            break;
        }
        q[0] = int(m.x), q[1] = int(m.y), q[2] = int(m.w), q[3] = int(m.h);
        q += 4;
    }
    if (all) {
        PDF_rects(p_, whole.data(), int(whole.size() / 4));
        return;
    }
    for (const Mark& m : marks) {
        if (m.round) PDF_circle(p_, m.x, m.y, m.w);
        else PDF_rect(p_, m.x, m.y, m.w, m.h);
    }
}

void MarkWriter::flush()
{
    const std::vector<Group>& groups = lists_->groups;
    const size_t used = lists_->used;
    int state = -1;
    Ink ink;
    // Layers in ascending order, the groups of each in their first order.
    int first = used > 0 ? groups[0].layer : 0;
    for (size_t k = 1; k < used; ++k) first = std::min(first, groups[k].layer);
    bool more = used > 0;
    for (int layer = first; more;) {
        int nextLayer = 0;
        more = false;
        for (size_t k = 0; k < used; ++k) {
            const int l = groups[k].layer;
            if (l > layer && (!more || l < nextLayer)) nextLayer = l, more = true;
        }
        for (size_t k = 0; k < used; ++k) {
            const Group& g = groups[k];
            if (g.layer != layer) continue;
            if (g.state >= 0 && g.state != state) PDF_set_gstate(p_, state = g.state);
            if (g.ink.space != Ink::none && !(g.ink == ink)) {
                ink = g.ink;
                PDF_setcolor(p_, "fillstroke", ink.space == Ink::rgb ? "rgb" : "cmyk", ink.v[0], ink.v[1], ink.v[2],
                             ink.v[3]);
            }
            if (g.joined) {
                writeBlocks(g.marks);
            } else if (g.stroke) {
                // Outlines stay apart (each has its own edges).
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
        layer = nextLayer;
    }
    lists_->used = 0;
    last_ = size_t(-1);
}

}  // namespace coderender
