#include "barcodes/render/pdf_twin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "barcodes/encode/element.h"
#include "barcodes/render/pdf_text.h"

namespace barcodes {
namespace {

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

int toInt(const std::string& s)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0') throw InvalidData("not an integer: " + s);
    return int(v);
}

bool toNumber(const std::string& s, double* v)
{
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// A colour as the PDF writer takes it: components 0..1, single precision as
// the option lists of the system write them.
struct Ink {
    bool valid = false;
    bool cmyk = true;
    float v[4] = {0, 0, 0, 1};
};

Ink parseInk(const std::string& colour)
{
    Ink ink;
    const std::vector<std::string> parts = split(colour, '_');
    if (parts.size() == 3) {
        ink.valid = true;
        ink.cmyk = false;
        for (int i = 0; i < 3; ++i) ink.v[i] = float(toInt(parts[size_t(i)])) / 255.0f;
        ink.v[3] = 0;
    } else if (parts.size() == 4) {
        ink.valid = true;
        for (int i = 0; i < 4; ++i) ink.v[i] = float(toInt(parts[size_t(i)])) / 100.0f;
    }
    return ink;
}

constexpr Ink kBlack{true, true, {0, 0, 0, 1}};

// RGB black is drawn as process black, as the printers expect.
Ink blackAsProcess(Ink ink)
{
    if (ink.valid && !ink.cmyk && ink.v[0] == 0 && ink.v[1] == 0 && ink.v[2] == 0) return kBlack;
    return ink;
}

Ink fromTColor(uint32_t c)
{
    const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
    if (r == 0 && g == 0 && b == 0) return kBlack;
    Ink ink;
    ink.valid = true;
    ink.cmyk = false;
    ink.v[0] = float(r / 255.0);
    ink.v[1] = float(g / 255.0);
    ink.v[2] = float(b / 255.0);
    ink.v[3] = 0;
    return ink;
}

void setInk(PDF* p, const char* which, const Ink& ink)
{
    PDF_setcolor(p, which, ink.cmyk ? "cmyk" : "rgb", ink.v[0], ink.v[1], ink.v[2], ink.v[3]);
}

std::string inkOption(const Ink& ink)
{
    if (!ink.valid) return {};
    std::string s = ink.cmyk ? "{cmyk" : "{rgb";
    for (int i = 0; i < (ink.cmyk ? 4 : 3); ++i) s += " " + optNumber(double(ink.v[i]));
    return s + "}";
}

enum class Family { Code39, Code93, Codabar, TwoOfFive, Code128, Ean13, Ean8, UpcA, UpcE };

Family familyOf(int index)
{
    switch (index) {
    case kCode39: return Family::Code39;
    case kCode93: return Family::Code93;
    case kCodabar: return Family::Codabar;
    case kItf: case kItf14: case kCode25: return Family::TwoOfFive;
    case kEan13: return Family::Ean13;
    case kEan8: return Family::Ean8;
    case kUpcA: return Family::UpcA;
    case kUpcE: return Family::UpcE;
    default: return Family::Code128;
    }
}

double f32(double v) { return double(float(v)); }

// Where one element's symbol goes, in millimetres: the move from the page
// centre to the symbol and, in the moved system, the symbol box, the modules,
// the background, the reach of the bars and the text box.
struct Geometry {
    double mw = 0;          // module width
    double tx = 0, ty = 0;  // the move
    double x0 = 0, y0 = 0;  // lower left corner of the symbol box
    double first = 0;       // left edge of the first module's mark
    bool reduceRight = false;  // the reduction comes off a bar's right edge, else half off each side
    enum class Back { None, Fill, FillStroke } back = Back::None;
    double backWidth = 0, backLine = 0.00001;
    bool whiteSpaces = false;  // spaces are painted white
    double top = 0, shortBottom = 0, longBottom = 0;
    double fs = 0;  // text size
    double textLeft = 0, textWidth = 0, textBottom = 0, textTop = 0;  // text box of the non-EAN/UPC kinds
};

double clampTo(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// x of the move for the alignment: the box of `leftBox` starts at the element's
// left edge, the box of `rightBox` ends at its right edge, or the element's
// centre.
double anchor(const CodeInput& in, const RenderSettings& set, double leftBox, double rightBox)
{
    const double pw = f32(set.pageWidth);
    if (in.align == 0) return in.l - pw / 2 + leftBox / 2;
    if (in.align == 2) return in.l - pw / 2 + in.w - rightBox / 2;
    return in.l + in.w / 2 - pw / 2;
}

Geometry geometryFor(Family f, int index, size_t count, const CodeInput& in, const RenderSettings& set)
{
    Geometry G;
    const double bs = set.barspace;
    const double n = double(count);
    const double fontBand = in.hasText ? f32(in.fontPoints * 25.4 / 72) : 0;  // the font's whole points
    const double digitSize = in.hasText ? f32(in.fontsize * 25.4 / 72) : 0;
    G.ty = f32(f32(set.pageHeight) / 2 - in.t - in.h / 2);
    G.y0 = f32(-in.h / 2);
    G.top = f32(G.y0 + in.h);
    auto fixedOr = [&](double automatic) { return in.autothin == 0 ? in.thin : automatic; };
    const double y0 = G.y0;
    switch (f) {
    case Family::Code39:
    case Family::Code93: {
        const bool c93 = f == Family::Code93;
        const double nm = c93 ? n - 1 : n;  // Code 93's termination bar follows the modules
        const double mw = G.mw = f32(fixedOr(clampTo(in.w == 0 ? 0.2 : in.w / (nm + (c93 ? 10.5 : 10)), 0.16, 0.4)));
        const double box = f32((nm + 10.5) * mw);
        G.tx = f32(anchor(in, set, box, box));
        G.x0 = f32(-box / 2);
        G.first = f32(G.x0 + 4.5 * mw);  // the first line at 5 modules, centred on it
        G.back = Geometry::Back::FillStroke;
        G.backWidth = f32(nm * mw + (c93 ? 10.5 : 10));
        G.whiteSpaces = true;
        G.fs = fontBand;
        G.shortBottom = G.fs > 0 || c93 ? f32(y0 + G.fs + 2 * mw) : y0;
        G.textLeft = f32(G.x0 + (c93 ? 5 : 10) * mw);
        G.textWidth = f32(nm * mw);
        G.textBottom = f32(y0 + in.offseth);
        G.textTop = f32(y0 + G.fs);
        break;
    }
    case Family::Codabar: {
        const double mw = G.mw = f32(fixedOr(clampTo(in.w / (n + 2 * bs), 0.16, 0.4)));
        const double box = f32((n + 10.5) * mw);
        G.tx = f32(anchor(in, set, box, box));
        G.x0 = f32(-(n + 2 * bs) * mw / 2);
        G.first = f32(G.x0 + bs * mw);
        G.back = Geometry::Back::FillStroke;
        G.backWidth = f32(n * mw + 2 * bs);
        G.whiteSpaces = true;
        G.fs = fontBand;
        G.shortBottom = f32(y0 + G.fs + 2 * mw);
        G.textLeft = f32(G.x0 + 5 * mw);
        G.textWidth = f32(n * mw);
        G.textBottom = f32(y0 + in.offseth);
        G.textTop = f32(y0 + G.fs);
        break;
    }
    case Family::TwoOfFive: {
        // Interleaved 2 of 5 and ITF-14 keep their lengths in double
        // precision, Code 2 of 5 in single.
        const bool single = index == kCode25;
        auto keep = [single](double v) { return single ? f32(v) : v; };
        // The automatic module makes the symbol and its quiet zones fill the
        // element, as the design page shows it; only the 0.16 mm floor stays.
        // (Dividing by seven times the module count drew a seventh of that,
        // and held ITF-14 at the floor, far below what its scanners need.)
        const double mw = G.mw = keep(fixedOr(std::max(f32(in.w) / (n + 2 * bs), 0.16)));
        const double whole = keep((n + 2 * bs) * mw);
        const double right = index == kCode25 ? whole : keep((n + 10.5) * mw);
        G.tx = anchor(in, set, whole, right);
        if (!single) G.ty = f32(set.pageHeight) / 2 - in.t - in.h / 2;
        G.x0 = -whole / 2;
        G.first = keep(G.x0 + bs * mw);
        G.whiteSpaces = true;
        G.fs = in.hasText ? keep(in.fontPoints * 25.4 / 72) : 0;
        G.shortBottom = keep(y0 + G.fs + 2 * mw);
        G.textLeft = keep(G.x0 + (index == kCode25 ? 5 : bs) * mw);
        G.textWidth = keep(n * mw);
        G.textBottom = keep(y0 + in.offseth);
        G.textTop = keep(y0 + G.fs);
        break;
    }
    case Family::Code128: {
        const double cap = (index == kCode128Auto ? 0.2 : 0.4) * set.barmaxscale;
        double mw = (in.w - 2 * bs) / n;
        if (mw > cap) mw = cap;
        if (mw < 0.1) mw = 0.1;
        mw = G.mw = f32(fixedOr(mw));
        const double whole = f32(n * mw + 2 * bs);
        G.tx = f32(anchor(in, set, whole, whole));
        G.x0 = f32(-whole / 2);
        G.first = f32(G.x0 + bs);
        G.back = Geometry::Back::FillStroke;
        G.backWidth = whole;
        G.backLine = index == kCode128B || index == kCode128C ? 0.00001 : 0.000001;
        G.whiteSpaces = !set.transparent;
        G.fs = fontBand;
        // Only the automatic set lifts its text band, and the bars' ends with
        // it, by the text offset; the others keep the text box's top (and so
        // the text's baseline) at the band and only its bottom moves.
        const double lift = index == kCode128Auto ? in.offseth : 0;
        G.shortBottom = in.hasText ? f32(y0 + G.fs + 0.4 + lift) : y0;
        G.textLeft = f32(G.x0 + bs);
        G.textWidth = f32(n * mw);
        G.textBottom = f32(y0 + in.offseth);
        G.textTop = f32(y0 + lift + G.fs);
        break;
    }
    case Family::Ean13:
    case Family::Ean8: {
        // EAN-13 keeps its quiet zones outside the box, EAN-8 has light
        // margins of 9 and 5 modules inside it.
        const bool ean13 = f == Family::Ean13;
        double mw;
        if (ean13) {
            mw = (in.w - 2 * bs) / 95.0;
            if (mw > 0.66) mw = 0.66;
            if (mw < 0.165) mw = 0.264;
        } else {
            mw = clampTo(in.w / 81, 0.264, 0.66);
        }
        mw = G.mw = f32(fixedOr(mw));
        const double box = (ean13 ? 95 : 81) * mw;
        G.tx = f32(anchor(in, set, box, box));
        G.x0 = f32(-box / 2);
        G.first = f32(G.x0 + (ean13 ? 0 : 9) * mw);
        G.reduceRight = true;
        G.back = Geometry::Back::Fill;
        G.backWidth = box;
        G.top = f32(y0 + f32(std::round(in.h * 100) / 100));
        G.shortBottom = f32(y0 + fontBand);
        G.longBottom = f32(y0 + fontBand / 2);
        break;
    }
    case Family::UpcA:
    case Family::UpcE: {
        const double modules = f == Family::UpcA ? 113 : 71;
        const double mw = G.mw = f32(fixedOr(clampTo(in.w / modules, 0.264, 0.66)));
        const double box = modules * mw;
        G.tx = f32(anchor(in, set, box, box));
        G.x0 = f32(-box / 2);
        G.first = f32(G.x0 + 8.5 * mw);  // module lines centred on the module's left edge in the box
        G.back = Geometry::Back::FillStroke;
        G.backWidth = box;
        G.shortBottom = f32(y0 + digitSize + set.offsetvpc);
        G.longBottom = f32(y0 + digitSize / 3);
        break;
    }
    }
    return G;
}

// x of each human-readable EAN/UPC digit in modules from the left edge of
// the symbol box, and which of the digit-group shifts moves it.
struct DigitPlace {
    double module;
    int shift;  // 1 offsetx1, 2 offsetx2, 3 offsetx3, 4 offsetx4
};

std::vector<DigitPlace> digitPlaces(Family f)
{
    std::vector<DigitPlace> x;
    switch (f) {
    case Family::Ean13:
        x.push_back({-9, 1});
        for (int i = 1; i <= 6; ++i) x.push_back({7.0 * i - 3, 2});
        for (int i = 7; i <= 12; ++i) x.push_back({7.0 * i + 2, 3});
        break;
    case Family::Ean8:
        for (int i = 0; i < 4; ++i) x.push_back({13.0 + 7 * i, 2});
        for (int i = 0; i < 4; ++i) x.push_back({46.0 + 7 * i, 3});
        break;
    case Family::UpcA:
        x.push_back({0, 1});
        for (int i = 1; i <= 5; ++i) x.push_back({6.0 * i + 16, 2});
        for (int i = 6; i <= 10; ++i) x.push_back({6.0 * i + 25, 3});
        x.push_back({107, 4});
        break;
    case Family::UpcE:
        for (int i = 0; i < 8; ++i) x.push_back({4.0 * i + 16, 2});
        break;
    default: break;
    }
    return x;
}

// The places of each family, made once.
const std::vector<DigitPlace>& digitPlaceList(Family f)
{
    static const std::vector<DigitPlace> lists[] = {digitPlaces(Family::Ean13), digitPlaces(Family::Ean8),
                                                    digitPlaces(Family::UpcA), digitPlaces(Family::UpcE)};
    static const std::vector<DigitPlace> none;
    switch (f) {
    case Family::Ean13: return lists[0];
    case Family::Ean8: return lists[1];
    case Family::UpcA: return lists[2];
    case Family::UpcE: return lists[3];
    default: return none;
    }
}

std::string fontOption(const CodeInput& in, const std::string& head, const std::string& size)
{
    std::string name = in.fontName.rfind("MS Sans Serif", 0) == 0
                           ? "Microsoft Sans Serif" + in.fontName.substr(13)
                           : in.fontName;
    return head + "fontname={" + name + "} encoding=winansi kerning=true fontsize=" + size;
}

// " textrendering=2 strokewidth=<w> <stroke colour>", or nothing for an
// outline width of 0.0001 points or less.
std::string outlineOption(const CodeInput& in)
{
    double pw = 0;
    if (!toNumber(in.pathwidth, &pw) || pw <= 0.0001) return {};
    const std::string stroke = inkOption(parseInk(in.outcolor));
    return " textrendering=2 strokewidth=" + optNumber(pw * 25.4 / 72 / 2.83465) + " " +
           (stroke.empty() ? std::string() : "strokecolor=" + stroke);
}

// The fill colour option of character i: entry i mod (rows * cols) of the
// colour list; an entry that is no colour keeps the previous character's.
// Each entry's option is made once, when first used.
class TextColors {
public:
    explicit TextColors(const std::string& list, int used)
        : list_(split(list, ':')), fills_(list_.size()), made_(list_.size(), false), used_(used < 1 ? 1 : used) {}
    const std::string& fillFor(size_t i)
    {
        const size_t entry = i % size_t(used_);
        if (entry < list_.size()) {
            if (!made_[entry]) {
                const std::string fill = inkOption(parseInk(list_[entry]));
                if (!fill.empty()) fills_[entry] = " fillcolor=" + fill + " ";
                made_[entry] = true;
            }
            if (!fills_[entry].empty()) last_ = entry;
        }
        return last_ < fills_.size() ? fills_[last_] : none_;
    }

private:
    std::vector<std::string> list_, fills_;
    std::vector<bool> made_;
    int used_;
    size_t last_ = size_t(-1);
    std::string none_;
};

// The advance of each digit 0-9 in one option list, in user units, measured
// once per document and option list: a code's digits are then placed in
// groups without asking the writer for their widths again. A width of 0
// means the writer could not measure it (a font that does not load), and
// the digits are drawn one by one so that the writer reports why.
const double* digitAdvances(PDF* p, const std::string& options)
{
    struct Entry {
        std::string options;
        double width[10];
    };
    // Per thread, for the document in hand: a job draws with one writer per
    // thread, and its few font sizes make few entries.
    thread_local PDF* owner = nullptr;
    thread_local std::vector<Entry> entries;
    if (owner != p) {
        owner = p;
        entries.clear();
    }
    for (const Entry& e : entries)
        if (e.options == options) return e.width;
    if (entries.size() >= 16) entries.erase(entries.begin());
    Entry e;
    e.options = options;
    for (int d = 0; d < 10; ++d) {
        const char c = char('0' + d);
        e.width[d] = PDF_info_textline(p, &c, 1, "textwidth", options.c_str());
    }
    entries.push_back(std::move(e));
    return entries.back().width;
}

// The option texts and places of a code's digits, for everything that
// decides them; what depends on the digits themselves (which digits share a
// text line) is decided per code. A job draws every record's code with the
// same settings, so each thread keeps the layouts it used last.
struct DigitLayout {
    // What decides the layout.
    Family f;
    std::string fontName, codecolor, outcolor, pathwidth;
    double fontsize, upcfirstfont, mw, x0, shifts[5];
    int horizscaling;
    bool upcscale;
    size_t count;
    // The layout.
    std::string fonts[2];  // normal and reduced
    std::vector<int> font;  // per digit: 0 normal, 1 reduced
    std::vector<std::string> options;
    std::vector<double> x;
    // The options of text lines of several digits, made as they are met.
    struct Run {
        size_t from, to;
        double advance;
        std::string options;
    };
    std::vector<Run> runs;

    bool fits(Family f2, const CodeInput& in, const RenderSettings& set, const Geometry& G, const double s[5],
              size_t n) const
    {
        return f == f2 && fontsize == in.fontsize && upcfirstfont == set.upcfirstfont && mw == G.mw && x0 == G.x0 &&
               std::equal(shifts, shifts + 5, s) && horizscaling == in.horizscaling && upcscale == in.upcscale &&
               count == n && fontName == in.fontName && codecolor == in.codecolor && outcolor == in.outcolor &&
               pathwidth == in.pathwidth;
    }
    const std::string& runOptions(size_t i, size_t j, double advance)
    {
        for (const Run& r : runs)
            if (r.from == i && r.to == j && r.advance == advance) return r.options;
        if (runs.size() >= 32) runs.clear();
        // The run's pitch is that of its places; single digits were never
        // kerned, so neither is the run.
        const double pitch = (x[j - 1] - x[i]) / double(j - 1 - i);
        runs.push_back({i, j, advance, options[i] + " kerning=false charspacing=" + optNumber(pitch - advance)});
        return runs.back().options;
    }
};

// The human-readable EAN/UPC digits. Each group of digits that share their
// options and stand at one pitch is one text line, the gap between digits
// set by character spacing, when the font gives those digits one advance
// (as tabular digits have); otherwise each digit is a text line of its own.
void drawDigits(PDF* p, Family f, const Symbol& sym, const Geometry& G, const CodeInput& in, const RenderSettings& set)
{
    thread_local std::vector<DigitLayout> layouts;
    const std::vector<DigitPlace>& places = digitPlaceList(f);
    const double shifts[5] = {0, in.offsetx1, set.offsetx2, set.offsetx3, set.offsetx4};
    const size_t count = std::min(sym.text.size(), places.size());
    DigitLayout* layout = nullptr;
    for (DigitLayout& l : layouts)
        if (l.fits(f, in, set, G, shifts, count)) {
            layout = &l;
            break;
        }
    if (!layout) {
        DigitLayout l;
        l.f = f;
        l.fontName = in.fontName, l.codecolor = in.codecolor, l.outcolor = in.outcolor, l.pathwidth = in.pathwidth;
        l.fontsize = in.fontsize, l.upcfirstfont = set.upcfirstfont, l.mw = G.mw, l.x0 = G.x0;
        std::copy(shifts, shifts + 5, l.shifts);
        l.horizscaling = in.horizscaling, l.upcscale = in.upcscale, l.count = count;
        const double size = f32(in.fontsize * 25.4 / 72);
        l.fonts[0] = fontOption(in, "", optNumber(size));
        l.fonts[1] = fontOption(in, "", optNumber(size * set.upcfirstfont));
        if (f == Family::Ean13) l.fonts[0] += "  horizscaling=" + std::to_string(in.horizscaling);
        const std::string outline = f == Family::Ean8 ? std::string() : outlineOption(in);
        TextColors colors(in.codecolor, int(split(in.codecolor, ':').size()));
        for (size_t i = 0; i < count; ++i) {
            const bool outer =
                in.upcscale && ((f == Family::UpcA && (i == 0 || i == 11)) || (f == Family::UpcE && i == 0));
            l.font.push_back(outer ? 1 : 0);
            l.options.push_back(l.fonts[outer ? 1 : 0] + colors.fillFor(i) + outline);
            double x = f32(G.x0 + places[i].module * G.mw + shifts[places[i].shift]);
            if (f == Family::Ean13 || f == Family::Ean8) x = f32(std::nearbyint(x * 1000) / 1000);
            l.x.push_back(x);
        }
        if (layouts.size() >= 8) layouts.erase(layouts.begin());
        layouts.push_back(std::move(l));
        layout = &layouts.back();
    }
    if (!in.hasText) return;
    const DigitLayout& L = *layout;
    const std::string_view text = sym.text;
    const double baseline = f32(G.y0 + in.offseth);
    auto isDigit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    for (size_t i = 0; i < count;) {
        // The longest run from i of digits with i's options, shift and pitch.
        size_t j = i + 1;
        if (isDigit(i))
            while (j < count && isDigit(j) && L.options[j] == L.options[i] && places[j].shift == places[i].shift &&
                   places[j].module - places[j - 1].module == places[i + 1].module - places[i].module)
                ++j;
        const double* advance = j - i > 1 ? digitAdvances(p, L.fonts[L.font[i]]) : nullptr;
        bool even = advance != nullptr;
        for (size_t k = i; even && k < j; ++k) {
            const double w = advance[text[k] - '0'];
            even = w > 0 && w == advance[text[i] - '0'];
        }
        if (!even) {
            for (size_t k = i; k < j; ++k) pdfTextLine(p, text.substr(k, 1), L.x[k], baseline, L.options[k]);
            i = j;
            continue;
        }
        pdfTextLine(p, text.substr(i, j - i), L.x[i], baseline, layout->runOptions(i, j, advance[text[i] - '0']));
        i = j;
    }
}

}  // namespace

std::string optNumber(double v)
{
    if (v == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string colorOption(const std::string& colour) { return inkOption(parseInk(colour)); }

std::vector<std::string> code39List(const CodeInput& in)
{
    std::vector<std::string> list;
    for (const std::string& e : split(in.forecolor.empty() || in.forecolor == "0_0_0_100" ? in.codecolor : in.forecolor, ':'))
        if (parseInk(e).valid) list.push_back(e);
    // Plain black everywhere needs no colour per bar.
    if (list.size() == 1 && list[0] == "0_0_0_100") list.clear();
    return list;
}

bool colourRun(int index, const CodeInput& in, BarColourRun& run)
{
    if (familyOf(index) != Family::Code39 || in.caption.empty()) return false;
    run.list = code39List(in);
    if (run.list.empty()) return false;
    try {
        run.modules = encodeElement(index, in.caption).symbol.modules;
    } catch (const std::exception&) {
        // The twin fails here too, before it reads the memory.
        return false;
    }
    run.used = size_t(std::max(1, in.rows * in.cols));
    return true;
}

std::vector<std::string> barColours(const BarColourRun& run, BarColorMemory& colors)
{
    std::lock_guard<std::mutex> g(colors.lock);
    const std::string& modules = run.modules;
    const size_t n = modules.size();
    const bool replay = colors.oldstr == modules;
    if (!replay) colors.oldcolor.clear();
    std::vector<std::string> entries;
    size_t replayAt = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && modules[j] == modules[i]) ++j;
        if (modules[i] == '1') {
            if (replay && replayAt < colors.oldcolor.size()) {
                entries.push_back(colors.oldcolor[replayAt++]);
            } else {
                const size_t pick = size_t(colors.random() % n) % run.used;
                entries.push_back(run.list[std::min(pick, run.list.size() - 1)]);
                colors.oldcolor.push_back(entries.back());
            }
        }
        i = j;
    }
    colors.oldstr = modules;
    return entries;
}

std::string drawLinearPdf(PDF* p, int index, const CodeInput& in, const RenderSettings& set, BarColorMemory* colors)
{
    // Everything that can fail is done before the first drawing call.
    // A job's EAN-13 value shorter than 12 characters is not completed with
    // zeros (that would print a number the record does not hold): it is
    // refused, so the job leaves the element out and can say so.
    if (index == kEan13 && in.caption.size() < 12) throw InvalidData(kInvalidDataMessage);
    // Empty data is no symbol (Code 128 would draw start, check and stop).
    if (in.caption.empty()) throw InvalidData(kInvalidDataMessage);
    const EncodedElement enc = encodeElement(index, in.caption);
    const Symbol& sym = enc.symbol;
    const Family f = familyOf(index);
    const size_t n = sym.modules.size();
    const Geometry G = geometryFor(f, index, n, in, set);
    if (!(G.mw >= kLeastModule)) throw InvalidData(kNoModuleWidthMessage);
    double red = 0;
    if (!toNumber(in.offset, &red)) red = 0;
    red = f32(std::clamp(red * 0.001, 0.0, G.mw * 0.9));
    if (index == kUpcA || index == kUpcE) (void)parseInk(in.outcolor);  // fails before drawing

    Ink barInk;
    std::vector<std::string> barList;  // Code 39: a colour list for the bars
    switch (f) {
    case Family::Code128:
    case Family::Ean13: {
        barInk = blackAsProcess(parseInk(in.forecolor));
        if (!barInk.valid) barInk = kBlack;
        break;
    }
    case Family::Code39: {
        barInk = fromTColor(in.foreColor);
        barList = code39List(in);
        break;
    }
    default: barInk = fromTColor(in.foreColor); break;
    }

    int neutralState = -1;
    if (f == Family::Code128 && index != kUccEan128 && index != kGs1_128 && index != kSupervision) {
        const std::string v = in.overprintfill ? "true" : "false";
        // Overprint mode 1: a process ink at zero leaves the plate beneath as
        // it is (in mode 0 overprinting process black still clears C, M, Y).
        const std::string mode = in.overprintfill ? " overprintmode=1" : "";
        const int overprint = PDF_create_gstate(
            p, ("overprintfill=" + v + " overprintstroke=" + v + mode + " linewidth=0.001").c_str());
        neutralState = PDF_create_gstate(p, "overprintfill=false overprintstroke=false linewidth=0.001");
        if (overprint >= 0) PDF_set_gstate(p, overprint);
    }
    PDF_translate(p, G.tx, G.ty);
    PDF_rotate(p, in.degree);
    // A colour text that is not a number fails while the symbol's transform
    // is in force: put the page back before the error leaves.
    struct Restore {
        PDF* p;
        int degree, neutral;
        double tx, ty;
        ~Restore()
        {
            PDF_rotate(p, -degree);
            PDF_translate(p, -tx, -ty);
            if (neutral >= 0) PDF_set_gstate(p, neutral);
        }
    } restore{p, in.degree, neutralState, G.tx, G.ty};

    const Ink white{true, true, {0, 0, 0, 0}};
    if (!set.transparent && G.back != Geometry::Back::None) {
        setInk(p, "fillstroke", white);
        PDF_setlinewidth(p, G.backLine);
        PDF_rect(p, G.x0, G.y0, G.backWidth, in.h);
        if (G.back == Geometry::Back::Fill) PDF_fill(p);
        else PDF_fill_stroke(p);
    }

    // EAN/UPC write their digits before the bars; a text's own colours leave
    // the bars' ink in force.
    setInk(p, "fillstroke", barInk);
    if (isEanUpc(index)) drawDigits(p, f, sym, G, in, set);

    // Bars: one rectangle per run of dark modules, narrowed once by the
    // reduction, so that wide bars stay whole; where spaces are painted, one
    // white rectangle per run of light modules likewise. Rectangles of one
    // ink in a row join one path, filled once, in the order they stand.
    std::vector<std::string> barEntries;
    size_t barAt = 0;
    if (!barList.empty()) {
        const BarColourRun run{sym.modules, barList, size_t(std::max(1, in.rows * in.cols))};
        if (colors) barEntries = barColours(run, *colors);
        else barEntries.assign(n, barList[0]);
    }
    PDF_setlinewidth(p, 0.000001);
    bool inkIsWhite = false, open = false;
    auto changeInk = [&](const Ink& ink) {
        if (open) PDF_fill(p);
        open = false;
        setInk(p, "fillstroke", ink);
    };
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && sym.modules[j] == sym.modules[i]) ++j;
        const bool dark = sym.modules[i] == '1';
        if (dark || G.whiteSpaces) {
            if (!dark) {
                changeInk(white);
                inkIsWhite = true;
            } else if (!barList.empty()) {
                changeInk(parseInk(barEntries[std::min(barAt++, barEntries.size() - 1)]));
            } else if (inkIsWhite) {
                changeInk(barInk);
                inkIsWhite = false;
            }
            const bool isLong = dark && !sym.longBars.empty() && sym.longBars[i] == '1';
            const double bottom = isLong ? G.longBottom : G.shortBottom;
            const double x = G.first + double(i) * G.mw + (G.reduceRight ? 0 : red / 2);
            PDF_rect(p, x, bottom, double(j - i) * G.mw - red, G.top - bottom);
            open = true;
        }
        i = j;
    }
    if (open) PDF_fill(p);

    if (!isEanUpc(index)) {
        const double size = G.fs;
        const std::string head = index == kCode128Auto ? "alignment=center embedding=true " : "alignment=center ";
        std::string base = fontOption(in, head, optNumber(size));
        if (f == Family::TwoOfFive) {
            // The plain bar colour comes first; each character's own follows.
            const Ink fore = fromTColor(in.foreColor);
            std::string plain = "{cmyk 0 0 0 1}";
            if (!fore.cmyk) {
                const int r = int(in.foreColor & 0xFF), g = int((in.foreColor >> 8) & 0xFF), b = int((in.foreColor >> 16) & 0xFF);
                plain = "{rgb " + optNumber(r / 255.0) + " " + optNumber(g / 255.0) + " " + optNumber(b / 255.0) + "}";
            }
            base += " fillcolor=" + plain + " ";
        }
        const std::string outline = f == Family::Code128 ? outlineOption(in) : std::string();
        const std::string& list =
            f == Family::Code39 && !in.forecolor.empty() && in.forecolor != "0_0_0_100" ? in.forecolor : in.codecolor;
        TextColors tc(list, in.rows * in.cols);
        std::vector<std::pair<std::string, std::string>> runs;
        if (in.type == 100) {
            runs.emplace_back(sym.text, base + tc.fillFor(0) + outline);
        } else {
            // A character per run, each with its colour; characters in a row
            // with the same options share a run. A run of one character was
            // never kerned, so a shared run is not kerned either, and a byte
            // beyond ASCII keeps a run of its own, read as before.
            // The options are made again only where the colour changes.
            const std::string* fillBefore = nullptr;
            std::string options;
            for (size_t i = 0; i < sym.text.size(); ++i) {
                const std::string& fill = tc.fillFor(i);
                if (&fill != fillBefore) {
                    options = base + fill + outline + " kerning=false";
                    fillBefore = &fill;
                }
                const bool ascii = static_cast<unsigned char>(sym.text[i]) < 0x80;
                if (ascii && !runs.empty() && runs.back().second == options &&
                    static_cast<unsigned char>(runs.back().first.back()) < 0x80)
                    runs.back().first += sym.text[i];
                else
                    runs.emplace_back(sym.text.substr(i, 1), options);
            }
        }
        if (in.hasText) pdfTextRuns(p, runs, G.textLeft, G.textBottom, G.textLeft + G.textWidth, G.textTop);
    }

    return enc.caption;  // `restore` puts the page's transform and state back
}

}  // namespace barcodes
