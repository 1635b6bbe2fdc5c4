#include "pdf/qr_modules.h"

#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "base/font_names.h"
#include "dialogs/dialog_forms.h"
#include "pdf/pdf_thread.h"
#include "symbols/qr_encode.h"

namespace coderender {

namespace {

std::vector<String> colonlist(const String& s)
{
    std::vector<String> out;
    if (s.IsEmpty()) return out;
    for (const QString& part : s.qt().split(':')) out.push_back(String(part));
    return out;
}

// The inks of a colour list, parsed once per code rather than per module.
std::vector<Ink> inksof(const std::vector<String>& list)
{
    std::vector<Ink> out;
    out.reserve(list.size());
    for (const String& s : list) out.push_back(inkof(s));
    return out;
}

Ink entryink(const std::vector<Ink>& list, size_t k) { return k < list.size() ? list[k] : Ink{}; }

// A colour text's ink as `parse` reads it. A job's codes share their
// colours, so each thread keeps the last text read by each parser.
template <Ink (*parse)(const String&)>
Ink remembered(const String& colour)
{
    thread_local String last;
    thread_local Ink lastink;
    thread_local bool known = false;
    if (known && colour == last) return lastink;
    lastink = parse(colour);
    last = colour;
    known = true;
    return lastink;
}

// The element's colour: RGB of three parts, else CMYK of the first four
// (missing parts 0); process black when empty.
Ink parseforeink(const String& colour)
{
    const int parts = getstrcnt(colour, "_") + 1;
    return colour.IsEmpty() ? Ink::ofcmyk(0, 0, 0, 100)
           : parts == 3     ? inkof(colour)
                            : Ink::ofcmyk(getstrcolor(colour, 0), getstrcolor(colour, 1), getstrcolor(colour, 2),
                                          getstrcolor(colour, 3));
}

Ink parseink(const String& colour) { return inkof(colour); }

}  // namespace

QrModules::QrModules(PDFThread& job, hqrcode& q, const CQR_Encode& enc, const String& colourvalue)
    : job_(job), q_(q), enc_(enc), n_(enc.m_nSymbleSize)
{
    if (job.settings) loctype_ = job.settings->loctype;
    fore_ = remembered<parseforeink>(q.forecolor);
    // The plain mode's colour: CMYK when it has three underscores, else RGB.
    // The colour modes parse only the lists they draw from.
    const int mode = q.qrtype;
    if (mode == 0 || mode < -1 || mode > 4)
        back_ = getstrcnt(q.backcolor, "_") == 3
                ? Ink::ofcmyk(getstrcolor(q.backcolor, 0), getstrcolor(q.backcolor, 1), getstrcolor(q.backcolor, 2),
                              getstrcolor(q.backcolor, 3))
                : Ink::ofrgb(getstrcolor(q.backcolor, 0), getstrcolor(q.backcolor, 1), getstrcolor(q.backcolor, 2));
    // Only the gradient mode samples the curve.
    if (q.qrtype == 1) TGradientCurve::createCurve(q.p, 11, curve_);
    if (mode == 3 || mode == 4) cross_ = colonlist(q.crosscolor);
    if (mode == 2 || mode == 4) random_ = colonlist(q.randomcolor);
    if (q.qrtype == 2 && q.randomnum > 0)
        patches_.reset(getadjcolor(enc.m_byModuleData, n_, q.randomnum));
    if (q.qrtype == 4 && q.cols > 0 && q.rows > 0) {
        const std::vector<String>* source = &random_;
        String value = colourvalue;
        if (!q.crosscolor.IsEmpty() && q.color_colname.IsEmpty()) {
            source = &cross_;
            value = q.crosscolor;
        }
        const int total = std::min(q.rows * q.cols, 256);
        for (int b = 0; b < total; ++b) {
            if (q.randomnum > 1 && q.color_colname.IsEmpty()) {
                const size_t r = size_t(Random(q.randomnum));
                blocks_.push_back(r < source->size() ? (*source)[r] : String());
            } else if (!q.crosscolor.IsEmpty() && q.color_colname.IsEmpty()) {
                int r = Random(total - b);
                for (size_t e = 0; e < source->size(); ++e)
                    if (int(e) == r && std::find(blocks_.begin(), blocks_.end(), (*source)[e]) != blocks_.end()) ++r;
                blocks_.push_back(size_t(r) < source->size() ? (*source)[size_t(r)] : String());
            } else if (!value.IsEmpty()) {
                const int at = b + 1;
                const WideChar c = at <= value.Length() ? value[at] : WideChar('x');
                const size_t k = c >= '0' && c <= '9' ? size_t(c - '0') : 0;
                blocks_.push_back(k < source->size() ? (*source)[k] : String());
            }
        }
    }
    if (mode == 3) crossinks_ = inksof(cross_);
    if (mode == 2) randominks_ = inksof(random_);
    if (mode == 4) blockinks_ = inksof(blocks_);
    if (q.qrtype == -1 || q.qrtype == 2) {
        // inkof: none unless three or four parts.
        square_ = remembered<parseink>(q.squarecolor);
    }
    // The modes whose dark modules all take one ink: the finder centres take
    // the square colour, or keep the ink before them, which is that ink too
    // (unless the first module drawn is a centre: it keeps the page's colour).
    if (mode == -1 || mode == 0 || mode < -1 || mode > 4) {
        const Ink& ink = mode == -1 ? fore_ : back_;
        if (square_.space == Ink::none ? !centre(0, 0) : square_ == ink) {
            uniform_ = true;
            uniformink_ = ink;
        }
    }
    gradientcmyk_ = mode == 1 && getstrcnt(q.forecolor, "_") == 3 && getstrcnt(q.gradientcolor, "_") == 3;
    if (gradientcmyk_)
        for (int x = 0; x < 4; ++x) {
            gradfrom_[x] = getstrcolor(q.forecolor, x);
            gradto_[x] = getstrcolor(q.gradientcolor, x);
        }
}

QrModules::~QrModules() = default;

bool QrModules::dark(int i, int j) const { return enc_.m_byModuleData[i][j] != 0; }

bool QrModules::corner(int i, int j) const
{
    return (i < 8 && j < 8) || (i >= n_ - 8 && j < 8) || (i < 8 && j >= n_ - 8);
}

bool QrModules::centre(int i, int j) const
{
    const int L = loctype_, n = n_;
    return (1 - L < i && i < L + 6 && 1 - L < j && j < L + 6) ||
           (n - L - 6 <= i && i < n + L - 1 && 1 - L < j && j < L + 6) ||
           (1 - L < i && i < L + 6 && n - L - 6 <= j && j < n + L - 1);
}

Ink QrModules::modeink(int i, int j) const
{
    const hqrcode& q = q_;
    Ink ink;
    switch (q.qrtype) {
    case -1: return fore_;
    case 0: return back_;
    case 1: {
        const int pos = q.GradientDirect == 0   ? j
                        : q.GradientDirect == 1 ? i
                                                : std::abs(i - n_ / 2) + std::abs(j - n_ / 2);
        if (curve_.empty()) return fore_;
        const size_t k = std::min(curve_.size() - 1, size_t(pos) * curve_.size() / size_t(n_));
        const int g = std::clamp(int(curve_[k].y), 0, 250);
        if (gradientcmyk_) {
            int c[4];
            for (int x = 0; x < 4; ++x) c[x] = gradfrom_[x] + (gradto_[x] - gradfrom_[x]) * g / 250;
            return Ink::ofcmyk(c[0], c[1], c[2], c[3]);
        }
        int rgb[3];
        for (int x = 0; x < 3; ++x) {
            const int f = (q.ForeColor >> (8 * x)) & 0xff, t = (q.GradientColor >> (8 * x)) & 0xff;
            rgb[x] = f + (t - f) * g / 250;
        }
        return Ink::ofrgb(rgb[0], rgb[1], rgb[2]);
    }
    case 2:
        if (q.randomnum > 0 && patches_) ink = entryink(randominks_, size_t(patches_[size_t(i) * n_ + j].color));
        break;
    case 3:
        if (q.cols > 0) ink = entryink(crossinks_, size_t((j * q.rows / n_) * q.cols + i * q.cols / n_));
        break;
    case 4:
        if (q.cols > 0) ink = entryink(blockinks_, size_t((j * q.rows / n_) * q.cols + i * q.cols / n_));
        break;
    default: return back_;
    }
    // A mode whose colours are missing draws its modules in the element's
    // colour, not in the (white) background colour.
    return ink.space == Ink::none ? fore_ : ink;
}

Ink QrModules::darkink(int i, int j) const
{
    if (!centre(i, j)) return modeink(i, j);
    return square_;
}

std::vector<long long> QrModules::tracevalues() const
{
    std::vector<long long> out;
    const hqrcode& q = q_;
    const bool grouped = q.qrtype == 2 && q.randomnum > 0, grid = q.qrtype == 3 && q.cols > 0 && q.rows > 0;
    if (!grouped && !grid) return out;
    const int per = grouped ? q.randomnum : 4;
    const long long base = grouped ? q.randomnum + 2 : q.rows * q.cols + 1;
    long long value = 0, place = 1;
    int count = 0;
    for (int i = 0; i < n_; ++i)
        for (int j = 0; j < n_; ++j) {
            long long digit;
            if (grouped)
                digit = !dark(i, j)       ? q.randomnum + 1
                        : centre(i, j)    ? q.randomnum
                        : patches_        ? patches_[size_t(i) * n_ + j].color
                                          : 0;
            else
                digit = !dark(i, j) ? q.rows * q.cols : (j * q.rows / n_) * q.cols + i * q.cols / n_;
            value += digit * place;
            place *= base;
            if (++count == per || (i == n_ - 1 && j == n_ - 1)) {
                out.push_back(value);
                value = 0, place = 1, count = 0;
            }
        }
    return out;
}

namespace {

// The dark modules as rectangles that do not overlap: the runs of dark
// modules along one direction, each joined with the same run in the lines
// that follow it. `dark(u, v)` is the module of line u, place v; a block
// covers lines u0 .. u1 - 1 and places v0 .. v1 - 1.
struct LineBlock {
    int u0, u1, v0, v1;
};

// `line(u)` gives line u's dark modules as bits, place v in bit v; lines of
// up to 64 modules.
template <typename Line>
void lineblocks(int n, Line line, std::vector<LineBlock>& out, std::vector<LineBlock>& open,
                std::vector<LineBlock>& next)
{
    out.clear();
    open.clear();
    for (int u = 0; u <= n; ++u) {
        next.clear();
        size_t k = 0;
        for (uint64_t w = u < n ? line(u) : 0; w;) {
            const int v = __builtin_ctzll(w);
            const uint64_t rest = ~(w >> v);
            const int end = rest ? v + __builtin_ctzll(rest) : 64;
            w = end >= 64 ? 0 : w & (~uint64_t(0) << end);
            // Open blocks that end before this run are closed; one of the
            // same places continues.
            while (k < open.size() && open[k].v0 < v) out.push_back({open[k].u0, u, open[k].v0, open[k].v1}), ++k;
            if (k < open.size() && open[k].v0 == v && open[k].v1 == end) next.push_back(open[k++]);
            else next.push_back({u, 0, v, end});
        }
        for (; k < open.size(); ++k) out.push_back({open[k].u0, u, open[k].v0, open[k].v1});
        open.swap(next);
    }
}

}  // namespace

void QrModules::blocks(std::vector<MarkWriter::Mark>& out) const
{
    // Kept per thread: a job draws one code at a time on each.
    thread_local std::vector<LineBlock> joined, open, next;
    thread_local std::vector<uint64_t> columns;
    const int n = n_;
    const auto& m = enc_.m_byModuleData;
    if (n > 64) {
        // Beyond version 11 (lines of more than one word): the runs down
        // each column.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n;) {
                if (!m[i][j]) {
                    ++j;
                    continue;
                }
                int end = j + 1;
                while (end < n && m[i][end]) ++end;
                out.push_back({false, double(i), double(n - end), 1, double(end - j)});
                j = end;
            }
        return;
    }
    // Each column's modules (0 or 1 each) as bits, eight at a time: the
    // multiplication gathers the low bit of each byte into the top byte.
    // A column's storage is longer than the symbol, so the eight bytes read
    // past its end stay in the row; what they hold is masked off.
    columns.resize(size_t(n));
    const uint64_t keep = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
    for (int i = 0; i < n; ++i) {
        uint64_t c = 0;
        for (int j = 0; j < n; j += 8) {
            uint64_t eight;
            std::memcpy(&eight, &m[i][j], 8);
            c |= (((eight & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56) << j;
        }
        columns[size_t(i)] = c & keep;
    }
    lineblocks(n, [&](int i) { return columns[size_t(i)]; }, joined, open, next);
    // Module (i, j) is the unit square at (i, n - 1 - j).
    for (const LineBlock& b : joined)
        out.push_back({false, double(b.u0), double(n - b.v1), double(b.u1 - b.u0), double(b.v1 - b.v0)});
}

bool QrModules::inunits() const { return q_.shapetype < 2 || q_.shapetype > 6; }

void QrModules::draw(MarkWriter& out, double w, double h, const int states[qrstates])
{
    const double m = float(w / n_);
    const int shape = q_.shapetype;
    const double qs = (job_.settings ? job_.settings->qscale : 100) / 100.0;
    const bool transp3 = job_.settings && job_.settings->transp3;
    const Ink white = Ink::ofcmyk(0, 0, 0, 0), black = Ink::ofcmyk(0, 0, 0, 100);
    if (inunits()) {
        // Squares of the dark modules only, in one state: the finder corners
        // whole, the others scaled. Module (i, j) is the unit square at
        // (i, n - 1 - j).
        out.state(states[solid]);
        if (uniform_) {
            out.colour(uniformink_);
            if (qs == 1 && n_ <= 64) {
                blocks(out.blocks());
                return;
            }
            if (qs == 1) {
                // Larger symbols: the runs down the columns, which the writer
                // joins side by side.
                thread_local std::vector<MarkWriter::Mark> runs;
                runs.clear();
                blocks(runs);
                for (const MarkWriter::Mark& b : runs) out.rect(b.x, b.y, b.w, b.h);
                return;
            }
            for (int i = 0; i < n_; ++i) {
                const uint8_t* column = enc_.m_byModuleData[i];
                for (int j = 0; j < n_; ++j)
                    if (column[j]) {
                        const double side = corner(i, j) ? 1 : qs;
                        out.rect(i, n_ - 1 - j, side, side);
                    }
            }
            return;
        }
        for (int i = 0; i < n_; ++i) {
            const uint8_t* column = enc_.m_byModuleData[i];
            for (int j = 0; j < n_; ++j) {
                if (!column[j]) continue;
                out.colour(darkink(i, j));
                const double side = corner(i, j) ? 1 : qs;
                out.rect(i, n_ - 1 - j, side, side);
            }
        }
        return;
    }
    for (int i = 0; i < n_; ++i)
        for (int j = 0; j < n_; ++j) {
            const double x0 = i * m - w / 2, y0 = h / 2 - (j + 1) * m;
            const bool c = corner(i, j);
            out.state(states[shape == 4 ? (c ? medium : faint) : solid]);
            if (dark(i, j)) {
                out.colour(darkink(i, j));
                switch (shape) {
                case 2: out.circle(x0 + m / 2, y0 + m / 2, m / 2); break;
                case 3:
                    if (Random(3) == 1) out.rect(x0, y0, m, m);
                    else out.circle(x0 + m / 2, y0 + m / 2, m / 2);
                    break;
                case 4:
                    if (c) {
                        out.rect(x0, y0, m, m);
                    } else {
                        out.state(states[medium]);
                        out.rect(x0, y0, m * qs, m * qs);
                        const Ink keep = out.current();
                        out.colour(black);
                        out.layer(1);  // the dot lies on its square
                        out.circle(x0 + m / 2, y0 + m / 2, m / 7);
                        out.layer(0);
                        out.colour(keep);
                    }
                    break;
                case 5:
                    out.state(states[clear]);
                    out.rect(x0, y0, m, m);
                    break;
                case 6:
                    out.state(states[solid]);
                    if (c) out.rect(x0, y0, m, m);
                    else out.rect(x0, y0, 0.6 * m, 0.6 * m);
                    break;
                default:
                    if (c) out.rect(x0, y0, m, m);
                    else out.rect(x0, y0, m * qs, m * qs);
                }
                continue;
            }
            // Light modules: only these shapes paint them, in white.
            if (shape == 4) {
                const Ink keep = out.current();
                out.colour(white);
                if (c) {
                    out.state(states[light]);
                    out.rect(x0, y0, m, m);
                } else {
                    out.state(states[faint]);
                    out.rect(x0, y0, m, m);
                    out.state(states[medium]);
                    out.layer(1);
                    out.circle(x0 + m / 2, y0 + m / 2, m / 7);
                    out.layer(0);
                }
                out.colour(keep);
            } else if (shape == 5) {
                const Ink keep = out.current();
                out.colour(white);
                out.rect(x0, y0, m, m, true);
                out.colour(keep);
            } else if (shape == 6 && !transp3) {
                const Ink keep = out.current();
                out.colour(white);
                if (c) {
                    out.state(states[light]);
                    out.rect(x0, y0, m, m);
                } else {
                    out.state(states[nearsolid]);
                    out.rect(x0, y0, 0.6 * m, 0.6 * m);
                }
                out.colour(keep);
            }
        }
}

}  // namespace coderender
