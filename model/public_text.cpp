// Text and encoding helpers shared by the template reader and writer.
#include "model/public_text.h"

#include <cstring>

char ToHex(unsigned char x) { return char(x > 9 ? x + 55 : x + 48); }

int hexvalue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

String URLEncode(const String& text) {
    // GB18030 rather than the system code page: the same bytes for every
    // character GBK has, and no character lost to "?" for the others.
    QByteArray bytes = vcl::toGB18030(text.qt());
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Letters are not kept as they are: "A" becomes "%41".
        if ((c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += ToHex(c >> 4);
            out += ToHex(c % 16);
        }
    }
    return String(QString::fromLatin1(out));
}

void urldecode2(char* dst, const char* src) {
    while (*src) {
        // The tests run left to right: when src[1] is the terminator, hexvalue gives -1 and
        // src[2], beyond the end, is not read.
        if (*src == '%' && hexvalue(src[1]) >= 0 && hexvalue(src[2]) >= 0) {
            *dst++ = char(hexvalue(src[1]) * 16 + hexvalue(src[2]));
            src += 3;
        } else if (*src == '+') {
            *dst++ = ' ';
            ++src;
        } else {
            *dst++ = *src++;
        }
    }
    *dst = '\0';
}

String URLDecode(const String& text) {
    QByteArray in = vcl::toGB18030(text.qt());
    // Decoding never lengthens the data (three bytes become one), so the input size and one byte
    // for the terminator suffice.
    QByteArray out(in.size() + 1, '\0');
    urldecode2(out.data(), in.constData());
    // The text ends at the first zero byte, so a decoded "%00" cuts it there.
    out.resize(qsizetype(std::strlen(out.constData())));
    return String(vcl::fromGB18030(out));
}

void curve4(std::vector<CvPoint>& points, double x0, double y0, double x1, double y1, double x2, double y2,
            double x3, double y3) {
    const double d = 1.0 / 31;
    const double d2 = d * d, d3 = d2 * d;
    // Gives the first, second and third forward differences of one coordinate at t = 0 for the
    // step d. The third is constant for a cubic, so the loop below needs additions only. With the
    // control values 0, 1, 2, 3 both a and b are 0 and f1 is 3/31: even steps.
    auto axis = [&](double p0, double p1, double p2, double p3, double& f1, double& f2, double& f3) {
        double a = p0 - 2 * p1 + p2;
        double b = 3 * (p1 - p2) - p0 + p3;
        f1 = 3 * d * (p1 - p0) + 3 * d2 * a + d3 * b;
        f2 = 6 * d2 * a + 6 * d3 * b;
        f3 = 6 * d3 * b;
    };
    double fx1, fx2, fx3, fy1, fy2, fy3;
    axis(x0, x1, x2, x3, fx1, fx2, fx3);
    axis(y0, y1, y2, y3, fy1, fy2, fy3);
    points.emplace_back(float(x0), float(y0));
    double x = x0, y = y0;
    for (int i = 0; i < 30; ++i) {
        // Each difference is used before it is advanced: the position takes the old fx1, then fx1
        // takes the old fx2.
        x += fx1;
        y += fy1;
        fx1 += fx2;
        fy1 += fy2;
        fx2 += fx3;
        fy2 += fy3;
        points.emplace_back(float(x), float(y));
    }
    // The end is stored as passed in, free of the rounding that the additions gather.
    points.emplace_back(float(x3), float(y3));
}

String replaces(const String& text, const String& oldPart, const String& newPart) {
    return StringReplace(text, oldPart, newPart, TReplaceFlags{rfReplaceAll});
}

char* uto8(const String& text) {
    QByteArray u = text.qt().toUtf8();
    const size_t n = size_t(u.size()) + 1;   // with the terminator
    char* buf = new char[n];
    std::memcpy(buf, u.constData(), n);       // QByteArray data is zero-terminated
    return buf;
}
