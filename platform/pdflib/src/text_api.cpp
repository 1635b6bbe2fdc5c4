// Fonts and text flows: the C calls.
#include <algorithm>
#include <cmath>

#include "text_encoding.h"
#include "text_flow.h"

using namespace pdflib;

namespace {

// Looks a handle up and raises an error if it is unknown, so callers never have to test for null.
// The map keeps ownership of the flow; the reference lasts until that handle is erased.
TextFlow& flowOf(PDF* p, int handle)
{
    TextState& ts = textState(p);
    auto it = ts.flows.find(handle);
    if (it == ts.flows.end()) fail(ErrHandle, "Text flow handle " + std::to_string(handle) + " is unknown");
    return *it->second;
}

// Appends text in the flow's running style. The options are merged into a copy of carry, which
// becomes the new carry and is also stored with the run, so runs added earlier keep the style they
// had. With empty text only carry changes, which is how an inline option list takes effect on what
// follows.
void addRun(PDF* p, TextFlow& flow, std::u32string text, const OptList& opts)
{
    TextStyle st = flow.carry;
    applyTextOptions(st, opts, StyleKind::Flow);
    resolveStyleFont(p, st);
    // Tested only when there is text, so options may arrive before any size is known. The negated
    // comparison also rejects NaN.
    if (!text.empty() && !(st.fontsize > 0)) fail(ErrOption, "No font size given: the option list needs fontsize");
    // Written back only after the checks above, so a rejected option or size leaves the old style
    // in place.
    flow.carry = st;
    if (text.empty()) return;
    flow.runs.push_back({st, std::move(text)});
    // Makes the next fit build the items again, now with this run included.
    flow.built = false;
    flow.placed = false;
}

// Reads where the first baseline goes: one of four keywords, a plain number or a percentage.
// Without the option the struct's defaults stand.
FirstLineDist firstLineDist(const OptList& opts)
{
    FirstLineDist d;
    const OptValue* v = opts.find("firstlinedist");
    if (!v) return d;
    std::string s = v->str();
    if (s == "leading") d.kind = FirstLineDist::Leading;
    else if (s == "ascender") d.kind = FirstLineDist::Ascender;
    else if (s == "capheight") d.kind = FirstLineDist::CapHeight;
    else if (s == "xheight") d.kind = FirstLineDist::XHeight;
    else {
        d.kind = FirstLineDist::Absolute;
        // The sign is cut off before parsing, so "80%" gives kind Percent and the number 80, not
        // 0.8. The error text below uses the option's own string because s may have lost its sign
        // by then.
        if (!s.empty() && s.back() == '%') {
            d.kind = FirstLineDist::Percent;
            s.pop_back();
        }
        if (!parseNumber(s, d.value)) fail(ErrOption, "Bad value '" + v->str() + "' for option 'firstlinedist'");
    }
    return d;
}

// Draws a finished layout, one request for each stretch of neighbouring items that share a run.
// The scale must be the one the layout was made with, since positions and sizes are worked out
// from it again. Requests point into flow.items and flow.runs, so neither may change until this
// returns.
void drawLines(PDF* p, Document& doc, TextFlow& flow, const LayoutResult& r, double scale)
{
    for (const LayoutLine& line : r.lines) {
        std::vector<double> xs = itemPositions(line, flow.items, scale);
        size_t k = line.begin;
        while (k < line.end) {
            const int run = flow.items[k].run;
            DrawRequest rq;
            rq.st = &flow.runs[static_cast<size_t>(run)].style;
            // For example, size 12 at scale 0.5 on a line shrunk to 0.9 is drawn at 5.4.
            rq.size = rq.st->fontsize * scale * line.shrink;
            rq.base = Matrix::translate(0, line.baseline);
            size_t e = k;
            // The positions count from the start of the line while k and e count through the whole
            // flow, hence the subtraction of line.begin.
            double last = xs[k - line.begin];
            while (e < line.end && flow.items[e].run == run) {
                const FlowItem& it = flow.items[e];
                // Items of other kinds draw nothing, but their width still moves the right edge
                // kept in last.
                if (it.kind == FlowItem::Glyph || it.kind == FlowItem::Space)
                    rq.glyphs.push_back({&it.g, xs[e - line.begin], 0, 0});
                last = xs[e - line.begin] + it.width * scale * line.shrink;
                ++e;
            }
            rq.underlineFrom = xs[k - line.begin];
            // Taken before the hyphen is added, so the underline ends at the run's last item.
            rq.underlineTo = last;
            // The hyphen of a soft-hyphen break, after the run's last item.
            std::vector<GlyphItem> hyphen;
            // The vector is declared outside this block because the request keeps pointers to its
            // glyphs until drawGlyphs has run.
            if (line.hyphen && e == line.end && !rq.st->hyphenchar.empty()) {
                hyphen = shapeRun(textState(p), rq.st->hyphenchar, *rq.st, nullptr);
                double hx = last;
                for (const GlyphItem& g : hyphen) {
                    rq.glyphs.push_back({&g, hx, 0, 0});
                    hx += glyphAdvance(g, *rq.st, rq.size, false);
                }
            }
            // Scaled copies of sizes the style gives absolutely.
            TextStyle scaled = *rq.st;
            // Percentages are left alone and only absolute values are scaled. Character spacing
            // also follows the line's shrink, as the widths do; the rise follows the scale alone.
            if (!scaled.charspacing.percent) scaled.charspacing.value *= scale * line.shrink;
            if (!scaled.textrise.percent) scaled.textrise.value *= scale;
            rq.st = &scaled;
            drawGlyphs(p, doc, rq);
            // The item at k always belongs to its own run, so e has moved on by at least one and
            // the loop ends.
            k = e;
        }
    }
}

}  // namespace

// The encoding argument is accepted but has no effect. The style defaults to "normal", and
// anything outside the four names is an error.
int PDF_load_font(PDF* p, const char* fontname, int len, const char* encoding, const char* optlist)
{
    static const char* fn = "PDF_load_font";
    return guard(p, fn, -1, [&] {
        OptList opts = parseOptList(utf8Text(optlist));
        checkKeys(opts, {"fontstyle", "embedding"}, fn);
        (void)encoding;
        std::string style = opts.getString("fontstyle", "normal");
        if (style != "normal" && style != "bold" && style != "italic" && style != "bolditalic")
            fail(ErrOption, "Bad value '" + style + "' for option 'fontstyle'");
        return loadFont(p, utf8Text(fontname, len), style);
    });
}

// Handle -1 starts a new flow; any other handle must exist and gets the text appended. Unlike
// PDF_create_textflow, this call does not look for inline option lists in the text.
int PDF_add_textflow(PDF* p, int textflow, const char* text, int len, const char* optlist)
{
    static const char* fn = "PDF_add_textflow";
    return guard(p, fn, -1, [&] {
        OptList opts = parseOptList(utf8Text(optlist));
        TextState& ts = textState(p);
        if (textflow == -1) {
            auto flow = std::make_unique<TextFlow>();
            // Filled before it is registered, so a failure here uses up no handle and leaves no
            // half-made flow in the map.
            addRun(p, *flow, decodeText(text, len), opts);
            int h = ts.nextFlow++;
            ts.flows.emplace(h, std::move(flow));
            return h;
        }
        TextFlow& flow = flowOf(p, textflow);
        TextStyle carry = flow.carry;
        try {
            addRun(p, flow, decodeText(text, len), opts);
        } catch (...) {
            // Covers a failure after addRun has already stored the new style, so a failed call
            // does not restyle text added later.
            flow.carry = carry;
            throw;
        }
        return textflow;
    });
}

int PDF_create_textflow(PDF* p, const char* text, int len, const char* optlist)
{
    static const char* fn = "PDF_create_textflow";
    return guard(p, fn, -1, [&] {
        auto flow = std::make_unique<TextFlow>();
        OptList opts = parseOptList(utf8Text(optlist));
        std::u32string t = decodeText(text, len);
        // The option list applies first; then runs and inline "<...>" lists alternate.
        applyTextOptions(flow->carry, opts, StyleKind::Flow);
        size_t i = 0;
        // In "Hi <fontsize=14>you" the first pass adds "Hi ", reads the list between 3 and 15 and
        // goes on at 16; the second adds "you" and stops. Text that ends in '>' leaves i equal to
        // the size, where substr still returns an empty string instead of throwing.
        while (i <= t.size()) {
            size_t lt = t.find(U'<', i);
            std::u32string run = t.substr(i, lt == std::u32string::npos ? std::u32string::npos : lt - i);
            if (!run.empty()) addRun(p, *flow, run, OptList{});
            if (lt == std::u32string::npos) break;
            size_t gt = t.find(U'>', lt);
            if (gt == std::u32string::npos) fail(ErrOption, "Inline option list without '>'");
            addRun(p, *flow, U"", parseOptList(toUtf8(t.substr(lt + 1, gt - lt - 1))));
            i = gt + 1;
        }
        TextState& ts = textState(p);
        int h = ts.nextFlow++;
        ts.flows.emplace(h, std::move(flow));
        return h;
    });
}

// Places as much of the flow as the box takes, starting where the last drawn fit stopped. The
// result tells the caller whether to go on: "_stop" when nothing is left, "_boxfull" when text
// remains, "_boxempty" when no line fitted.
const char* PDF_fit_textflow(PDF* p, int textflow, double llx, double lly, double urx, double ury, const char* optlist)
{
    static const char* fn = "PDF_fit_textflow";
    static const char* error = "_error";
    return guard(p, fn, error, [&]() -> const char* {
        OptList opts = parseOptList(utf8Text(optlist));
        checkKeys(opts, {"firstlinedist", "fontscale", "fitmethod", "verticalalign", "blind"}, fn);
        TextFlow& flow = flowOf(p, textflow);
        const bool blind = opts.getBool("blind", false);
        Document* doc = nullptr;
        // A blind fit needs no open document. It lays out and records the fitted text and end
        // position, but draws nothing and does not advance the flow.
        if (!blind) {
            doc = &requireDoc(p, fn);
            doc->requireScope({Scope::Page, Scope::Pattern}, fn);
        }
        if (!std::isfinite(llx) || !std::isfinite(lly) || !std::isfinite(urx) || !std::isfinite(ury))
            fail(ErrValue, "The box is not a finite rectangle");
        // Only the x values are put in order, so 200 and 50 become 50 to 200; the y values pass as
        // given.
        FlowBox box{std::min(llx, urx), lly, std::max(llx, urx), ury};
        if (!(box.urx - box.llx > 0)) fail(ErrValue, "The box has zero width");
        double fontscale = opts.getNumber("fontscale", 1);
        if (!(fontscale > 0)) fail(ErrOption, "Bad value for option 'fontscale'");
        std::string method = opts.getString("fitmethod", "nofit");
        if (method != "nofit" && method != "auto") fail(ErrOption, "Bad value '" + method + "' for option 'fitmethod'");
        std::string valign = opts.getString("verticalalign", "top");
        double fraction = 0;
        if (valign == "center") fraction = 0.5;
        else if (valign == "bottom") fraction = 1;
        else if (valign != "top") fail(ErrOption, "Bad value '" + valign + "' for option 'verticalalign'");
        FirstLineDist first = firstLineDist(opts);

        MissingGlyphs missing;
        // Missing glyphs are gathered only by the fit that builds the items; a later fit of the
        // same items reports none.
        if (!flow.built) buildFlowItems(textState(p), flow, &missing);
        // Kept because flow.consumed may be advanced or reset to 0 before the result is chosen.
        const size_t start = flow.consumed;
        double scale = fontscale;
        LayoutResult r = layoutFlow(flow.items, flow.metrics, start, scale, box, first, method == "nofit");
        if (method == "auto" && !r.complete) {
            // Largest scale at which everything fits, by bisection.
            double lo = fontscale * 0.01, hi = fontscale;
            // The smallest scale is tried first. If even 1% of fontscale does not hold the text,
            // shrinking is given up and the box is filled at full scale.
            LayoutResult best = layoutFlow(flow.items, flow.metrics, start, lo, box, first, false);
            if (best.complete) {
                // Throughout, lo is a scale at which everything fitted and best is its layout,
                // while hi is one that failed. The gap starts at 0.99 of fontscale and halves each
                // round, so it drops below the tolerance after 14 rounds, within the cap of 20.
                for (int k = 0; k < 20 && hi - lo > fontscale * 1e-4; ++k) {
                    double mid = (lo + hi) / 2;
                    LayoutResult m = layoutFlow(flow.items, flow.metrics, start, mid, box, first, false);
                    if (m.complete) {
                        lo = mid;
                        best = std::move(m);
                    } else {
                        hi = mid;
                    }
                }
                // Scale and layout are replaced together, as drawLines needs the pair to match.
                scale = lo;
                r = std::move(best);
            } else {
                r = layoutFlow(flow.items, flow.metrics, start, scale, box, first, true);
            }
        }
        alignVertically(r, box, fraction);

        // Has to come before the items are cleared below, since the text is read from them.
        flow.fitText = toUtf8(placedText(r, flow.items));
        flow.textEndX = r.textEndX;
        flow.textEndY = r.textEndY;
        if (doc) {
            drawLines(p, *doc, flow, r, scale);
            // The next fit continues from here, for instance in another box or on the next page.
            flow.consumed = r.next;
            if (flow.consumed >= flow.items.size()) {
                // Placed completely: later fits have nothing to place, so the
                // runs can go, and the flow itself goes when the page ends
                // (callers that never delete their flows would otherwise
                // keep one per record).
                flow.placed = true;
                flow.runs.clear();
                flow.runs.shrink_to_fit();
                flow.items.clear();
                flow.items.shrink_to_fit();
                flow.metrics.clear();
                // Matches the emptied items, so text added later is placed from its first item. A
                // further fit without new text finds 0 of 0 items left and returns "_stop".
                flow.consumed = 0;
            }
        }
        // Raised last, so in a drawn fit the text is already on the page and the flow has advanced
        // when the call reports the error.
        if (!missing.empty())
            fail(ErrText, "Text drawn with .notdef: " + missing.describe("the text flow's fonts or their fallback fonts"));
        if (r.lines.empty() && start < flow.items.size()) return "_boxempty";
        return r.next >= flow.items.size() ? "_stop" : "_boxfull";
    });
}

// Answers from the latest fit, blind ones included. For "fittext" the number is an index to pass
// to PDF_get_string. A null keyword is treated as an empty one and ends as unknown.
double PDF_info_textflow(PDF* p, int textflow, const char* keyword)
{
    static const char* fn = "PDF_info_textflow";
    return guard(p, fn, -1.0, [&] {
        TextFlow& flow = flowOf(p, textflow);
        std::string kw = keyword ? keyword : "";
        if (kw == "fittext") return static_cast<double>(textState(p).storeString(flow.fitText));
        if (kw == "textendx") return flow.textEndX;
        if (kw == "textendy") return flow.textEndY;
        fail(ErrValue, "Unknown keyword '" + kw + "'");
    });
}

void PDF_delete_textflow(PDF* p, int textflow)
{
    static const char* fn = "PDF_delete_textflow";
    guardVoid(p, fn, [&] {
        TextState& ts = textState(p);
        if (ts.flows.erase(textflow) == 0) fail(ErrHandle, "Text flow handle " + std::to_string(textflow) + " is unknown");
    });
}

const char* PDF_get_string(PDF* p, int idx, const char* optlist)
{
    static const char* fn = "PDF_get_string";
    static const char* empty = "";
    return guard(p, fn, empty, [&]() -> const char* {
        (void)optlist;
        TextState& ts = textState(p);
        if (idx < 0 || static_cast<size_t>(idx) >= ts.strings.size())
            fail(ErrValue, "String index " + std::to_string(idx) + " is unknown");
        // The pointer refers to the stored string itself, so it is good only while that entry
        // stays unchanged.
        return ts.strings[static_cast<size_t>(idx)].c_str();
    });
}

// Returns the same graphics state for a repeated option list instead of creating another. The key
// is the exact text, so lists that differ only in spacing get separate entries; null and "" share
// one.
int PDF_create_text_gstate(PDF* p, const char* optlist)
{
    if (!p) return -1;
    TextState& ts = textState(p);
    const std::string_view key = optlist ? std::string_view(optlist) : std::string_view();
    if (p->doc) {
        if (auto it = ts.gstates.find(key); it != ts.gstates.end()) {
            p->errnum = 0;  // a call that succeeds clears the last error, as every call does
            p->errmsg.clear();
            return it->second;
        }
    }
    int h = PDF_create_gstate(p, optlist);
    // Elements bring few lists; past the bound they are read every time.
    constexpr size_t keep = 256;
    // Failed calls are not kept, so the same list is tried afresh next time.
    if (h >= 0 && ts.gstates.size() < keep) ts.gstates.emplace(std::string(key), h);
    return h;
}
