/*
 * Builds flow items from styled runs and breaks them into lines inside a box. buildFlowItems
 * shapes the runs and marks the break opportunities; layoutFlow then works on the items and run
 * metrics alone, so it can be repeated with another box, start or scale. Each line it returns
 * holds item indexes and adjustment factors, from which itemPositions and placedText later derive
 * the glyph positions and the text. These two must apply the factors and item ranges just as
 * layoutFlow means them.
 */
#include <algorithm>
#include <cmath>

#include "text_break.h"
#include "text_flow.h"

namespace pdflib {

namespace {

// Slack for rounding, so that a text exactly as wide as the line still fits.
constexpr double kEps = 1e-9;

bool isNewline(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029 || c == 0x0B || c == 0x0C; }

size_t trimmedEnd(const std::vector<FlowItem>& items, size_t b, size_t e)
{
    while (e > b && items[e - 1].kind == FlowItem::Space) --e;
    return e;
}

// Width of items [b, e) without the blanks at its end.
double measuredWidth(const std::vector<FlowItem>& items, size_t b, size_t e, double scale, double& spaces)
{
    // Blanks at the end count neither in the width nor in `spaces`, which is why a line may end in
    // blanks that reach past the margin.
    e = trimmedEnd(items, b, e);
    double w = 0, s = 0;
    for (size_t k = b; k < e; ++k) {
        w += items[k].width * scale;
        if (items[k].kind == FlowItem::Space) s += items[k].width * scale;
    }
    spaces = s;
    return w;
}

}  // namespace

// Greedy, one line per round: collects items until one overflows, then narrows the blanks, shrinks
// the font or breaks. A round consumes at least one item, since the overflow test needs j > i;
// that guarantees the loop ends even in a box narrower than a glyph.
LayoutResult layoutFlow(const std::vector<FlowItem>& items, const std::vector<RunMetrics>& runs, size_t start,
                        double scale, const FlowBox& box, const FirstLineDist& first, bool forceFirst)
{
    LayoutResult r;
    r.next = start;
    const size_t n = items.size();
    const double boxWidth = box.urx - box.llx;
    double y = box.ury;
    bool firstLine = true, allInside = true;
    size_t i = start;
    while (i < n) {
        // The run of the line's first item decides indents, alignment and adjustment for the whole
        // line, even when other runs follow on it.
        const RunMetrics& pm = runs[static_cast<size_t>(items[i].run)];
        const double avail = boxWidth - pm.leftindent - pm.rightindent;
        LayoutLine L;
        L.begin = i;
        double x = 0;
        size_t lastBreak = 0;
        bool hasBreak = false, ended = false;
        size_t j = i;
        for (; j < n; ++j) {
            const FlowItem& it = items[j];
            if (it.kind == FlowItem::Newline) {
                L.end = j;
                L.next = j + 1;
                ended = true;
                break;
            }
            if (j > i && it.breakBefore) {
                lastBreak = j;
                hasBreak = true;
            }
            const double w = it.width * scale;
            // A blank does not trigger the overflow; it may hang over the edge and is trimmed when
            // the line is measured.
            if (it.kind != FlowItem::Space && j > i && x + w > avail + kEps) {
                // The adjustments are tried for the whole overflowing word, up to the next break
                // opportunity or line feed, not just for the item that overflowed.
                size_t wordEnd = j + 1;
                while (wordEnd < n && !items[wordEnd].breakBefore && items[wordEnd].kind != FlowItem::Newline) ++wordEnd;
                double spaces = 0;
                const double need = measuredWidth(items, i, wordEnd, scale, spaces);
                bool adjusted = false;
                if (pm.adjust == Adjust::Auto && spaces > 0 && need - spaces * (1 - pm.minspacing) <= avail + kEps) {
                    // Example: avail 100, need 104 with 10 of it in blanks, minspacing 0.5.
                    // Narrowed fully the line would take 99, so it fits, and the factor becomes 1
                    // - 4/10 = 0.6.
                    L.spaceFactor = 1 - (need - avail) / spaces;
                    adjusted = true;
                } else if (pm.adjust != Adjust::None && need * pm.shrinklimit <= avail + kEps) {
                    // Second choice, the font: with avail 90, need 100 and shrinklimit 0.85 the
                    // line could go down to 85, so it is shrunk by 0.9 to fill the width exactly.
                    L.shrink = avail / need;
                    adjusted = true;
                }
                // Without an adjustment the line ends at the last opportunity; a word with none on
                // this line is cut before the overflowing item.
                L.end = adjusted ? wordEnd : (hasBreak ? lastBreak : j);
                L.next = L.end;
                L.automatic = L.next < n && items[L.next].kind != FlowItem::Newline;
                // Taking the line feed along here keeps it from producing an extra empty line in
                // the next round.
                if (!L.automatic && L.next < n) ++L.next;  // the word ended right at a line feed
                ended = true;
                break;
            }
            x += w;
        }
        if (!ended) {
            L.end = n;
            L.next = n;
        }
        L.hyphen = L.automatic && L.end > L.begin && items[L.end - 1].kind == FlowItem::SoftHyphen;

        // Line metrics: the largest font of the line (of the line feed's run for an empty line).
        size_t mb = L.begin, me = std::max(L.end, L.begin + 1);
        me = std::min(me, n);
        for (size_t k = mb; k < me; ++k) {
            const RunMetrics& rm = runs[static_cast<size_t>(items[k].run)];
            L.size = std::max(L.size, rm.size * scale);
            L.leading = std::max(L.leading, rm.leading * scale);
            L.ascender = std::max(L.ascender, rm.ascender * scale);
            L.descender = std::min(L.descender, rm.descender * scale);
        }
        if (firstLine) {
            // Cap height and x-height come from the first item's run, the other distances from the
            // largest values on the line. Percent example: value 120 at size 10 puts the baseline
            // 12 below the top edge.
            const RunMetrics& rm = runs[static_cast<size_t>(items[mb].run)];
            double d = L.leading;
            switch (first.kind) {
            case FirstLineDist::Leading: d = L.leading; break;
            case FirstLineDist::Ascender: d = L.ascender; break;
            case FirstLineDist::CapHeight: d = rm.capHeight * scale; break;
            case FirstLineDist::XHeight: d = rm.xHeight * scale; break;
            case FirstLineDist::Absolute: d = first.value; break;
            case FirstLineDist::Percent: d = first.value / 100 * L.size; break;
            }
            y = box.ury - d;
        } else {
            y -= L.leading;
        }
        L.baseline = y;

        double spaces = 0;
        const double natural = measuredWidth(items, L.begin, L.end, scale, spaces);
        // Blanks narrowed by spaceFactor are taken off after the shrink. In the example above: 104
        // - 10 * 0.4 = 100.
        L.width = natural * L.shrink - spaces * L.shrink * (1 - L.spaceFactor);
        if (L.hyphen) L.width += pm.hyphenWidth * scale * L.shrink;
        L.inside = y + L.descender * L.shrink >= box.lly - 1e-6 && L.width <= avail + 1e-6 && avail > 0;
        // Leaving before the line is stored keeps r.next at its first item, so a later call can
        // start there. A forced first line is stored with inside false, which also keeps the
        // result from being complete.
        if (!L.inside && !(firstLine && forceFirst)) break;
        allInside = allInside && L.inside;

        // Horizontal placement.
        const double free = avail - L.width;
        L.x = box.llx + pm.leftindent;
        if (pm.align == Align::Right) L.x += free;
        else if (pm.align == Align::Center) L.x += free / 2;
        else if (pm.align == Align::Justify && L.automatic && free > 0) {
            // Lines ended by a line feed or by the end of the text are not stretched. The blanks
            // take the free space first, up to maxspacing; what is left goes between the items.
            const size_t e = trimmedEnd(items, L.begin, L.end);
            size_t nSpaces = 0;
            for (size_t k = L.begin; k < e; ++k) nSpaces += items[k].kind == FlowItem::Space;
            double rest = free;
            if (nSpaces > 0) {
                double perSpace = rest / static_cast<double>(nSpaces);
                double spaceW = spaces / static_cast<double>(nSpaces);
                // Example: 12 free, three blanks of 2.5, maxspacing 2. Each blank may grow by 2.5,
                // not 4, so 4.5 remain; with ten items that is 0.5 in each of the nine gaps.
                perSpace = std::min(perSpace, spaceW * std::max(0.0, pm.maxspacing - 1));
                L.spaceExtra = perSpace;
                rest -= perSpace * static_cast<double>(nSpaces);
            }
            // A single item has no gap to widen, and the test also avoids dividing by zero.
            if (rest > kEps && e > L.begin + 1) L.gapExtra = rest / static_cast<double>(e - L.begin - 1);
            L.width = avail;
        }
        r.lines.push_back(L);
        firstLine = false;
        i = L.next;
        r.next = i;
    }
    // A start at or past the end gives no lines and still counts as complete.
    r.complete = r.next >= n && allInside;
    if (!r.lines.empty()) {
        const LayoutLine& last = r.lines.back();
        r.textEndX = last.x + last.width;
        r.textEndY = last.baseline;
    }
    return r;
}

void alignVertically(LayoutResult& r, const FlowBox& box, double fraction)
{
    if (r.lines.empty() || fraction <= 0) return;
    const LayoutLine& last = r.lines.back();
    // Measured from the lowest point of the last line: baseline 120, descender -2 and lly 100
    // leave 18, so centring moves the lines down by 9.
    const double room = (last.baseline + last.descender * last.shrink) - box.lly;
    if (room <= 0) return;
    const double shift = room * fraction;
    for (LayoutLine& l : r.lines) l.baseline -= shift;
    r.textEndY -= shift;
}

// Gives one entry per item from line.begin on, trailing blanks and soft hyphens included, so index
// k of the result belongs to items[line.begin + k]. The order of the factors must match the width
// computed in layoutFlow, or justified lines miss the right edge.
std::vector<double> itemPositions(const LayoutLine& line, const std::vector<FlowItem>& items, double scale)
{
    std::vector<double> xs;
    xs.reserve(line.end - line.begin);
    double x = line.x;
    for (size_t k = line.begin; k < line.end; ++k) {
        xs.push_back(x);
        const FlowItem& it = items[k];
        double w = it.width * scale * line.shrink;
        if (it.kind == FlowItem::Space) w = w * line.spaceFactor + line.spaceExtra;
        x += w + line.gapExtra;
    }
    return xs;
}

std::u32string placedText(const LayoutResult& r, const std::vector<FlowItem>& items)
{
    std::u32string out;
    for (const LayoutLine& l : r.lines) {
        size_t e = l.automatic ? trimmedEnd(items, l.begin, l.end) : l.end;
        for (size_t k = l.begin; k < e; ++k)
            if (items[k].kind != FlowItem::SoftHyphen) out += items[k].g.cp;
        // The second test covers real line feeds; a last line that just runs out of items gets
        // none.
        if (l.automatic || (l.next > l.end && l.end < items.size() && items[l.end].kind == FlowItem::Newline))
            out += U'\n';
    }
    return out;
}

// Keeps `all` in step with flow.items, one character per item, because the flags from lineBreaks
// are copied back by index. Anything that adds an item must add a character too. Break
// opportunities are sought over all runs together, so a change of style inside a word does not
// create one.
void buildFlowItems(TextState& ts, TextFlow& flow, MissingGlyphs* missing)
{
    flow.items.clear();
    flow.metrics.clear();
    std::u32string all;
    for (size_t r = 0; r < flow.runs.size(); ++r) {
        const TextFlow::Run& run = flow.runs[r];
        const TextStyle& st = run.style;
        const double size = st.fontsize;
        RunMetrics m;
        // Font metrics are in thousandths of the font size: an ascender of 750 at size 12 becomes
        // 9.
        const FontMetrics& fm = ts.fonts[static_cast<size_t>(st.font)].face->metrics();
        m.size = size;
        m.leading = st.leading.of(size);
        m.ascender = fm.ascender / 1000 * size;
        m.descender = fm.descender / 1000 * size;
        m.capHeight = fm.capHeight / 1000 * size;
        m.xHeight = fm.xHeight / 1000 * size;
        m.align = st.alignment;
        m.leftindent = st.leftindent;
        m.rightindent = st.rightindent;
        m.adjust = st.adjustmethod;
        m.minspacing = st.minspacing;
        m.maxspacing = st.maxspacing;
        m.shrinklimit = st.shrinklimit;
        if (!st.hyphenchar.empty()) {
            auto hy = shapeRun(ts, st.hyphenchar, st, nullptr);
            for (const GlyphItem& g : hy) m.hyphenWidth += glyphAdvance(g, st, size, false);
        }
        // Pushed even for a run without text, since items find their metrics by run number.
        flow.metrics.push_back(m);

        const std::u32string& t = run.text;
        size_t i = 0;
        while (i < t.size()) {
            char32_t c = t[i];
            if (isNewline(c)) {
                FlowItem it;
                it.kind = FlowItem::Newline;
                it.run = static_cast<int>(r);
                it.g.cp = U'\n';
                flow.items.push_back(it);
                all += U'\n';
                // CR LF is one line feed, not two; the other newline characters are all stored as
                // U+000A.
                i += (c == U'\r' && i + 1 < t.size() && t[i + 1] == U'\n') ? 2 : 1;
                continue;
            }
            // The soft hyphen keeps width 0, so it takes no room inside a line; hyphenWidth is
            // added where a line breaks at it.
            if (c == 0xAD) {
                FlowItem it;
                it.kind = FlowItem::SoftHyphen;
                it.run = static_cast<int>(r);
                it.g.cp = c;
                flow.items.push_back(it);
                all += c;
                ++i;
                continue;
            }
            size_t j = i;
            while (j < t.size() && !isNewline(t[j]) && t[j] != 0xAD && !(t[j] < 0x20 && t[j] != U'\t')) ++j;
            if (j == i) {  // other control character: dropped
                ++i;
                continue;
            }
            std::u32string seg = t.substr(i, j - i);
            for (char32_t& ch : seg)
                if (ch == U'\t') ch = U' ';
            auto glyphs = shapeRun(ts, seg, st, missing);
            for (const GlyphItem& g : glyphs) {
                FlowItem it;
                it.kind = g.cp == U' ' ? FlowItem::Space : FlowItem::Glyph;
                it.run = static_cast<int>(r);
                it.g = g;
                it.width = glyphAdvance(g, st, size, false);
                flow.items.push_back(it);
                all += g.cp;
            }
            i = j;
        }
    }
    std::vector<bool> br = lineBreaks(all);
    for (size_t k = 0; k < flow.items.size() && k < br.size(); ++k) flow.items[k].breakBefore = br[k];
    flow.built = true;
}

}  // namespace pdflib
