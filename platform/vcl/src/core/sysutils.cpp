// Exceptions, conversions, text functions, random numbers, encodings.
#include "vcl/sysutils.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "vcl/strutils.h"

// ---------------------------------------------------------------- exceptions

Exception::Exception(const String& msg) : Message(msg) {}

const char* Exception::what() const noexcept {
    // The text is kept in a member because the returned pointer must outlive this call. The next
    // call to what() replaces it.
    what_ = Message.toStdString();
    return what_.c_str();
}

void Abort() { throw EAbort("Operation aborted"); }

// ---------------------------------------------------------------- integers

namespace {

// Parses s as the platform's Val does for integers; false when it is not one.
bool parseInt(const String& text, long long lo, long long hi, unsigned long long hexMax, long long& out) {
    // lo and hi are the type's limits and hexMax is its full bit pattern. out is written only on
    // success. Leading spaces are skipped, but any character after the digits, even a space, makes
    // the text invalid.
    const QString& s = text.qt();
    qsizetype i = 0, n = s.size();
    while (i < n && s[i] == u' ') ++i;
    bool neg = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        neg = s[i] == u'-';
        ++i;
    }
    int base = 10;
    // The sign comes before the prefix, so "-$10" is -16.
    if (i < n && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
        base = 16;
        ++i;
    }
    // Nothing is left after the sign or prefix, as in "", "-" or "$".
    if (i >= n) return false;
    unsigned long long v = 0;
    for (; i < n; ++i) {
        int d;
        char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        // Tested before multiplying, since unsigned arithmetic would wrap without notice.
        if (v > (std::numeric_limits<unsigned long long>::max() - unsigned(d)) / unsigned(base)) return false;
        v = v * unsigned(base) + unsigned(d);
        // One more than hi is let through, because the lowest negative number has that magnitude.
        // The sign is checked after the loop: for 32 bits "-2147483648" passes and "2147483648"
        // fails.
        if (base == 10 && v > (unsigned long long)hi + 1) return false;
        if (base == 16 && v > hexMax) return false;
    }
    long long r;
    if (base == 16) {
        // Hexadecimal fills the type's bits: "$FFFFFFFF" is -1 for 32 bits.
        if (hexMax == 0xFFFFFFFFull) r = (long long)(int)(unsigned)v;
        else r = (long long)v;
        if (neg) r = -r;
    } else {
        if (neg) {
            if (v > (unsigned long long)hi + 1) return false;
            // lo is used directly, because hi + 1 does not fit a long long in the 64-bit case and
            // could not be negated there.
            r = v == (unsigned long long)hi + 1 ? lo : -(long long)v;
        } else {
            if (v > (unsigned long long)hi) return false;
            r = (long long)v;
        }
    }
    out = r;
    return true;
}

}  // namespace

bool TryStrToInt(const String& s, int& value) {
    long long v;
    // The 32-bit limits keep decimal input within int, and the hex mask allows eight significant
    // digits.
    if (!parseInt(s, INT32_MIN, INT32_MAX, 0xFFFFFFFFull, v)) return false;
    value = int(v);
    return true;
}

bool TryStrToInt64(const String& s, long long& value) {
    // With every bit set in hexMax only the overflow test limits hexadecimal input, so
    // "$FFFFFFFFFFFFFFFF" is -1.
    return parseInt(s, INT64_MIN, INT64_MAX, ~0ull, value);
}

int StrToInt(const String& s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

long long StrToInt64(const String& s) {
    long long v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int StrToIntDef(const String& s, int def) {
    int v;
    // Def covers all the input on which StrToInt would throw, including empty text and numbers out
    // of range.
    return TryStrToInt(s, v) ? v : def;
}

long long StrToInt64Def(const String& s, long long def) {
    long long v;
    return TryStrToInt64(s, v) ? v : def;
}

String IntToStr(int v) { return String(QString::number(v)); }
String IntToStr(long long v) { return String(QString::number(v)); }
String IntToStr(long v) { return String(QString::number(v)); }
String IntToStr(unsigned v) { return String(QString::number(v)); }
String IntToStr(unsigned long v) { return String(QString::number(v)); }
String IntToStr(unsigned long long v) { return String(QString::number(v)); }
String UIntToStr(unsigned long long v) { return String(QString::number(v)); }

String IntToHex(long long v, int digits) {
    // The unsigned cast shows negative numbers by their bits. digits is a minimum width: 10 with 4
    // digits gives "000A", and longer results are not cut.
    QString s = QString::number((unsigned long long)v, 16).toUpper();
    if (s.size() < digits) s = QString(digits - s.size(), u'0') + s;
    return String(s);
}

// Through unsigned first, so -1 gives eight F digits and not sixteen.
String IntToHex(int v, int digits) { return IntToHex((long long)(unsigned)v, digits); }

// ---------------------------------------------------------------- floats

bool TryStrToFloat(const String& text, double& value) {
    QString s = text.qt().trimmed();
    if (s.isEmpty()) return false;
    // Only digits, one sign, one point and an exponent: no "inf", "nan", hex.
    qsizetype i = 0, n = s.size();
    if (s[i] == u'+' || s[i] == u'-') ++i;
    bool digits = false;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps to ASCII, which
    // toLatin1 and from_chars can handle.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; digits = true; }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; digits = true; }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (!digits) return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
        bool ed = false;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; ed = true; }
        if (!ed) return false;
    }
    if (i != n) return false;
    QByteArray b = s.toLatin1();
    const char* first = b.constData();
    if (*first == '+') ++first;   // from_chars takes no plus sign
    double v = 0;
    // from_chars ignores the C locale, so a "," locale does not change "."
    auto [end, ec] = std::from_chars(first, b.constData() + b.size(), v);
    // Fails on a value out of range such as "1e400", and when from_chars stopped before the end.
    if (ec != std::errc() || end != b.constData() + b.size()) return false;
    if (std::isinf(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const String& s) {
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

// Gives def for whatever TryStrToFloat refuses, including "inf" and "nan".
double StrToFloatDef(const String& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

namespace {

// The decimal digits (no leading zeros, trailing zeros removed) and exponent
// of v rounded to `precision` significant digits: v = 0.d1d2d3... * 10^exp.
struct Decimal {
    std::string digits;
    int exp = 0;
    bool neg = false;
};

// 1234.5 gives the digits "12345" with exp 4, and 0.05 gives "5" with exp -1.
Decimal toDecimal(double v, int precision) {
    Decimal d;
    // Negative zero does not count as negative, so it prints without a sign.
    d.neg = std::signbit(v) && v != 0;
    if (v == 0) {
        // Zero has no digits at all; callers test for the empty string or pad it with zeros.
        d.digits = "";
        return d;
    }
    char buf[64];
    // %e puts one digit before the point, so precision - 1 decimals make `precision` digits in
    // all.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    // buf: d.ddddde[+-]xx
    std::string m;
    const char* p = buf;
    // Keeps only the digits, so it does not matter which decimal mark the C locale writes. The
    // loop leaves p at the "e", and the exponent starts one further on.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') m += *p;
    int e = std::atoi(p + 1);
    while (!m.empty() && m.back() == '0') m.pop_back();
    d.digits = m;
    // printf's form is d.ddd and this one is 0.dddd, so the exponent is one higher.
    d.exp = e + 1;
    return d;
}

String specialFloat(double v) {
    if (std::isnan(v)) return "NAN";
    return v > 0 ? "INF" : "-INF";
}

}  // namespace

String FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
    // Must come first: the digits and exponents worked out below exist only for finite values.
    if (std::isnan(v) || std::isinf(v)) return specialFloat(v);
    if (precision < 1) precision = 1;
    // 17 significant digits identify any double, and the limit keeps the text within the 64-byte
    // buffers.
    if (precision > 17) precision = 17;
    switch (format) {
    case ffGeneral: {
        Decimal d = toDecimal(v, precision);
        if (d.digits.empty()) return "0";
        std::string r = d.neg ? "-" : "";
        // Fixed point when the integer part fits the precision and v >= 1e-5.
        if (d.exp <= precision && d.exp >= -4) {
            // Three layouts: 0.00123 has exp -2 and gets two zeros after "0.", 1200 has the digits
            // "12" and exp 4 and gets two zeros behind, and 12.5 has exp 2 and is split after
            // "12".
            if (d.exp <= 0) {
                r += "0." + std::string(size_t(-d.exp), '0') + d.digits;
            } else if (int(d.digits.size()) <= d.exp) {
                r += d.digits + std::string(size_t(d.exp) - d.digits.size(), '0');
            } else {
                r += d.digits.substr(0, size_t(d.exp)) + "." + d.digits.substr(size_t(d.exp));
            }
        } else {
            // One digit goes before the point, so the exponent shown is one less than exp: 1.5e20
            // has exp 21 and becomes "1.5E20". With digits = 3 it is "1.5E020".
            r += d.digits.substr(0, 1);
            if (d.digits.size() > 1) r += "." + d.digits.substr(1);
            int e = d.exp - 1;
            r += "E";
            if (e < 0) r += "-";
            // At least `digits` exponent digits (0 for FloatToStr).
            std::string es = std::to_string(std::abs(e));
            if (int(es.size()) < digits) es = std::string(size_t(digits) - es.size(), '0') + es;
            r += es;
        }
        return String(r);
    }
    case ffExponent: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", precision - 1, v);
        std::string s = buf;
        for (char& c : s) if (c == ',') c = '.';   // whatever LC_NUMERIC says
        size_t e = s.find('E');
        std::string mant = s.substr(0, e);
        char sign = s[e + 1];
        // printf writes at least two exponent digits, so its zeros are stripped before padding to
        // `digits`: 1500 with precision 3 and digits 4 goes from "1.50E+03" to "1.50E+0003".
        std::string ex = s.substr(e + 2);
        while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
        if (int(ex.size()) < digits) ex = std::string(size_t(digits) - ex.size(), '0') + ex;
        return String(mant + "E" + sign + ex);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        // From 1e16 on the fixed layouts give way to the general one.
        if (std::fabs(v) >= 1e15 * 10) return FloatToStrF(v, ffGeneral, precision, 0);
        String pat = format == ffFixed ? "0" : "#,##0";
        // digits = 2 gives "0.00" for ffFixed and "#,##0.00" for the other two.
        if (digits > 0) pat += "." + StringOfChar(u'0', digits);
        return FormatFloat(pat, v);
    }
    }
    return FloatToStr(v);
}

// 15 digits hide the binary rounding error: the sum of 0.1 and 0.2 prints as "0.3".
String FloatToStr(double v) { return FloatToStrF(v, ffGeneral, 15, 0); }

namespace {

// One section of a number format after parsing. parseSection fills it and formatSection only reads
// it, so the pattern is not looked at again.
struct Section {
    QString before;          // literal text before the number
    QString after;           // literal text after it
    int minInt = 0;          // "0" before the point
    int minFrac = 0;         // "0" after the point
    int maxFrac = 0;         // "0" and "#" after the point
    bool thousands = false;
    bool hasPoint = false;
    bool expo = false;
    bool expoPlus = false;
    QChar expoChar = u'E';
    int expoDigits = 0;
    bool any = false;        // holds a digit placeholder
};

// Walks through three states: literal text before the number, the number itself, and everything
// after it. "$#,##0.00 kg" gives before "$", thousands, minInt 1, two fixed decimals and after "
// kg".
Section parseSection(const QString& f) {
    Section s;
    bool inNumber = false, done = false, afterPoint = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        QChar c = f[i];
        QString& lit = (inNumber || done) ? s.after : s.before;
        if (c == u'"' || c == u'\'') {
            qsizetype j = f.indexOf(c, i + 1);
            // A quote that is not closed takes in the rest of the section.
            if (j < 0) j = f.size();
            lit += f.mid(i + 1, j - i - 1);
            i = j;
            // Quoted text inside the number ends it, so placeholders that follow are plain text.
            if (inNumber) { done = true; inNumber = false; }
            continue;
        }
        if (done) { s.after += c; continue; }
        if (c == u'0' || c == u'#') {
            inNumber = true;
            s.any = true;
            if (afterPoint) {
                ++s.maxFrac;
                // A "0" makes all the decimals up to it mandatory, including a "#" before it:
                // ".0#" has minimum 1 and maximum 2, ".#0" has 2 and 2.
                if (c == u'0') s.minFrac = s.maxFrac;
            } else if (c == u'0') {
                ++s.minInt;
            }
        } else if (c == u'.' && !s.hasPoint) {
            inNumber = true;
            s.hasPoint = true;
            afterPoint = true;
        } else if (c == u',') {
            // The comma only switches grouping on; where it stands does not matter, and it is not
            // output as text.
            if (inNumber || !s.any) s.thousands = true;
            inNumber = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
            s.expo = true;
            s.expoChar = c;
            s.expoPlus = f[i + 1] == u'+';
            i += 2;
            while (i < f.size() && f[i] == u'0') { ++s.expoDigits; ++i; }
            // The loop above stops on the first character after the zeros, and the for loop adds
            // one again, so step back or that character would be lost.
            --i;
            done = true;
            inNumber = false;
        } else {
            if (inNumber) { done = true; inNumber = false; s.after += c; }
            else s.before += c;
        }
    }
    return s;
}

// Rounds the non-negative decimal digit string (value = 0.digits * 10^exp) to
// `frac` digits after the point, halves away from zero; returns the integer
// and fraction digit strings.
void roundDecimal(const Decimal& d, int frac, std::string& intPart, std::string& fracPart) {
    // Build the full digit string with the point at position exp.
    std::string digits = d.digits;
    int exp = d.exp;
    int keep = exp + frac;   // digits kept from the start
    // Even the first digit lies more than one place below the last one kept, so the result is
    // zero: 0.004 to one decimal has exp -2 and keep -1.
    if (keep < 0) {
        intPart = "";
        fracPart = std::string(size_t(frac), '0');
        return;
    }
    // The first dropped digit decides alone. toDecimal has already rounded to 15 digits, so 2.675
    // has the digits "2675" and gives 2.68, although the stored double lies slightly below it.
    bool roundUp = keep < int(digits.size()) && digits[size_t(keep)] >= '5';
    if (keep < int(digits.size())) digits.resize(size_t(keep));
    else digits += std::string(size_t(keep) - digits.size(), '0');
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[size_t(i)] == '9') digits[size_t(i)] = '0';
            else { ++digits[size_t(i)]; break; }
        }
        // The carry ran through all the digits, so the number grows by one place: 9.99 to one
        // decimal goes "99", "00", "100" with exp 2, which is 10.0. It also covers keep = 0, where
        // no digits are left: 0.06 becomes 0.1.
        if (i < 0) { digits.insert(0, "1"); ++exp; }
    }
    int intLen = exp;
    if (intLen <= 0) {
        intPart = "";
        // Values below 1 need the zeros between the point and the first digit: 0.05 has exp -1 and
        // gets one.
        std::string lead(size_t(-intLen), '0');
        fracPart = (lead + digits).substr(0, size_t(frac));
        if (int(fracPart.size()) < frac) fracPart += std::string(size_t(frac) - fracPart.size(), '0');
    } else {
        intPart = digits.substr(0, size_t(intLen));
        fracPart = digits.substr(size_t(intLen));
    }
    while (intPart.size() > 1 && intPart[0] == '0') intPart.erase(0, 1);
    // A zero integer part is left empty, so that minInt alone decides whether a "0" is shown: 0.5
    // is ".5" with "#.#" and "0.5" with "0.0".
    if (intPart == "0") intPart = "";
}

QString formatSection(const Section& s, double v, bool withSign) {
    QString out = s.before;
    // A section without a placeholder is plain text, such as a word for zero; neither number nor
    // sign is added.
    if (!s.any && !s.hasPoint) return out + s.after;
    double a = std::fabs(v);
    std::string ip, fp;
    int expValue = 0;
    if (s.expo) {
        if (a != 0) {
            Decimal d = toDecimal(a, 15);
            int intDigits = s.minInt > 0 ? s.minInt : 1;
            expValue = d.exp - intDigits;
            // Moving the point instead of dividing keeps the digits exact. 1234.5 with "0.00E+00"
            // has exp 4, so the exponent shown is 3 and the mantissa is rounded from 1.2345 to
            // 1.23.
            d.exp = intDigits;
            roundDecimal(d, s.maxFrac, ip, fp);
            if (int(ip.size()) > intDigits) {   // rounding carried
                // 9.999 with two decimals rounds to 10.00, one integer digit too many. The
                // exponent goes up to 1 and 0.9999 is rounded again, which gives "1.00E+01".
                ++expValue;
                Decimal d2 = toDecimal(a / std::pow(10.0, expValue), 15);
                roundDecimal(d2, s.maxFrac, ip, fp);
            }
        }
    } else {
        roundDecimal(toDecimal(a, 15), s.maxFrac, ip, fp);
    }
    while (int(fp.size()) > s.minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    // Padded before grouping, so the added zeros get commas as well.
    if (int(ip.size()) < s.minInt) ip = std::string(size_t(s.minInt) - ip.size(), '0') + ip;
    if (s.thousands && ip.size() > 3) {
        std::string g;
        int cnt = 0;
        for (int i = int(ip.size()) - 1; i >= 0; --i) {
            g.insert(0, 1, ip[size_t(i)]);
            // Counted from the right; i > 0 keeps a comma from landing in front of the first
            // digit.
            if (++cnt % 3 == 0 && i > 0) g.insert(0, 1, ',');
        }
        ip = g;
    }
    QString num = QString::fromStdString(ip);
    // The point is written only with decimals behind it, so 5 with "#.##" is "5".
    if (!fp.empty()) num += u'.' + QString::fromStdString(fp);
    // With optional digits only, zero still shows as "0" under "#.##", while "#" without a point
    // shows nothing.
    if (num.isEmpty()) num = s.hasPoint && s.minFrac == 0 && s.minInt == 0 ? QString("0") : QString();
    if (s.expo) {
        num += s.expoChar;
        // "E+" in the pattern writes a sign for positive exponents too, "E-" only for negative
        // ones.
        if (expValue < 0) num += u'-';
        else if (s.expoPlus) num += u'+';
        QString e = QString::number(std::abs(expValue));
        if (e.size() < s.expoDigits) e = QString(s.expoDigits - e.size(), u'0') + e;
        num += e;
    }
    // The sign stays when the value rounds to zero ("-0"), as on the platform.
    if (withSign && v < 0) out += u'-';
    return out + num + s.after;
}

}  // namespace

String FormatFloat(const String& format, double v) {
    if (std::isnan(v) || std::isinf(v)) return specialFloat(v);
    const QString& f = format.qt();
    // No pattern means the general format with 15 digits.
    if (f.isEmpty()) return FloatToStr(v);
    // Split into sections at ";" outside quotes.
    QStringList parts;
    QString cur;
    QChar quote;
    for (QChar c : f) {
        // The quotes stay in the section text, because parseSection needs them to tell literals
        // from placeholders.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    parts << cur;
    // The negative section gets no automatic minus and has to show the sign itself: -1.5 with
    // "0.0;(0.0)" is "(1.5)". If that section is empty, the first one is used with a minus.
    if (v < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        return String(formatSection(parseSection(parts[1]), v, false));
    // Formatted before the zero section is considered, since only the rounded text tells whether
    // any digit is left: 0.04 with "0;-0;zero" rounds to "0" and so prints "zero".
    QString r = formatSection(parseSection(parts[0]), v, true);
    if (parts.size() >= 3 && !parts[2].isEmpty()) {
        // The zero section applies when the value shows as zero.
        bool showsZero = std::none_of(r.begin(), r.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
        if (showsZero || v == 0) return String(formatSection(parseSection(parts[2]), 0, false));
    }
    return String(r);
}

bool StrToBool(const String& s) {
    if (SameText(s, "true")) return true;
    if (SameText(s, "false")) return false;
    long long v;
    // Any number other than zero is true. Integers are tried first because they may be
    // hexadecimal, which TryStrToFloat refuses.
    if (TryStrToInt64(s, v)) return v != 0;
    double d;
    if (TryStrToFloat(s, d)) return d != 0;
    throw EConvertError("'" + s + "' is not a valid boolean value");
}

bool StrToBoolDef(const String& s, bool def) {
    try {
        return StrToBool(s);
    } catch (const EConvertError&) {
        return def;
    }
}

String BoolToStr(bool b, bool useBoolStrs) {
    if (useBoolStrs) return b ? "True" : "False";
    // True is "-1", which StrToBool reads back as true like any nonzero number.
    return b ? "-1" : "0";
}

// ---------------------------------------------------------------- text functions

String Trim(const String& s) { return s.Trim(); }
String TrimLeft(const String& s) { return s.TrimLeft(); }
String TrimRight(const String& s) { return s.TrimRight(); }
String UpperCase(const String& s) { return s.UpperCase(); }
String LowerCase(const String& s) { return s.LowerCase(); }
String AnsiUpperCase(const String& s) { return String(s.qt().toUpper()); }
String AnsiLowerCase(const String& s) { return String(s.qt().toLower()); }
int CompareStr(const String& a, const String& b) { return a.qt().compare(b.qt()); }
int CompareText(const String& a, const String& b) { return CompareStr(a.UpperCase(), b.UpperCase()); }
// Compares UTF-16 code units, without the rules of a language, so "Z" comes before "a".
int AnsiCompareStr(const String& a, const String& b) { return a.qt().compare(b.qt()); }
// The default order of the string lists. Only the sign of the result has a meaning.
int AnsiCompareText(const String& a, const String& b) { return a.qt().compare(b.qt(), Qt::CaseInsensitive); }
bool SameText(const String& a, const String& b) { return CompareText(a, b) == 0; }
bool AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }
bool AnsiSameStr(const String& a, const String& b) { return a == b; }
int Pos(const String& sub, const String& s) { return s.Pos(sub); }
int AnsiPos(const String& sub, const String& s) { return s.Pos(sub); }

String QuotedStr(const String& s) { return AnsiQuotedStr(s, u'\''); }

String AnsiQuotedStr(const String& s, WideChar quote) {
    QString q(quote);
    QString r = s.qt();
    // Quotes inside are doubled so that AnsiExtractQuotedStr can tell them from the closing one:
    // it's becomes 'it''s'.
    r.replace(q, q + q);
    return String(q + r + q);
}

String AnsiExtractQuotedStr(const String& text, int& pos, WideChar quote) {
    const QString& s = text.qt();
    qsizetype i = pos - 1;
    // Without an opening quote at pos the result is empty and pos stays where it was, which
    // callers can test.
    if (i < 0 || i >= s.size() || s[i] != QChar(quote)) return String();
    ++i;
    QString r;
    while (i < s.size()) {
        if (s[i] == QChar(quote)) {
            // A doubled quote stands for one character and does not end the text.
            if (i + 1 < s.size() && s[i + 1] == QChar(quote)) {
                r += QChar(quote);
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        r += s[i++];
    }
    // pos ends just after the closing quote, or just past the end if there is none: for "a""b",c
    // from 1 the result is a"b and pos is 7, the comma.
    pos = int(i) + 1;
    return String(r);
}

String AnsiDequotedStr(const String& s, WideChar quote) {
    int pos = 1;
    String r = AnsiExtractQuotedStr(s, pos, quote);
    // Only a text that is quoted as a whole is dequoted.
    if (s.IsEmpty() || s[1] != quote || pos != s.Length() + 1 || s.Length() < 2 || s[s.Length()] != quote)
        return s;
    return r;
}

int LastDelimiter(const String& delimiters, const String& s) { return s.LastDelimiter(delimiters); }
bool IsDelimiter(const String& delimiters, const String& s, int index) { return s.IsDelimiter(delimiters, index); }
String StringOfChar(WideChar c, int count) { return String::StringOfChar(c, count); }

String StringReplace(const String& s, const String& oldPattern, const String& newPattern, TReplaceFlags flags) {
    // An empty pattern would be found at once and never move i forward, so the loop would not end.
    if (oldPattern.IsEmpty()) return s;
    Qt::CaseSensitivity cs = flags.Contains(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString& src = s.qt();
    const QString& from = oldPattern.qt();
    QString out;
    qsizetype i = 0;
    while (true) {
        qsizetype j = src.indexOf(from, i, cs);
        if (j < 0) break;
        out += src.mid(i, j - i);
        out += newPattern.qt();
        // The search goes on in the source behind the match, not in the output, so replacing "a"
        // by "aa" ends and does not replace its own result.
        i = j + from.size();
        if (!flags.Contains(rfReplaceAll)) break;
    }
    out += src.mid(i);
    return String(out);
}

// ---------------------------------------------------------------- time

std::uint64_t GetTickCount64() {
    using namespace std::chrono;
    // steady_clock does not jump when the system time is set, so differences are usable as
    // durations; the value is not a time of day.
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low 32 bits and so starts again from 0 about every 49.7 days. Unsigned subtraction
// still gives correct shorter intervals.
std::uint32_t GetTickCount() { return std::uint32_t(GetTickCount64()); }

void Sleep(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// ---------------------------------------------------------------- random numbers

unsigned int RandSeed = 0;

namespace {
std::mutex& randMutex() {
    // Created on first use, so random numbers also work while other static objects are being
    // constructed.
    static std::mutex m;
    return m;
}
unsigned nextRandom() {
    // The step relies on unsigned wrap-around at 2^32, and the caller must hold randMutex. The
    // same seed gives the same sequence: 0 is followed by 1 and then 134775814.
    RandSeed = RandSeed * 134775813u + 1u;
    return RandSeed;
}
}  // namespace

int Random(int range) {
    // An empty range returns 0 without advancing the seed.
    if (range <= 0) return 0;
    std::lock_guard<std::mutex> lock(randMutex());
    // Scales the 32-bit number to 0..range-1 by taking the upper half of the product: 2147483648
    // with range 10 gives 5. The product needs 64 bits.
    return int((std::uint64_t(nextRandom()) * std::uint64_t(range)) >> 32);
}

double Random() {
    std::lock_guard<std::mutex> lock(randMutex());
    // Divided by 2^32, so the result can be 0 but never reaches 1.
    return double(nextRandom()) / 4294967296.0;
}

int RandomRange(int from, int to) {
    if (from > to) std::swap(from, to);
    // The upper bound is not included: (3, 6) gives 3, 4 or 5, and equal bounds give that bound.
    return from + Random(to - from);
}

void Randomize() {
    std::lock_guard<std::mutex> lock(randMutex());
    // Mixes the running time with the time of day, so that starts with a similar tick count still
    // differ.
    RandSeed = unsigned(GetTickCount64() ^ (std::uint64_t(QDateTime::currentMSecsSinceEpoch()) * 2654435761u));
}

// ---------------------------------------------------------------- encodings

namespace {

// Converts through vcl::encode and vcl::decode by character set name.
class CodePageEncoding : public TEncoding {
public:
    CodePageEncoding(const char* iconvName, QByteArray preamble) : name_(iconvName), pre_(std::move(preamble)) {}
    QByteArray GetBytes(const String& s) const override { return vcl::encode(s.qt(), name_); }
    String GetString(const QByteArray& b) const override { return String(vcl::decode(b, name_)); }
    QByteArray GetPreamble() const override { return pre_; }
    String EncodingName() const override { return name_; }

private:
    // Only the pointer is kept, so the name must outlive the object; the instances below pass
    // string literals.
    const char* name_;
    QByteArray pre_;
};

class Utf8Encoding : public TEncoding {
public:
    QByteArray GetBytes(const String& s) const override { return s.qt().toUtf8(); }
    String GetString(const QByteArray& b) const override { return String(QString::fromUtf8(b)); }
    QByteArray GetPreamble() const override { return QByteArray("\xEF\xBB\xBF", 3); }
    String EncodingName() const override { return "UTF-8"; }
};

class Utf16Encoding : public TEncoding {
public:
    explicit Utf16Encoding(bool big) : big_(big) {}
    QByteArray GetBytes(const String& s) const override {
        QByteArray b;
        b.reserve(s.Length() * 2);
        for (QChar c : s.qt()) {
            char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            // The byte order is built by hand, so it does not depend on the machine's own.
            if (big_) { b += hi; b += lo; } else { b += lo; b += hi; }
        }
        return b;
    }
    String GetString(const QByteArray& b) const override {
        // The loop below fills exactly size / 2 characters, so none stays uninitialized. An odd
        // last byte is dropped: 5 bytes give 2 characters.
        QString s(b.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i + 1 < b.size(); i += 2) {
            // char may be signed; without uchar a byte from 0x80 up would spread its sign over the
            // other half.
            uchar x = uchar(b[i]), y = uchar(b[i + 1]);
            s[i / 2] = QChar(char16_t(big_ ? (x << 8 | y) : (y << 8 | x)));
        }
        return String(s);
    }
    QByteArray GetPreamble() const override { return big_ ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2); }
    String EncodingName() const override { return big_ ? "UTF-16BE" : "UTF-16LE"; }

private:
    bool big_;
};

}  // namespace

TEncoding* TEncoding::Default() {
    // One shared object, created on first use and kept until the program ends. Callers store the
    // pointer and must not delete it; the same goes for the functions below.
    static CodePageEncoding e("GBK", {});
    return &e;
}
TEncoding* TEncoding::UTF8() {
    static Utf8Encoding e;
    return &e;
}
TEncoding* TEncoding::Unicode() {
    static Utf16Encoding e(false);
    return &e;
}
TEncoding* TEncoding::BigEndianUnicode() {
    static Utf16Encoding e(true);
    return &e;
}
TEncoding* TEncoding::ASCII() {
    static CodePageEncoding e("ASCII", {});
    return &e;
}
TEncoding* TEncoding::GB18030() {
    static CodePageEncoding e("GB18030", {});
    return &e;
}

TEncoding* TEncoding::DetectBOM(const QByteArray& b, int& preambleLength) {
    // The three marks start differently, so at most one can match. preambleLength tells the caller
    // how many bytes to skip.
    if (b.startsWith("\xEF\xBB\xBF")) { preambleLength = 3; return UTF8(); }
    if (b.startsWith("\xFF\xFE")) { preambleLength = 2; return Unicode(); }
    if (b.startsWith("\xFE\xFF")) { preambleLength = 2; return BigEndianUnicode(); }
    preambleLength = 0;
    // Null means no mark was found, and the choice of encoding stays with the caller.
    return nullptr;
}
