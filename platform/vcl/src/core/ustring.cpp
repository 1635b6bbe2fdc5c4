// UnicodeString, AnsiString, the code-page conversions and printf-style Format.
#include "vcl/ustring.h"

#include <QHash>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>

#include "vcl/sysutils.h"

// ---------------------------------------------------------------- code pages

namespace {

// One converter per direction and code page, per thread (iconv_t is not
// shareable between threads), closed when the thread ends: every output job
// runs on a thread of its own.
struct ConverterCache {
    // An entry is added on first use and stays open until the thread ends, so handles taken from
    // here must not be closed by callers.
    std::map<std::string, iconv_t> open;
    ~ConverterCache() {
        for (auto& entry : open) iconv_close(entry.second);
    }
};

iconv_t converter(const char* to, const char* from) {
    thread_local ConverterCache cache;
    // The target comes first, so the two directions of one code page get separate entries:
    // "GBK<UTF-16LE" encodes and "UTF-16LE<GBK" decodes.
    std::string key = std::string(to) + "<" + from;
    auto it = cache.open.find(key);
    if (it != cache.open.end()) {
        // A cached converter may still hold shift state from its last text, which could have ended
        // in the middle of a character. The call with null buffers puts it back to its initial
        // state.
        iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        return it->second;
    }
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as (iconv_t)-1, not as null. The throw comes before the emplace,
    // so a failed pair is not cached and is tried again on the next call.
    if (cd == iconv_t(-1))
        throw EConvertError(String("No conversion between ") + from + " and " + to);
    cache.open.emplace(key, cd);
    return cd;
}

// Runs iconv over the whole input, growing the output as needed. Where the
// converter stops at a character it cannot convert (EILSEQ) or one cut off at
// the end (EINVAL), `onBad(used, errno)` writes the replacement into `out` at
// `used` and moves the input past the character, or returns false to end there.
template <typename OnBad>
size_t convertAll(iconv_t cd, char*& inp, size_t& inleft, QByteArray& out, OnBad onBad) {
    size_t used = 0;
    while (inleft > 0) {
        // The output pointer is worked out anew on each pass, because a resize below may have
        // moved the buffer.
        char* outp = out.data() + used;
        size_t outleft = size_t(out.size()) - used;
        size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        used = size_t(outp - out.data());
        if (r != size_t(-1)) break;
        const int err = errno;
        // The output is full. iconv has already moved `inp` and `inleft` past what it converted
        // and `used` counts what it wrote, so the next pass simply carries on. Doubling needs a
        // buffer that is not empty; both callers start with at least 16 bytes.
        if (err == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // Makes room for two bytes before the callback writes: encode puts in one byte, decode one
        // UTF-16 unit of two.
        if (used + 2 > size_t(out.size())) out.resize(out.size() * 2);
        if (!onBad(used, err)) break;
    }
    return used;
}

}  // namespace

namespace vcl {

// Converts to the bytes of `codepage`. The text goes to iconv as explicit UTF-16LE, so that no
// byte-order mark is expected or written.
QByteArray encode(const QString& text, const char* codepage, char replacement) {
    QByteArray out;
    if (text.isEmpty()) return out;
    iconv_t cd = converter(codepage, "UTF-16LE");
    // A copy of the UTF-16 units as bytes, which the loop below can swap in place on a big-endian
    // machine.
    QByteArray in(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (int i = 0; i + 1 < in.size(); i += 2) std::swap(in[i], in[i + 1]);
    }
    char* inp = in.data();
    size_t inleft = size_t(in.size());
    // Only a first guess of four bytes for each UTF-16 unit; convertAll enlarges the array when it
    // is too small.
    out.resize(text.size() * 4 + 16);
    // A character the code page lacks (EILSEQ), or a lone surrogate at the
    // end (EINVAL): one replacement for the character.
    size_t used = convertAll(cd, inp, inleft, out, [&](size_t& at, int) {
        // `at` is convertAll's own `used`, so raising it keeps the replacement from being
        // overwritten by the next pass.
        out[qsizetype(at++)] = replacement;
        size_t skip = 2;
        // A surrogate pair is skipped as a whole, or it would yield two replacements. U+1F600
        // arrives as the bytes 3D D8 00 DE, giving u = 0xD83D and v = 0xDE00, so skip becomes 4.
        if (inleft >= 4) {
            char16_t u = char16_t(uchar(inp[0]) | (uchar(inp[1]) << 8));
            char16_t v = char16_t(uchar(inp[2]) | (uchar(inp[3]) << 8));
            if (QChar::isHighSurrogate(u) && QChar::isLowSurrogate(v)) skip = 4;
        }
        // Keeps the unsigned `inleft` from wrapping round below zero.
        if (skip > inleft) skip = inleft;
        inp += skip;
        inleft -= skip;
        return true;
    });
    // Flush a stateful encoder.
    char* outp = out.data() + used;
    // With a null input, iconv writes the bytes that bring the output back to its initial shift
    // state, after the text converted so far. For a code page without shift states it writes
    // nothing.
    size_t outleft = size_t(out.size()) - used;
    iconv(cd, nullptr, nullptr, &outp, &outleft);
    used = size_t(outp - out.data());
    out.resize(qsizetype(used));
    return out;
}

QString decode(const QByteArray& bytes, const char* codepage) {
    if (bytes.isEmpty()) return QString();
    iconv_t cd = converter("UTF-16LE", codepage);
    // iconv takes a pointer to non-const input. data() detaches this copy, so the caller's array
    // stays untouched.
    QByteArray in = bytes;
    char* inp = in.data();
    size_t inleft = size_t(in.size());
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    size_t used = convertAll(cd, inp, inleft, out, [&](size_t& at, int err) {
        // The two bytes 3F 00 are a question mark in UTF-16LE.
        out[qsizetype(at++)] = '?';
        out[qsizetype(at++)] = 0;
        // More input cannot complete the character, so decoding ends with a single '?'. In GBK,
        // "A" followed by a lone lead byte C4 gives "A?".
        if (err == EINVAL) return false;   // a character cut off at the end
        // Only one byte is passed over after an invalid sequence; the byte after it is tried again
        // as the start of a character.
        ++inp;
        --inleft;
        return true;
    });
    // The characters start out uninitialised and the loop sets each one. It joins the low byte
    // first, whatever the machine's byte order: 2D 4E becomes U+4E2D.
    QString s(int(used / 2), Qt::Uninitialized);
    for (size_t i = 0; i < used / 2; ++i)
        s[qsizetype(i)] = QChar(char16_t(uchar(out[qsizetype(2 * i)]) | (uchar(out[qsizetype(2 * i + 1)]) << 8)));
    return s;
}

}  // namespace vcl

// ---------------------------------------------------------------- UnicodeString

namespace {

// Indexes count from 1, so 0 is out of range, and an empty string accepts no index at all.
void checkIndex(int index, int length) {
    if (index < 1 || index > length) throw ERangeError(vcl::format("String index out of range (%d)", index));
}

// SubString's range: an index below 1 eats into the count; false when
// nothing is left of the text.
bool subRange(int& index, int& count, int length) {
    // With index -1 and count 5, the count drops by 2 to 3 and the index becomes 1: of the
    // positions -1 to 3, only 1 to 3 exist.
    if (index < 1) {
        count += index - 1;
        index = 1;
    }
    // The count may still reach past the end; the callers leave it to mid() to cut it there.
    return count > 0 && index <= length;
}

}  // namespace

// A null pointer gives a null QString, which c_str() handles separately.
UnicodeString::UnicodeString(const char* utf8) : d_(utf8 ? QString::fromUtf8(utf8) : QString()) {}
UnicodeString::UnicodeString(const char* utf8, int len) : d_(QString::fromUtf8(utf8, len)) {}
UnicodeString::UnicodeString(const std::string& utf8) : d_(QString::fromStdString(utf8)) {}
UnicodeString::UnicodeString(const char16_t* utf16) : d_(utf16 ? QString::fromUtf16(utf16) : QString()) {}
UnicodeString::UnicodeString(const char16_t* utf16, int len) : d_(QString::fromUtf16(utf16, len)) {}
UnicodeString::UnicodeString(const wchar_t* ucs4) : d_(ucs4 ? QString::fromWCharArray(ucs4) : QString()) {}
UnicodeString::UnicodeString(const std::u16string& s) : d_(QString::fromStdU16String(s)) {}
UnicodeString::UnicodeString(const std::wstring& s) : d_(QString::fromStdWString(s)) {}
// Byte strings differ in how they are read: an AnsiString goes through the ANSI conversion, a
// UTF8String is decoded directly as UTF-8.
UnicodeString::UnicodeString(const AnsiString& a) : d_(vcl::fromAnsi(a.bytes())) {}
UnicodeString::UnicodeString(const UTF8String& u) : d_(QString::fromUtf8(u.bytes())) {}
// Where wchar_t has 32 bits, a character above U+FFFF is stored as a surrogate pair, so one
// character can take up two index positions.
UnicodeString::UnicodeString(wchar_t c) {
    wchar_t buf[2] = {c, 0};
    d_ = QString::fromWCharArray(buf, 1);
}
// Numbers become decimal text, not a character code: the int 65 gives "65", while the wchar_t L'A'
// gives "A".
UnicodeString::UnicodeString(int v) : d_(QString::number(v)) {}
UnicodeString::UnicodeString(unsigned v) : d_(QString::number(v)) {}
UnicodeString::UnicodeString(long v) : d_(QString::number(v)) {}
UnicodeString::UnicodeString(long long v) : d_(QString::number(v)) {}
UnicodeString::UnicodeString(unsigned long v) : d_(QString::number(v)) {}
UnicodeString::UnicodeString(unsigned long long v) : d_(QString::number(v)) {}
UnicodeString::UnicodeString(double v) : d_(FloatToStr(v).qt()) {}

// The reference points into the string's own buffer, detached from any copy that shared it. It
// must not be kept across a later change of the string. The cast relies on QChar being a single
// 16-bit unit.
WideChar& UnicodeString::operator[](int index) {
    checkIndex(index, Length());
    return reinterpret_cast<WideChar&>(d_[index - 1]);
}

WideChar UnicodeString::operator[](int index) const {
    checkIndex(index, Length());
    return d_[index - 1].unicode();
}

// Never returns null. The pointer is good only until the string is changed or destroyed.
const WideChar* UnicodeString::c_str() const {
    static const char16_t empty[1] = {0};
    return d_.isNull() ? empty : reinterpret_cast<const WideChar*>(d_.utf16());
}

// Out-of-range arguments are clipped and do not throw: SubString(0, 3) of "Hello" becomes index 1,
// count 2 and gives "He".
UnicodeString UnicodeString::SubString(int index, int count) const {
    if (!subRange(index, count, Length())) return UnicodeString();
    return UnicodeString(d_.mid(index - 1, count));
}

// indexOf gives -1 for no match, which turns into 0. An empty `sub` has to be caught first, since
// indexOf would find it at 0 and the result would be 1.
int UnicodeString::Pos(const UnicodeString& sub) const {
    if (sub.IsEmpty()) return 0;
    return int(d_.indexOf(sub.d_)) + 1;
}

// The index is clamped to 1..Length() + 1, the last of which appends. Without the upper limit,
// QString::insert would fill the gap with spaces.
UnicodeString& UnicodeString::Insert(const UnicodeString& s, int index) {
    if (index < 1) index = 1;
    if (index > Length() + 1) index = Length() + 1;
    d_.insert(index - 1, s.d_);
    return *this;
}

// Unlike SubString, an index below 1 removes nothing instead of using up part of the count. A
// count that is too large removes up to the end.
UnicodeString& UnicodeString::Delete(int index, int count) {
    if (index < 1 || index > Length() || count <= 0) return *this;
    d_.remove(index - 1, count);
    return *this;
}

// Growth appends NUL characters, which count in the length.
UnicodeString& UnicodeString::SetLength(int len) {
    if (len < 0) len = 0;
    if (len < Length())
        d_.truncate(len);
    else
        d_.append(QString(len - Length(), QChar(0)));
    return *this;
}

// Searches from the end and returns a 1-based position, or 0 for none. In "C:/a/b" with the
// delimiters "/:" the result is 5.
int UnicodeString::LastDelimiter(const UnicodeString& delimiters) const {
    for (int i = Length(); i >= 1; --i)
        if (delimiters.d_.contains(d_[i - 1])) return i;
    return 0;
}

// An index outside the string gives false, where operator[] would throw.
bool UnicodeString::IsDelimiter(const UnicodeString& delimiters, int index) const {
    if (index < 1 || index > Length()) return false;
    return delimiters.d_.contains(d_[index - 1]);
}

UnicodeString UnicodeString::Trim() const { return TrimLeft().TrimRight(); }

// Everything up to and including U+0020 counts as blank, so tabs, line ends and NULs go too. A
// no-break space (U+00A0) stays.
UnicodeString UnicodeString::TrimLeft() const {
    int i = 0;
    while (i < d_.size() && d_[i].unicode() <= ' ') ++i;
    return UnicodeString(d_.mid(i));
}

UnicodeString UnicodeString::TrimRight() const {
    qsizetype n = d_.size();
    while (n > 0 && d_[n - 1].unicode() <= ' ') --n;
    return UnicodeString(d_.left(n));
}

// Changes ASCII letters only, independent of locale; "é" stays as it is. LowerCase keeps to the
// same rule.
UnicodeString UnicodeString::UpperCase() const {
    QString r = d_;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return UnicodeString(r);
}

UnicodeString UnicodeString::LowerCase() const {
    QString r = d_;
    for (QChar& c : r)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return UnicodeString(r);
}

int UnicodeString::ToInt() const { return StrToInt(*this); }
int UnicodeString::ToIntDef(int def) const { return StrToIntDef(*this, def); }
double UnicodeString::ToDouble() const { return StrToFloat(*this); }
// Only the sign of the result has a meaning. CompareIC folds case beyond ASCII, so it can match
// strings such as "É" and "é" that UpperCase leaves different.
int UnicodeString::Compare(const UnicodeString& o) const { return d_.compare(o.d_); }
int UnicodeString::CompareIC(const UnicodeString& o) const { return d_.compare(o.d_, Qt::CaseInsensitive); }

UnicodeString UnicodeString::StringOfChar(WideChar c, int count) {
    return UnicodeString(QString(count > 0 ? count : 0, QChar(c)));
}

std::ostream& UnicodeString::writeUtf8(std::ostream& os, const UnicodeString& s) { return os << s.toStdString(); }
// Quotes inside the text are written as they are, without escaping.
void UnicodeString::writeQuoted(std::ostream* os, const UnicodeString& s) { *os << '"' << s.toStdString() << '"'; }

std::size_t std::hash<UnicodeString>::operator()(const UnicodeString& s) const noexcept {
    // The hash depends on case, so it does not suit a container whose equality is CompareIC.
    return std::size_t(qHash(s.qt()));
}

// ---------------------------------------------------------------- byte strings

char& RawByteString::operator[](int index) {
    // Byte strings are indexed by byte, so this may be one half of a double-byte character.
    checkIndex(index, Length());
    return b_[index - 1];
}

char RawByteString::operator[](int index) const {
    checkIndex(index, Length());
    return b_[index - 1];
}

// The position counts bytes: an "A" after one double-byte GBK character is found at 3.
int RawByteString::Pos(const RawByteString& sub) const {
    if (sub.IsEmpty()) return 0;
    return int(b_.indexOf(sub.b_)) + 1;
}

int RawByteString::Pos(const char* sub) const {
    if (!sub || !*sub) return 0;
    return int(b_.indexOf(sub)) + 1;
}

// The fill byte matters: without it the bytes added by resize would be uninitialised.
RawByteString& RawByteString::SetLength(int len) {
    b_.resize(len < 0 ? 0 : len, '\0');
    return *this;
}

// The argument is UTF-8 and is converted here. Bytes already in the ANSI code page go through
// FromBytes instead, as in SubString and Trim.
AnsiString::AnsiString(const char* utf8Text) { b_ = vcl::toAnsi(QString::fromUtf8(utf8Text ? utf8Text : "")); }
AnsiString::AnsiString(const std::string& utf8Text) { b_ = vcl::toAnsi(QString::fromStdString(utf8Text)); }
AnsiString::AnsiString(const UnicodeString& s) { b_ = vcl::toAnsi(s.qt()); }

// Index and count are in bytes, so a cut can fall between the two bytes of a character.
AnsiString AnsiString::SubString(int index, int count) const {
    if (!subRange(index, count, Length())) return AnsiString();
    return FromBytes(b_.mid(index - 1, count));
}

// The uchar casts are needed where char is signed: lead bytes from 0x80 up would be negative there
// and be trimmed as blanks. The second loop stops at `i`, so an all-blank string gives an empty
// one.
AnsiString AnsiString::Trim() const {
    qsizetype i = 0, n = b_.size();
    while (i < n && uchar(b_[i]) <= ' ') ++i;
    while (n > i && uchar(b_[n - 1]) <= ' ') --n;
    return FromBytes(b_.mid(i, n - i));
}

namespace {

// The ASCII letters first..last moved by `delta`. Only ASCII bytes: a GBK
// trail byte may look like a letter, but it never follows an ASCII byte, so
// skip the pair after a lead byte.
QByteArray asciiCase(QByteArray r, char first, char last, int delta) {
    for (qsizetype i = 0; i < r.size(); ++i) {
        uchar c = uchar(r[i]);
        // In the GBK pair 81 61 the second byte equals 'a'; changing it to 41 would make another
        // character. A lead byte at the very end just ends the loop.
        if (c >= 0x81) { ++i; continue; }
        if (c >= first && c <= last) r[i] = char(c + delta);
    }
    return r;
}

}  // namespace

AnsiString AnsiString::UpperCase() const { return FromBytes(asciiCase(b_, 'a', 'z', -32)); }
AnsiString AnsiString::LowerCase() const { return FromBytes(asciiCase(b_, 'A', 'Z', 32)); }

// Parsing goes through Unicode, so both string types accept the same number syntax.
int AnsiString::ToInt() const { return StrToInt(toUnicode()); }
int AnsiString::ToIntDef(int def) const { return StrToIntDef(toUnicode(), def); }
double AnsiString::ToDouble() const { return StrToFloat(toUnicode()); }
UnicodeString AnsiString::toUnicode() const { return UnicodeString(vcl::fromAnsi(b_)); }

UTF8String UTF8Encode(const UnicodeString& s) { return UTF8String(s); }
// The bytes are taken as UTF-8 directly, with no ANSI code page involved.
UnicodeString UTF8Decode(const RawByteString& utf8) { return UnicodeString(QString::fromUtf8(utf8.bytes())); }
UnicodeString UTF8ToUnicode(const RawByteString& utf8) { return UTF8Decode(utf8); }
UnicodeString UTF8ToString(const RawByteString& utf8) { return UTF8Decode(utf8); }

// ---------------------------------------------------------------- Format

namespace vcl {

// Text is converted on entry, so the formatter handles a single text type and counts width and
// precision in UTF-16 units.
FormatArg::FormatArg(const AnsiString& v) : kind(Text), s(v.toUnicode()) {}

namespace {

[[noreturn]] void badFormat(const UnicodeString& directive) {
    throw EConvertError("Format '" + directive + "' invalid or incompatible with argument");
}

// `directive` must carry the length modifier that fits the type of `value`, as the callers do by
// adding "lld" or "llu".
std::string cformat(const std::string& directive, auto value) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, directive.c_str(), value);
    // snprintf returns the full length needed even when it cuts the text. For "%600lld" n is 600,
    // so a second call prints into 601 bytes and the final NUL is dropped. A negative n, an error,
    // gives empty text.
    if (n < int(sizeof buf)) return std::string(buf, size_t(n < 0 ? 0 : n));
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), directive.c_str(), value);
    big.resize(size_t(n));
    return big;
}

}  // namespace

UnicodeString formatArgs(const UnicodeString& fmtText, const FormatArg* args, int count) {
    const QString& f = fmtText.qt();
    QString out;
    // The next argument to use. Each value and each "*" moves it on by one, and an explicit index
    // sets it.
    int next = 0;
    const qsizetype n = f.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = f[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        qsizetype start = i;
        if (i + 1 < n && f[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        ++i;
        auto takeArg = [&]() -> const FormatArg& {
            // Asking for more arguments than were passed throws, quoting the directive as far as
            // it has been read.
            if (next >= count) badFormat(UnicodeString(f.mid(start, i - start + 1)));
            return args[next++];
        };
        // An argument index "%1:s".
        {
            // Looks ahead with `j` and moves `i` only if a colon follows, so the digits of "%10d"
            // are left for the width. "%1:s" sets next to 1, and a following plain "%s" then takes
            // args[2].
            qsizetype j = i;
            int idx = 0;
            bool digits = false;
            while (j < n && f[j].isDigit()) { idx = idx * 10 + f[j].digitValue(); ++j; digits = true; }
            if (digits && j < n && f[j] == u':') {
                next = idx;
                i = j + 1;
            }
        }
        // Kept apart from `flags` because the %s branch pads by itself, without snprintf.
        bool left = false;
        std::string flags;
        while (i < n && QStringView(u"-+ 0#").contains(f[i])) {
            if (f[i] == u'-') left = true;
            flags += char(f[i].unicode());
            ++i;
        }
        // -1 means not given, which differs from 0: "%.0f" and "%f" print differently.
        int width = -1, prec = -1;
        // A width or precision "*" taken from the arguments.
        auto starArg = [&] {
            const FormatArg& a = takeArg();
            return int(a.kind == FormatArg::UInt ? (long long)a.u : a.i);
        };
        // Stars take their arguments before the value does: "%*.*f" with 8, 2 and 3.14159 becomes
        // "%8.2f" and prints four spaces and "3.14".
        if (i < n && f[i] == u'*') {
            width = starArg();
            // A negative width means left alignment, as in printf: -8 becomes the flag "-" and the
            // width 8.
            if (width < 0) { left = true; flags += '-'; width = -width; }
            ++i;
        } else {
            while (i < n && f[i].isDigit()) { width = (width < 0 ? 0 : width) * 10 + f[i].digitValue(); ++i; }
        }
        if (i < n && f[i] == u'.') {
            ++i;
            // A point with no digits after it means precision 0.
            prec = 0;
            if (i < n && f[i] == u'*') {
                prec = starArg();
                ++i;
            } else {
                while (i < n && f[i].isDigit()) { prec = prec * 10 + f[i].digitValue(); ++i; }
            }
        }
        while (i < n && QStringView(u"hlLqjzt").contains(f[i])) ++i;   // length modifiers
        // The text ended before a conversion letter, as in "50%" or "%5".
        if (i >= n) badFormat(UnicodeString(f.mid(start)));
        char conv = char(f[i].unicode());
        UnicodeString directiveText(f.mid(start, i - start + 1));
        // The directive is put together again without index, stars and length modifiers, which
        // snprintf must not see here: "%0:-8ld" becomes "%-8", and the branch below adds "lld". A
        // negative precision from a star is dropped, as if none had been given.
        std::string directive = "%" + flags;
        if (width >= 0) directive += std::to_string(width);
        if (prec >= 0) directive += "." + std::to_string(prec);
        const FormatArg& a = takeArg();
        switch (conv) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
            // For the unsigned conversions, a negative value that fits in 32 bits is cut to 32
            // bits: -1 with %x prints ffffffff, not sixteen f's. Values below INT32_MIN keep all
            // 64 bits.
            if (a.kind == FormatArg::Int) {
                if (conv == 'd' || conv == 'i') out += QString::fromStdString(cformat(directive + "lld", a.i));
                else out += QString::fromStdString(cformat(directive + "ll" + conv, (unsigned long long)a.i &
                                                           (a.i < 0 && a.i >= INT32_MIN ? 0xFFFFFFFFull : ~0ull)));
            } else if (a.kind == FormatArg::UInt) {
                // An unsigned argument stays unsigned even with %d: 4294967295 prints as such, not
                // as -1.
                if (conv == 'd' || conv == 'i') out += QString::fromStdString(cformat(directive + "llu", a.u));
                else out += QString::fromStdString(cformat(directive + "ll" + conv, a.u));
            } else {
                badFormat(directiveText);
            }
            break;
        }
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
            double v;
            if (a.kind == FormatArg::Float) v = a.f;
            else if (a.kind == FormatArg::Int) v = double(a.i);
            else if (a.kind == FormatArg::UInt) v = double(a.u);
            else badFormat(directiveText);
            // The "'" grouping flag is not among the accepted flags, so a comma in the result can
            // only be the decimal separator.
            std::string r = cformat(directive + conv, v);
            // The decimal separator is always "." (snprintf follows LC_NUMERIC).
            for (char& ch : r) if (ch == ',') ch = '.';
            out += QString::fromStdString(r);
            break;
        }
        case 'c': case 's': {
            QString s;
            // %c of a number is the character with that code, as printf has it.
            auto character = [](unsigned long long code) {
                // Codes beyond the Unicode range become U+FFFD. So do negative numbers, which turn
                // into huge values in the cast to unsigned.
                char32_t c = code <= 0x10FFFF ? char32_t(code) : char32_t(0xFFFD);
                return QString::fromUcs4(&c, 1);
            };
            // Numbers are accepted here as well: 65 gives "A" with %c and "65" with %s.
            if (a.kind == FormatArg::Text) s = a.s.qt();
            else if (a.kind == FormatArg::Int) s = conv == 'c' ? character((unsigned long long)a.i) : QString::number(a.i);
            else if (a.kind == FormatArg::UInt) s = conv == 'c' ? character(a.u) : QString::number(a.u);
            else if (a.kind == FormatArg::Float) s = FloatToStr(a.f).qt();
            else badFormat(directiveText);
            // %c keeps the first character only, which takes two units when it is a surrogate
            // pair.
            if (conv == 'c') s = s.left(s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate() ? 2 : 1);
            // The precision is an upper limit on the length: "%.3s" of "Hello" gives "Hel". It is
            // applied before the padding, so the width counts the shortened text.
            if (prec >= 0) s = s.left(prec);
            // The width never shortens the text, and the -1 for no width never pads. The fill is a
            // space even when the "0" flag is given.
            if (width > s.size()) {
                QString pad(width - s.size(), u' ');
                s = left ? s + pad : pad + s;
            }
            out += s;
            break;
        }
        case 'p': {
            if (a.kind != FormatArg::Pointer) badFormat(directiveText);
            out += QString::fromStdString(cformat(directive + "p", a.p));
            break;
        }
        default:
            badFormat(directiveText);
        }
    }
    // Arguments that no directive used are ignored without an error.
    return UnicodeString(out);
}

}  // namespace vcl
