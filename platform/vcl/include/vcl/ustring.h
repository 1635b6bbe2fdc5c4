// UnicodeString (alias String), AnsiString and UTF8String.
//
// UnicodeString is UTF-16 over QString (implicitly shared, so copies are cheap).
// Indexes are 1-based, as on the platform: s[1] is the first code unit,
// SubString(1, 3) the first three, Pos() answers 0 when absent.
// A character is WideChar = char16_t (one UTF-16 code unit).
//
// Construction: const char* and std::string are UTF-8 (source literals are
// UTF-8); const char16_t* is UTF-16; const wchar_t* is UTF-32 on this platform
// (L"..." literals work); QString as it is.
// Out:  c_str() / w_str() give a zero-terminated const WideChar* that lives as
//       long as the string is not changed; toStdString() gives UTF-8;
//       qt() gives the QString; AnsiString(s).c_str() gives GBK bytes.
//
// AnsiString holds bytes of the system code page, GBK (code page 936), as the
// stored files written on Chinese systems hold them. Built from a
// UnicodeString it converts through iconv, and a character GBK lacks becomes
// "?", as on the platform. AnsiString("literal") takes the literal as UTF-8
// text and converts it; AnsiString::FromBytes() takes bytes as they are.
// Length() counts bytes.
//
// UTF8String holds UTF-8 bytes (UTF8Encode, uto8-style conversions).
#pragma once

#include <QByteArray>
#include <compare>
#include <type_traits>
#include <QString>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

typedef char16_t WideChar;
typedef WideChar* PWideChar;
typedef char AnsiChar;

class AnsiString;
class UTF8String;

class UnicodeString {
public:
    UnicodeString() = default;
    UnicodeString(const char* utf8);
    UnicodeString(const char* utf8, int len);
    UnicodeString(const std::string& utf8);
    UnicodeString(const char16_t* utf16);
    UnicodeString(const char16_t* utf16, int len);
    UnicodeString(const wchar_t* ucs4);
    UnicodeString(const std::u16string& s);
    UnicodeString(const std::wstring& s);
    UnicodeString(const QString& s) : d_(s) {}
    UnicodeString(QString&& s) : d_(std::move(s)) {}
    UnicodeString(const AnsiString& a);   // GBK -> UTF-16
    UnicodeString(const UTF8String& u);   // UTF-8 -> UTF-16
    explicit UnicodeString(char16_t c) : d_(QChar(c)) {}
    explicit UnicodeString(char c) : d_(QChar(static_cast<unsigned char>(c))) {}
    explicit UnicodeString(wchar_t c);
    explicit UnicodeString(int v);
    explicit UnicodeString(unsigned v);
    explicit UnicodeString(long v);
    explicit UnicodeString(long long v);
    explicit UnicodeString(unsigned long v);
    explicit UnicodeString(unsigned long long v);
    explicit UnicodeString(double v);   // as FloatToStr

    // Size and access (1-based).
    int Length() const { return int(d_.size()); }
    bool IsEmpty() const { return d_.isEmpty(); }
    // A reference to code unit `index` (1..Length()); ERangeError outside.
    WideChar& operator[](int index);
    WideChar operator[](int index) const;
    const WideChar* c_str() const;
    const WideChar* w_str() const { return c_str(); }
    const WideChar* data() const { return c_str(); }
    WideChar LastChar() const { return d_.isEmpty() ? 0 : d_.back().unicode(); }

    // The `count` units from `index` (1-based); an index below 1 counts as 1,
    // and what lies beyond the end is simply absent.
    UnicodeString SubString(int index, int count) const;
    // 1-based position of the first occurrence of sub, 0 when absent (also for
    // an empty sub).
    int Pos(const UnicodeString& sub) const;
    UnicodeString& Insert(const UnicodeString& s, int index);
    UnicodeString& Delete(int index, int count);
    UnicodeString& SetLength(int len);
    int LastDelimiter(const UnicodeString& delimiters) const;
    bool IsDelimiter(const UnicodeString& delimiters, int index) const;

    // Blanks and control characters (code <= 32) trimmed.
    UnicodeString Trim() const;
    UnicodeString TrimLeft() const;
    UnicodeString TrimRight() const;
    // ASCII letters only, as the platform's UpperCase/LowerCase.
    UnicodeString UpperCase() const;
    UnicodeString LowerCase() const;

    int ToInt() const;                      // StrToInt
    int ToIntDef(int def) const;            // StrToIntDef
    double ToDouble() const;                // StrToFloat
    int Compare(const UnicodeString& o) const;     // ordinal, <0 / 0 / >0
    int CompareIC(const UnicodeString& o) const;   // ignoring case

    // printf-style formatting into this string (see Format in sysutils.h).
    template <class... A> UnicodeString& sprintf(const UnicodeString& fmt, A&&... args);
    template <class... A> UnicodeString& cat_sprintf(const UnicodeString& fmt, A&&... args);
    template <class... A> int printf(const UnicodeString& fmt, A&&... args) {
        sprintf(fmt, std::forward<A>(args)...);
        return Length();
    }

    static UnicodeString StringOfChar(WideChar c, int count);

    UnicodeString& operator+=(const UnicodeString& s) { d_ += s.d_; return *this; }
    UnicodeString& operator+=(const char* s) { return *this += UnicodeString(s); }
    UnicodeString& operator+=(char16_t c) { d_ += QChar(c); return *this; }
    UnicodeString& operator+=(char c) { d_ += QChar(static_cast<unsigned char>(c)); return *this; }
    UnicodeString& operator+=(wchar_t c) { return *this += UnicodeString(c); }

    const QString& qt() const { return d_; }
    QString& qt() { return d_; }
    std::string toStdString() const { return d_.toStdString(); }   // UTF-8
    std::u16string toU16String() const { return d_.toStdU16String(); }

    // Operators are hidden friends: found for a UnicodeString (or a property
    // holding one) without taking over comparisons of QStrings and literals.
    friend UnicodeString operator+(const UnicodeString& a, const UnicodeString& b) { return UnicodeString(a.d_ + b.d_); }
    friend UnicodeString operator+(const UnicodeString& a, const char* b) { return UnicodeString(a.d_ + QString::fromUtf8(b ? b : "")); }
    friend UnicodeString operator+(const char* a, const UnicodeString& b) { return UnicodeString(QString::fromUtf8(a ? a : "") + b.d_); }
    friend UnicodeString operator+(const UnicodeString& a, char16_t c) { return UnicodeString(a.d_ + QChar(c)); }
    friend UnicodeString operator+(char16_t c, const UnicodeString& a) { return UnicodeString(QString(QChar(c)) + a.d_); }
    friend UnicodeString operator+(const UnicodeString& a, char c) { return a + UnicodeString(c); }
    friend UnicodeString operator+(const UnicodeString& a, wchar_t c) { return a + UnicodeString(c); }
    friend bool operator==(const UnicodeString& a, const UnicodeString& b) { return a.d_ == b.d_; }
    friend bool operator==(const UnicodeString& a, const char* b) { return a.d_ == QString::fromUtf8(b ? b : ""); }
    friend std::strong_ordering operator<=>(const UnicodeString& a, const UnicodeString& b) {
        int c = a.d_.compare(b.d_);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
    friend std::ostream& operator<<(std::ostream& os, const UnicodeString& s) { return writeUtf8(os, s); }
    friend void PrintTo(const UnicodeString& s, std::ostream* os) { writeQuoted(os, s); }   // GoogleTest

private:
    static std::ostream& writeUtf8(std::ostream& os, const UnicodeString& s);
    static void writeQuoted(std::ostream* os, const UnicodeString& s);
    QString d_;
};

typedef UnicodeString String;
typedef UnicodeString WideString;


template <>
struct std::hash<UnicodeString> {
    std::size_t operator()(const UnicodeString& s) const noexcept;
};

// Common part of the byte strings. Indexes are 1-based bytes.
class RawByteString {
public:
    RawByteString() = default;
    static RawByteString FromBytes(const QByteArray& b) { RawByteString r; r.b_ = b; return r; }

    int Length() const { return int(b_.size()); }
    bool IsEmpty() const { return b_.isEmpty(); }
    const char* c_str() const { return b_.constData(); }
    const char* data() const { return b_.constData(); }
    char& operator[](int index);
    char operator[](int index) const;
    int Pos(const RawByteString& sub) const;
    int Pos(const char* sub) const;
    RawByteString& SetLength(int len);
    const QByteArray& bytes() const { return b_; }
    QByteArray& bytes() { return b_; }

protected:
    QByteArray b_;
};

class AnsiString : public RawByteString {
public:
    AnsiString() = default;
    AnsiString(const char* utf8Text);              // text, converted to GBK
    AnsiString(const std::string& utf8Text);
    AnsiString(const UnicodeString& s);            // GBK, "?" for what it lacks
    AnsiString(const RawByteString& r) : RawByteString(r) {}
    // Bytes that are already in the system code page.
    static AnsiString FromBytes(const QByteArray& b) { AnsiString a; a.b_ = b; return a; }
    static AnsiString FromBytes(const char* p, int len) { return FromBytes(QByteArray(p, len)); }

    AnsiString SubString(int index, int count) const;
    AnsiString Trim() const;
    AnsiString UpperCase() const;
    AnsiString LowerCase() const;
    int ToInt() const;
    int ToIntDef(int def) const;
    double ToDouble() const;
    UnicodeString toUnicode() const;

    AnsiString& operator+=(const AnsiString& s) { b_ += s.b_; return *this; }
    AnsiString& operator+=(char c) { b_ += c; return *this; }
    friend AnsiString operator+(const AnsiString& a, const AnsiString& b) {
        AnsiString r(a); r += b; return r;
    }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.b_ == b.b_; }
    friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) {
        int c = a.b_.compare(b.b_);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
};

class UTF8String : public RawByteString {
public:
    UTF8String() = default;
    UTF8String(const char* utf8) { b_ = QByteArray(utf8 ? utf8 : ""); }
    UTF8String(const UnicodeString& s) { b_ = s.qt().toUtf8(); }
    static UTF8String FromBytes(const QByteArray& b) { UTF8String u; u.b_ = b; return u; }
    UnicodeString toUnicode() const { return UnicodeString(QString::fromUtf8(b_)); }
    friend bool operator==(const UTF8String& a, const UTF8String& b) { return a.b_ == b.b_; }
};

UTF8String UTF8Encode(const UnicodeString& s);
UnicodeString UTF8Decode(const RawByteString& utf8);
UnicodeString UTF8ToUnicode(const RawByteString& utf8);
UnicodeString UTF8ToString(const RawByteString& utf8);

namespace vcl {

// One argument of a printf-style format (Format, String::sprintf).
struct FormatArg {
    enum Kind { Int, UInt, Float, Text, Pointer } kind;
    long long i = 0;
    unsigned long long u = 0;
    double f = 0;
    UnicodeString s;
    const void* p = nullptr;

    template <class T>
        requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char>)
    FormatArg(T v) : kind(Int), i(v) {}
    template <class T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, char16_t> &&
                 !std::is_same_v<T, bool>)
    FormatArg(T v) : kind(UInt), u(v) {}
    FormatArg(bool v) : kind(Int), i(v ? 1 : 0) {}
    FormatArg(char c) : kind(Text), s(c) {}
    FormatArg(char16_t c) : kind(Text), s(c) {}
    FormatArg(wchar_t c) : kind(Text), s(c) {}
    FormatArg(float v) : kind(Float), f(v) {}
    FormatArg(double v) : kind(Float), f(v) {}
    FormatArg(long double v) : kind(Float), f(double(v)) {}
    FormatArg(const char* v) : kind(Text), s(v) {}
    FormatArg(const char16_t* v) : kind(Text), s(v) {}
    FormatArg(const wchar_t* v) : kind(Text), s(v) {}
    FormatArg(const std::string& v) : kind(Text), s(v) {}
    FormatArg(const UnicodeString& v) : kind(Text), s(v) {}
    FormatArg(const QString& v) : kind(Text), s(v) {}
    FormatArg(const AnsiString& v);
    FormatArg(const void* v) : kind(Pointer), p(v) {}
    template <class T>
        requires(std::is_enum_v<T>)
    FormatArg(T v) : kind(Int), i(static_cast<long long>(v)) {}
};

// printf-style formatting: %[-][0][width][.prec] followed by d i u x X o f e E
// g G s c p n %, also "*" for a width or precision taken from the arguments.
// %s of a number prints the number, %d of text raises EConvertError, and so
// does a missing argument, as the platform's Format does.
UnicodeString formatArgs(const UnicodeString& fmt, const FormatArg* args, int count);

template <class... A>
UnicodeString format(const UnicodeString& fmt, A&&... args) {
    if constexpr (sizeof...(A) == 0) {
        return formatArgs(fmt, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(std::forward<A>(args))...};
        return formatArgs(fmt, list, int(sizeof...(A)));
    }
}

// Converting between UTF-16 text and the bytes of a code page, through iconv.
// `codepage` is an iconv name ("GBK", "GB18030", "UTF-16LE", "CP1252", ...).
// A character the code page lacks becomes `replacement`; bytes that do not
// decode become U+003F "?" as well. An unknown code page raises EConvertError.
QByteArray encode(const QString& text, const char* codepage, char replacement = '?');
QString decode(const QByteArray& bytes, const char* codepage);

// The system code page (GBK) and GB18030 (which gives every GBK character its
// GBK bytes and keeps every other character).
inline QByteArray toAnsi(const QString& s) { return encode(s, "GBK"); }
inline QString fromAnsi(const QByteArray& b) { return decode(b, "GBK"); }
inline QByteArray toGB18030(const QString& s) { return encode(s, "GB18030"); }
inline QString fromGB18030(const QByteArray& b) { return decode(b, "GB18030"); }

}  // namespace vcl

template <class... A>
UnicodeString& UnicodeString::sprintf(const UnicodeString& fmt, A&&... args) {
    return *this = vcl::format(fmt, std::forward<A>(args)...);
}
template <class... A>
UnicodeString& UnicodeString::cat_sprintf(const UnicodeString& fmt, A&&... args) {
    return *this += vcl::format(fmt, std::forward<A>(args)...);
}
