#include "pdf/qr_modules.h"

#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <algorithm>
#include <cstdlib>

#include "app/settings.h"
#include "designer/font_names.h"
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

}  // namespace

QrModules::QrModules(PDFThread& job, hqrcode& q, const CQR_Encode& enc, const String& colourvalue)
    : job_(job), q_(q), enc_(enc), n_(enc.m_nSymbleSize)
{
    if (job.settings) loctype_ = job.settings->loctype;
    const int forecolorparts = getstrcnt(q.forecolor, "_") + 1;
    fore_ = q.forecolor.IsEmpty() ? Ink::ofcmyk(0, 0, 0, 100)
            : forecolorparts == 3 ? inkof(q.forecolor)
                                  : Ink::ofcmyk(getstrcolor(q.forecolor, 0), getstrcolor(q.forecolor, 1),
                                                getstrcolor(q.forecolor, 2), getstrcolor(q.forecolor, 3));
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
        const int u = getstrcnt(q.squarecolor, "_");
        if (u == 2 || u == 3) square_ = inkof(q.squarecolor);
    }
    gradientcmyk_ = getstrcnt(q.forecolor, "_") == 3 && getstrcnt(q.gradientcolor, "_") == 3;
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

void QrModules::draw(MarkWriter& out, double w, double h, const int states[qrstates])
{
    const double m = float(w / n_);
    const int shape = q_.shapetype;
    const double qs = (job_.settings ? job_.settings->qscale : 100) / 100.0;
    const bool transp3 = job_.settings && job_.settings->transp3;
    const Ink white = Ink::ofcmyk(0, 0, 0, 0), black = Ink::ofcmyk(0, 0, 0, 100);
    if (shape < 2 || shape > 6) {
        // Squares of the dark modules only, in one state: the finder corners
        // whole, the others scaled.
        out.state(states[solid]);
        for (int i = 0; i < n_; ++i) {
            const uint8_t* column = enc_.m_byModuleData[i];
            for (int j = 0; j < n_; ++j) {
                if (!column[j]) continue;
                out.colour(darkink(i, j));
                const double side = corner(i, j) ? m : m * qs;
                out.rect(i * m - w / 2, h / 2 - (j + 1) * m, side, side);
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
