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

bool isEanUpc(Family f) { return f == Family::Ean13 || f == Family::Ean8 || f == Family::UpcA || f == Family::UpcE; }

// Light modules of the EAN/UPC boxes left and right of the symbol: the first
// and last digits stand there.
std::pair<int, int> eanMargins(Family f)
{
    switch (f) {
    case Family::Ean8: return {9, 5};
    case Family::UpcA: return {9, 9};
    case Family::UpcE: return {9, 11};
    default: return {0, 0};
    }
}

struct Layout {
    double mw = 0;        // module width
    double quietLeft = 0, quietRight = 0;  // inside the placement block, mm
    double block = 0;     // width of the placement block, mm
};

Layout layoutFor(Family f, int index, size_t n, const CodeInput& in, const RenderSettings& set)
{
    Layout L;
    const double bs = set.barspace;
    auto clamp = [](double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); };
    double mw = 0;
    switch (f) {
    case Family::Code39:
    case Family::Code93: {
        const double extra = f == Family::Code39 ? 10 : 10.5;
        mw = in.w == 0 ? 0.2 : in.w / (double(n) + extra);
        mw = clamp(mw, 0.16, 0.4);
        break;
    }
    case Family::Codabar:
    case Family::TwoOfFive:
        // The quiet zones count as barspace modules on each side.
        mw = clamp(in.w / (double(n) + 2 * bs), 0.16, 0.4);
        break;
    case Family::Code128: {
        const double cap = (index == kCode128Auto ? 0.2 : 0.4) * set.barmaxscale;
        mw = std::max(0.1, std::min(cap, (in.w - 2 * bs) / double(n)));
        break;
    }
    case Family::Ean13: {
        mw = (in.w - 2 * bs) / 95.0;
        if (mw > 0.66) mw = 0.66;
        if (mw < 0.165) mw = 0.264;
        break;
    }
    case Family::Ean8: case Family::UpcA: case Family::UpcE: {
        const auto [ml, mr] = eanMargins(f);
        mw = clamp(in.w / double(int(n) + ml + mr), 0.264, 0.66);
        break;
    }
    }
    if (in.autothin == 0) mw = in.thin;
    L.mw = float(mw);
    switch (f) {
    case Family::Code39: case Family::Code93: L.quietLeft = L.quietRight = 5 * L.mw; break;
    case Family::Codabar: case Family::TwoOfFive: L.quietLeft = L.quietRight = bs * L.mw; break;
    case Family::Code128: L.quietLeft = L.quietRight = bs; break;
    case Family::Ean13: break;  // its quiet zones lie outside the box
    default: {
        const auto [ml, mr] = eanMargins(f);
        L.quietLeft = ml * L.mw;
        L.quietRight = mr * L.mw;
    }
    }
    L.block = L.quietLeft + double(n) * L.mw + L.quietRight;
    return L;
}

// x of each human-readable EAN/UPC digit, in modules from the symbol's first
// module: each digit starts one module into its symbol character; the outer
// digits stand in the light margins.
std::vector<double> eanDigitPositions(Family f)
{
    std::vector<double> x;
    switch (f) {
    case Family::Ean13:
        x.push_back(-9);
        for (int i = 1; i <= 6; ++i) x.push_back(7 * i - 3);
        for (int i = 7; i <= 12; ++i) x.push_back(7 * i + 2);
        break;
    case Family::Ean8:
        for (int i = 0; i < 4; ++i) x.push_back(4 + 7 * i);
        for (int i = 4; i < 8; ++i) x.push_back(37 + 7 * (i - 4));
        break;
    case Family::UpcA:
        x.push_back(-8);
        for (int i = 1; i <= 5; ++i) x.push_back(4 + 7 * i);
        for (int i = 6; i <= 10; ++i) x.push_back(51 + 7 * (i - 6));
        x.push_back(97);
        break;
    case Family::UpcE:
        x.push_back(-8);
        for (int i = 1; i <= 6; ++i) x.push_back(4 + 7 * (i - 1));
        x.push_back(53);
        break;
    default: break;
    }
    return x;
}

std::string fontOption(const CodeInput& in, double fontMm)
{
    std::string name = in.fontName == "MS Sans Serif" ? "Microsoft Sans Serif" : in.fontName;
    return "fontname={" + name + "} encoding=winansi kerning=true fontsize=" + optNumber(double(float(fontMm)));
}

std::string outlineOption(const CodeInput& in)
{
    double pw = 0;
    if (!toNumber(in.pathwidth, &pw) || pw <= 0.0001) return {};
    const std::string stroke = inkOption(parseInk(in.outcolor));
    return " textrendering=2 strokewidth=" + optNumber(pw * 25.4 / 72 / 2.83465) +
           (stroke.empty() ? std::string() : " strokecolor=" + stroke);
}

// Text options of character i with the colour list: entry i mod (rows * cols);
// an entry that is no colour keeps the previous character's options.
class TextColors {
public:
    TextColors(const CodeInput& in, std::string base, std::string outline)
        : list_(split(in.codecolor, ':')), used_(in.rows * in.cols), base_(std::move(base)),
          outline_(std::move(outline)), last_(base_ + outline_)
    {
        if (used_ < 1 || in.cols < 1) used_ = 1;
    }
    std::string optionsFor(size_t i)
    {
        const size_t entry = i % size_t(used_);
        if (entry < list_.size()) {
            const std::string fill = inkOption(parseInk(list_[entry]));
            if (!fill.empty()) last_ = base_ + " fillcolor=" + fill + " " + outline_;
        }
        return last_;
    }

private:
    std::vector<std::string> list_;
    int used_;
    std::string base_, outline_, last_;
};

}  // namespace

std::string optNumber(double v)
{
    if (v == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string colorOption(const std::string& colour) { return inkOption(parseInk(colour)); }

std::string drawLinearPdf(PDF* p, int index, const CodeInput& in, const RenderSettings& set, BarColorMemory* colors)
{
    // Everything that can fail is done before the first drawing call.
    const EncodedElement enc = encodeElement(index, in.caption);
    const Symbol& sym = enc.symbol;
    const Family f = familyOf(index);
    const size_t n = sym.modules.size();
    const Layout L = layoutFor(f, index, n, in, set);
    double red = 0;
    if (!toNumber(in.offset, &red)) red = 0;
    red *= 0.001;
    red = std::clamp(red, 0.0, L.mw * 0.9);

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
        const std::string& list = !in.forecolor.empty() && in.forecolor != "0_0_0_100" ? in.forecolor : in.codecolor;
        for (const std::string& e : split(list, ':'))
            if (parseInk(e).valid) barList.push_back(e);
        // Plain black everywhere needs no colour per bar.
        if (barList.size() == 1 && barList[0] == "0_0_0_100") barList.clear();
        break;
    }
    default: barInk = fromTColor(in.foreColor); break;
    }

    const double fontMm = in.hasText ? in.fontsize * 25.4 / 72 : 0;
    const double bandMm = in.hasText ? in.fontPoints * 25.4 / 72 : 0;
    const std::string outline = outlineOption(in);

    double blockLeft;
    if (in.align == 0) blockLeft = in.l;
    else if (in.align == 2) blockLeft = in.l + in.w - L.block;
    else blockLeft = in.l + in.w / 2 - L.block / 2;
    const double tx = blockLeft + L.block / 2 - set.pageWidth / 2;
    const double ty = set.pageHeight / 2 - in.t - in.h / 2;

    int neutralState = -1;
    if (f == Family::Code128 && index != kUccEan128 && index != kGs1_128 && index != kSupervision) {
        const std::string v = in.overprintfill ? "true" : "false";
        const int overprint = PDF_create_gstate(
            p, ("overprintfill=" + v + " overprintstroke=" + v + " linewidth=0.001").c_str());
        neutralState = PDF_create_gstate(p, "overprintfill=false overprintstroke=false linewidth=0.001");
        if (overprint >= 0) PDF_set_gstate(p, overprint);
    }
    PDF_translate(p, tx, ty);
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
    } restore{p, in.degree, neutralState, tx, ty};
    const double x0 = -L.block / 2;
    const double y0 = -in.h / 2;
    const double xs = x0 + L.quietLeft;  // left edge of the first module

    if (!set.transparent) {
        setInk(p, "fillstroke", Ink{true, true, {0, 0, 0, 0}});
        PDF_setlinewidth(p, 0.00001);
        PDF_rect(p, x0, y0, L.block, in.h);
        PDF_fill(p);
    }

    // Bar extents.
    const double top = y0 + in.h;
    double shortBottom = y0, longBottom = y0;
    switch (f) {
    case Family::Code39: shortBottom = in.hasText ? y0 + fontMm + 2 * L.mw : y0; break;
    case Family::Code93: case Family::Codabar: case Family::TwoOfFive:
        shortBottom = y0 + fontMm + 2 * L.mw;
        break;
    case Family::Code128: shortBottom = in.hasText ? y0 + fontMm + 0.4 : y0; break;
    case Family::Ean13: case Family::Ean8:
        shortBottom = y0 + bandMm;
        longBottom = y0 + bandMm / 2;
        break;
    case Family::UpcA: case Family::UpcE:
        shortBottom = y0 + fontMm + (in.hasText ? set.offsetvpc : 0);
        longBottom = y0 + fontMm / 3;
        break;
    }

    // Bars: one rectangle per run of dark modules, narrowed once by the
    // reduction (half on each side), so that wide bars stay whole.
    std::unique_lock<std::mutex> memoryLock;
    bool replay = false;
    size_t replayAt = 0;
    if (!barList.empty() && colors) {
        memoryLock = std::unique_lock<std::mutex>(colors->lock);
        replay = colors->oldstr == sym.modules;
        if (!replay) colors->oldcolor.clear();
    }
    setInk(p, "fillstroke", barInk);
    PDF_setlinewidth(p, 0.000001);
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && sym.modules[j] == sym.modules[i]) ++j;
        if (sym.modules[i] == '1') {
            if (!barList.empty()) {
                std::string entry;
                if (replay && colors && replayAt < colors->oldcolor.size()) {
                    entry = colors->oldcolor[replayAt++];
                } else {
                    const size_t used = size_t(std::max(1, in.rows * in.cols));
                    const size_t pick = colors ? size_t(colors->random() % n) % used : 0;
                    entry = barList[std::min(pick, barList.size() - 1)];
                    if (colors) colors->oldcolor.push_back(entry);
                }
                setInk(p, "fillstroke", parseInk(entry));
            }
            const bool isLong = !sym.longBars.empty() && sym.longBars[i] == '1';
            const double bottom = isLong ? longBottom : shortBottom;
            PDF_rect(p, xs + double(i) * L.mw + red / 2, bottom, double(j - i) * L.mw - red, top - bottom);
            PDF_fill(p);
        }
        i = j;
    }
    if (colors && !barList.empty()) colors->oldstr = sym.modules;
    if (memoryLock.owns_lock()) memoryLock.unlock();

    if (in.hasText) {
        if (isEanUpc(f)) {
            const std::vector<double> pos = eanDigitPositions(f);
            std::string base = fontOption(in, fontMm);
            if (f == Family::Ean13) base += "  horizscaling=" + std::to_string(in.horizscaling);
            std::string reduced = fontOption(in, fontMm * set.upcfirstfont);
            TextColors full(in, base, outline), small(in, reduced, outline);
            const std::string& digits = sym.text;
            for (size_t i = 0; i < digits.size() && i < pos.size(); ++i) {
                const bool outer = (f == Family::UpcA || f == Family::UpcE) && (i == 0 || i + 1 == digits.size());
                std::string options = outer && in.upcscale ? small.optionsFor(i) : full.optionsFor(i);
                double x = xs + pos[i] * L.mw;
                // Shifts: the first digit, the left group, the right group, the last UPC-A digit.
                const size_t leftEnd = f == Family::Ean13 ? 6 : f == Family::Ean8 ? 3 : f == Family::UpcA ? 5 : 7;
                if (i == 0 && f != Family::Ean8) x += in.offsetx1;
                else if (i <= leftEnd) x += set.offsetx2;
                else if (f == Family::UpcA && i + 1 == digits.size()) x += set.offsetx4;
                else x += set.offsetx3;
                pdfTextLine(p, digits.substr(i, 1), x, y0 + in.offseth, options);
            }
        } else {
            std::string base = "alignment=center " + fontOption(in, fontMm);
            if (index == kCode128Auto) base += " embedding=true";
            TextColors tc(in, base, outline);
            std::vector<std::pair<std::string, std::string>> runs;
            if (in.type == 100) {
                runs.emplace_back(sym.text, tc.optionsFor(0));
            } else {
                for (size_t i = 0; i < sym.text.size(); ++i) runs.emplace_back(sym.text.substr(i, 1), tc.optionsFor(i));
            }
            pdfTextRuns(p, runs, xs, y0 + in.offseth, xs + double(n) * L.mw, y0 + fontMm + in.offseth);
        }
    }

    return enc.caption;  // `restore` puts the page's transform and state back
}

}  // namespace barcodes
