#pragma once
// Text flows: runs of text with their options, broken into lines and placed
// into boxes. The layout is a pure function of the items and the box, so it
// is tested on its own.
#include <limits>
#include <string>
#include <vector>

#include "text_run.h"

namespace pdflib {

struct FlowItem {
    enum Kind { Glyph, Space, Newline, SoftHyphen };
    Kind kind = Glyph;
    int run = 0;
    GlyphItem g;
    double width = 0;          // user units at font scale 1
    bool breakBefore = false;  // a line may break before this item
};

// What the layout needs of a run, at font scale 1.
struct RunMetrics {
    double size = 10, leading = 10, ascender = 8, descender = -2, capHeight = 7, xHeight = 5;
    Align align = Align::Left;
    double leftindent = 0, rightindent = 0;
    Adjust adjust = Adjust::Auto;
    double minspacing = 0.5, maxspacing = 5, shrinklimit = 0.85;
    double hyphenWidth = 0;  // width of the hyphen char shown at a soft-hyphen break
};

struct FirstLineDist {
    enum Kind { Leading, Ascender, CapHeight, XHeight, Absolute, Percent } kind = Leading;
    double value = 0;
};

struct FlowBox {
    double llx = 0, lly = 0, urx = 0, ury = 0;
};

struct LayoutLine {
    size_t begin = 0, end = 0;  // items placed on the line (trailing spaces included, not measured)
    size_t next = 0;            // first item of the next line
    bool automatic = false;     // ended by an automatic break (not a line feed or the end)
    bool hyphen = false;        // broken at a soft hyphen: the hyphen char is shown
    double x = 0, baseline = 0; // start of the line and its baseline
    double width = 0;           // drawn width, adjustments included
    double spaceFactor = 1;     // word spaces narrowed to fit one more word
    double shrink = 1;          // font shrunk to fit one more word
    double spaceExtra = 0;      // justification: added to each word space
    double gapExtra = 0;        // justification: added between characters
    double size = 0, leading = 0, ascender = 0, descender = 0;  // scaled
    bool inside = true;         // within the box
};

struct LayoutResult {
    std::vector<LayoutLine> lines;
    size_t next = 0;          // first item not placed
    bool complete = false;    // every item placed, every line inside the box
    double textEndX = 0, textEndY = 0;
};

// Lays items [start, end of items) into the box at font scale `scale`.
// With `forceFirst` the first line is placed even when it does not fit in
// the box (a box lower than one line, or inverted).
LayoutResult layoutFlow(const std::vector<FlowItem>& items, const std::vector<RunMetrics>& runs, size_t start,
                        double scale, const FlowBox& box, const FirstLineDist& first, bool forceFirst);
// Moves the lines down for verticalalign center (0.5) or bottom (1) when
// they leave room in the box.
void alignVertically(LayoutResult& r, const FlowBox& box, double fraction);
// x position of each item of a line (user units).
std::vector<double> itemPositions(const LayoutLine& line, const std::vector<FlowItem>& items, double scale);
// The placed text: lines joined with a line feed at every break, automatic
// breaks included (trailing blanks of automatic breaks dropped).
std::u32string placedText(const LayoutResult& r, const std::vector<FlowItem>& items);

struct TextFlow {
    struct Run {
        TextStyle style;
        std::u32string text;
    };
    std::vector<Run> runs;
    TextStyle carry;               // options in force for the next run
    std::vector<FlowItem> items;   // made from runs on the first fit
    std::vector<RunMetrics> metrics;
    bool built = false;
    size_t consumed = 0;           // items placed by earlier (not blind) fits
    // results of the last fit, for PDF_info_textflow
    std::string fitText;
    double textEndX = 0, textEndY = 0;
    bool placed = false;           // placed completely by a fit that was not blind
};

// Turns the runs into items (shaping and line-break opportunities).
void buildFlowItems(TextState& ts, TextFlow& flow, MissingGlyphs* missing);

}  // namespace pdflib
