// Numbers, strings, compression, matrices and the fitting arithmetic.
#include "pdf_core.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace pdflib {

namespace {
// "00" "01" ... "99"
constexpr auto digitPairTable = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[size_t(2 * i)] = char('0' + i / 10);
        t[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return t;
}();
const char* const digitPairs = digitPairTable.data();
} // namespace

namespace {

// A whole part below 100 without a branch on its length; larger ones
// through to_chars.
inline char* writeWhole(char* q, uint64_t n) {
    if (n >= 100) return std::to_chars(q, q + 24, n).ptr;
    const unsigned one = n < 10;
    std::memcpy(q, digitPairs + 2 * n + one, 2);
    return q + 2 - one;
}

// ".ddddd" of fp (1 .. 99999): the five digits written whole, then the
// trailing zeros dropped.
inline char* writeFraction(char* q, unsigned fp) {
    const unsigned hi = fp / 1000, lo = fp % 1000;
    *q = '.';
    std::memcpy(q + 1, digitPairs + 2 * hi, 2);
    q[3] = char('0' + lo / 100);
    std::memcpy(q + 4, digitPairs + 2 * (lo % 100), 2);
    int digits = 5;
    while (q[digits] == '0') --digits;
    return q + 1 + digits;
}

} // namespace

char* formatNum(char* out, double v) {
    const double a = std::fabs(v);
    // The common case, in integers (NaN fails the test and is refused
    // below): a fixed precision costs far more, and content streams are
    // mostly numbers.
    if (a >= 1e-3 && a < 1e12) {
        // llround(a * 1e5) without a library call (the fraction of t is
        // exact, so a half rounds up as llround does); a signed conversion
        // is one instruction, an unsigned one is not.
        const double t = a * 1e5;
        const int64_t whole = int64_t(t);
        const uint64_t n = uint64_t(whole) + (t - double(whole) >= 0.5);
        char* q = out;
        *q = '-';
        q += v < 0;
        q = writeWhole(q, n / 100000);
        const unsigned fp = unsigned(n % 100000);
        return fp == 0 ? q : writeFraction(q, fp);
    }
    if (!std::isfinite(v)) fail(ErrValue, "Number is not finite");
    if (v == 0) {
        *out = '0';
        return out + 1;
    }
    // three significant digits for line widths such as 0.000005
    int decimals = 5;
    if (a < 1e-3) decimals = std::min(12, 2 - int(std::floor(std::log10(a))));
    char* e = std::to_chars(out, out + numFieldSize, v, std::chars_format::fixed, decimals).ptr;
    if (std::find(out, e, '.') != e) {
        while (e[-1] == '0') --e;
        if (e[-1] == '.') --e;
    }
    if (e - out == 2 && out[0] == '-' && out[1] == '0') {
        out[0] = '0';
        e = out + 1;
    }
    return e;
}

char* formatInt(char* out, int v) {
    char* q = out;
    *q = '-';
    q += v < 0;
    // In unsigned arithmetic: the magnitude of INT_MIN is no int.
    uint32_t n = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    if (n < 100) return writeWhole(q, n);
    char digits[10];
    char* e = digits + 10;
    char* d = e;
    while (n >= 100) {
        d -= 2;
        std::memcpy(d, digitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10) {
        d -= 2;
        std::memcpy(d, digitPairs + 2 * n, 2);
    } else {
        *--d = char('0' + n);
    }
    std::memcpy(q, d, size_t(e - d));
    return q + (e - d);
}

std::string fmtNum(double v) {
    char buf[numFieldSize];
    return std::string(buf, formatNum(buf, v));
}

void appendNum(std::string& out, double v) {
    char buf[numFieldSize];
    // (pointer, length): the iterator-pair append builds a temporary string
    out.append(buf, size_t(formatNum(buf, v) - buf));
}

void failNotFinite() { fail(ErrValue, "Coordinate is not a finite number"); }

std::string pdfName(std::string_view name) {
    std::string r = "/";
    for (unsigned char c : name) {
        if (c <= 32 || c >= 127 || c == '#' || c == '/' || c == '(' || c == ')' || c == '<' || c == '>' ||
            c == '[' || c == ']' || c == '{' || c == '}' || c == '%') {
            char b[4];
            std::snprintf(b, sizeof b, "#%02X", c);
            r += b;
        } else {
            r += char(c);
        }
    }
    return r;
}

namespace {
// One whole-buffer compressor per thread. Content streams are compressed
// once, whole, so libdeflate's one-shot compressor does the work of zlib at
// the same level in about a third of the time, and its output is a plain
// zlib stream any reader inflates. Level 1: on label jobs it writes about 6 %
// more than level 6 in well under half the time, and compressing was the
// largest single cost of a job.
struct Deflater {
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    ~Deflater() {
        if (c) libdeflate_free_compressor(c);
    }
};
} // namespace

void deflateInto(std::string& out, std::string_view data) {
    thread_local Deflater d;
    if (!d.c) fail(ErrInternal, "Compressor cannot start");
    const size_t bound = libdeflate_zlib_compress_bound(d.c, data.size());
    // Grown, never shrunk to the size: the buffer serves the next stream.
    if (out.size() < bound) out.resize(bound);
    size_t n = libdeflate_zlib_compress(d.c, data.data(), data.size(), out.data(), out.size());
    if (n == 0) fail(ErrInternal, "Compression failed");
    out.resize(n);
}

std::string deflate(std::string_view data) {
    std::string out;
    deflateInto(out, data);
    return out;
}

// ---------------------------------------------------------------- matrices

Matrix Matrix::then(const Matrix& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
            e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
}

Matrix Matrix::rotate(double degrees) {
    double r = degrees * std::numbers::pi / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    // exact quarters, so that rotated placements land on whole positions
    double q = std::fmod(degrees, 90.0);
    if (q == 0) {
        cs = std::round(cs);
        sn = std::round(sn);
    }
    return {cs, sn, -sn, cs, 0, 0};
}

std::string Matrix::ops() const {
    std::string s;
    appendOps(s);
    return s;
}

void Matrix::appendOps(std::string& out) const {
    char buf[6 * numFieldSize + 4];
    char* q = buf;
    for (double v : {a, b, c, d, e, f}) {
        q = formatNum(q, v);
        *q++ = ' ';
    }
    out.append(buf, size_t(q - buf));
    out += "cm\n";
}

// ---------------------------------------------------------------- fitting

namespace {

double positionPart(const OptValue& v, bool horizontal) {
    const std::string_view s = v.raw;
    if (iequal(s, "center")) return 50;
    if (horizontal) {
        if (iequal(s, "left")) return 0;
        if (iequal(s, "right")) return 100;
    } else {
        if (iequal(s, "bottom")) return 0;
        if (iequal(s, "top")) return 100;
    }
    if (v.isNumber()) return v.number("position");
    fail(ErrOption, "Bad position '" + v.raw + "'");
}

} // namespace

FitResult computeFit(const OptList& opts, double objWidth, double objHeight, double x, double y) {
    FitResult r;
    // boxsize
    double bw = 0, bh = 0;
    if (const OptValue* bv = opts.find("boxsize")) {
        OptValue::Items bs = bv->view();
        if (bs.size() == 2) {
            bw = bs[0].number("boxsize");
            bh = bs[1].number("boxsize");
        } else {
            for (const OptValue& n : bs) n.number("boxsize");  // a bad number is named first
            if (!bs.empty()) fail(ErrOption, "Option 'boxsize' needs two numbers");
        }
    }

    // position: one or two values; a single keyword names one axis
    double px = 0, py = 0;
    if (const OptValue* pv = opts.find("position")) {
        OptValue::Items it = pv->view();
        if (it.size() == 1) {
            const std::string_view s = it[0].raw;
            if (iequal(s, "left") || iequal(s, "right")) px = positionPart(it[0], true), py = 50;
            else if (iequal(s, "top") || iequal(s, "bottom")) py = positionPart(it[0], false), px = 50;
            else px = py = positionPart(it[0], true);
        } else if (it.size() == 2) {
            px = positionPart(it[0], true);
            py = positionPart(it[1], false);
        } else {
            fail(ErrOption, "Option 'position' needs one or two values");
        }
    }

    // scale (mirror with negative values)
    double sx = 1, sy = 1;
    if (const OptValue* sv = opts.find("scale")) {
        OptValue::Items s = sv->view();
        for (const OptValue& n : s) n.number("scale");  // a bad number is named first
        if (s.size() == 1) sx = sy = s[0].number("scale");
        else if (s.size() == 2) sx = s[0].number("scale"), sy = s[1].number("scale");
        else fail(ErrOption, "Option 'scale' needs one or two numbers");
        if (sx == 0 || sy == 0) fail(ErrOption, "Option 'scale' must not be 0");
    }
    const OptValue* ov = opts.find("orientate");
    const std::string_view orient = ov ? std::string_view(ov->raw) : "north";
    double orientDeg = 0;
    if (iequal(orient, "north")) orientDeg = 0;
    else if (iequal(orient, "west")) orientDeg = 90;
    else if (iequal(orient, "south")) orientDeg = 180;
    else if (iequal(orient, "east")) orientDeg = 270;
    else fail(ErrOption, "Bad value '" + lower(orient) + "' for option 'orientate'");
    double rotate = opts.getNumber("rotate", 0);
    // The callers write "90%"; a bare 90 means the same, a bare 0.9 too.
    double shrink = 0.75;
    if (const OptValue* v = opts.find("shrinklimit")) {
        std::string s = v->str();
        const bool percent = !s.empty() && s.back() == '%';
        if (percent) s.pop_back();
        if (!parseNumber(s, shrink)) fail(ErrOption, "Bad value '" + v->str() + "' for option 'shrinklimit'");
        if (percent || shrink > 1) shrink /= 100;
    }
    const OptValue* mv = opts.find("fitmethod");
    const std::string_view methodText = mv ? std::string_view(mv->raw) : "nofit";
    static const char* const methods[] = {"nofit", "clip", "meet", "slice", "entire", "auto"};
    auto known = std::find_if(std::begin(methods), std::end(methods),
                              [&](const char* m) { return iequal(methodText, m); });
    if (known == std::end(methods)) fail(ErrOption, "Bad value '" + lower(methodText) + "' for option 'fitmethod'");
    const std::string_view method = *known;

    // 1. mirror/scale inside the object's own box
    double w = std::fabs(sx) * objWidth, h = std::fabs(sy) * objHeight;
    Matrix m = Matrix::scale(sx, sy).then(Matrix::translate(sx < 0 ? w : 0, sy < 0 ? h : 0));
    // 2. orientate, back into the positive quadrant
    m = m.then(Matrix::rotate(orientDeg));
    if (orientDeg == 90) m = m.then(Matrix::translate(h, 0));
    else if (orientDeg == 180) m = m.then(Matrix::translate(w, h));
    else if (orientDeg == 270) m = m.then(Matrix::translate(0, w));
    if (orientDeg == 90 || orientDeg == 270) std::swap(w, h);

    // 3. fit into the box
    double kx = 1, ky = 1;
    bool haveBox = bw > 0 && bh > 0 && w > 0 && h > 0;
    if (haveBox) {
        if (method == "clip") {
            r.clip = true;
        } else if (method == "meet") {
            kx = ky = std::min(bw / w, bh / h);
        } else if (method == "slice") {
            kx = ky = std::max(bw / w, bh / h);
            r.clip = true;
        } else if (method == "entire") {
            kx = bw / w;
            ky = bh / h;
        } else if (method == "auto" && (w > bw || h > bh)) {
            if (h <= bh && bw / w >= shrink) {
                kx = bw / w;  // narrow only, down to the shrink limit
            } else {
                kx = ky = std::min(bw / w, bh / h);
            }
        }
    }
    m = m.then(Matrix::scale(kx, ky));
    double fw = w * kx, fh = h * ky;

    // 4. position inside the box (or against the reference point without one)
    double ox, oy;
    if (bw > 0 || bh > 0) {
        ox = (bw - fw) * px / 100;
        oy = (bh - fh) * py / 100;
    } else {
        ox = -fw * px / 100;
        oy = -fh * py / 100;
    }
    m = m.then(Matrix::translate(ox, oy));

    // 5. rotate the whole about the reference point and move it there
    Matrix place = Matrix::rotate(rotate).then(Matrix::translate(x, y));
    r.m = m.then(place);
    r.box = place;
    r.scaleX = kx;
    r.scaleY = ky;
    r.width = fw;
    r.height = fh;
    r.boxWidth = bw;
    r.boxHeight = bh;
    return r;
}

} // namespace pdflib
