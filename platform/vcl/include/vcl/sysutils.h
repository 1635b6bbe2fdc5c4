// The run-time library's free functions: exceptions, conversions, Format,
// files and paths, dates, the program's folder, Random.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "vcl/types.h"
#include "vcl/ustring.h"

// ---------------------------------------------------------------- exceptions

// The base of every error the layer raises. what() gives the message as UTF-8.
class Exception : public std::exception {
public:
    explicit Exception(const String& msg = String());
    String Message;
    const char* what() const noexcept override;
    virtual String ClassName() const { return "Exception"; }

private:
    mutable std::string what_;
};

#define VCL_EXCEPTION(Name, Base)                                          \
    class Name : public Base {                                             \
    public:                                                                \
        using Base::Base;                                                  \
        String ClassName() const override { return #Name; }                \
    };

VCL_EXCEPTION(EAbort, Exception)
VCL_EXCEPTION(EConvertError, Exception)
VCL_EXCEPTION(EListError, Exception)
VCL_EXCEPTION(EStringListError, Exception)
VCL_EXCEPTION(EStreamError, Exception)
VCL_EXCEPTION(EFileStreamError, EStreamError)
VCL_EXCEPTION(EFOpenError, EFileStreamError)
VCL_EXCEPTION(EFCreateError, EFileStreamError)
VCL_EXCEPTION(EReadError, EStreamError)
VCL_EXCEPTION(EWriteError, EStreamError)
VCL_EXCEPTION(EInOutError, Exception)
VCL_EXCEPTION(EIniFileException, Exception)
VCL_EXCEPTION(EOSError, Exception)
VCL_EXCEPTION(EExternal, Exception)
VCL_EXCEPTION(EIntError, EExternal)
VCL_EXCEPTION(EDivByZero, EIntError)
VCL_EXCEPTION(ERangeError, EIntError)
VCL_EXCEPTION(EIntOverflow, EIntError)
VCL_EXCEPTION(EMathError, EExternal)
VCL_EXCEPTION(EZeroDivide, EMathError)
VCL_EXCEPTION(EInvalidOp, EMathError)
VCL_EXCEPTION(EOverflow, EMathError)
VCL_EXCEPTION(EAccessViolation, EExternal)
VCL_EXCEPTION(EInvalidCast, Exception)
VCL_EXCEPTION(EInvalidOperation, Exception)
VCL_EXCEPTION(EInvalidPointer, Exception)
VCL_EXCEPTION(EInvalidArgument, Exception)
VCL_EXCEPTION(EArgumentException, Exception)
VCL_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
VCL_EXCEPTION(ENotSupportedException, Exception)
VCL_EXCEPTION(ENotImplemented, Exception)
VCL_EXCEPTION(EOutOfMemory, Exception)
VCL_EXCEPTION(EComponentError, Exception)
VCL_EXCEPTION(EThread, Exception)
VCL_EXCEPTION(EEncodingError, Exception)
VCL_EXCEPTION(EVariantError, Exception)
VCL_EXCEPTION(EOleException, Exception)

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();

// ---------------------------------------------------------------- formatting

// printf-style, see vcl::formatArgs: Format("%d-%02d-%02d", y, m, d).
template <class... A>
String Format(const String& fmt, A&&... args) {
    return vcl::format(fmt, std::forward<A>(args)...);
}

// ---------------------------------------------------------------- conversions

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "x" (also
// after a sign); blanks before the number are allowed, nothing after it. The
// value must fit the type (hexadecimal may use all 32 bits: "$FFFFFFFF" is -1).
// Anything else raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(const String& s);
long long StrToInt64(const String& s);
int StrToIntDef(const String& s, int def);
long long StrToInt64Def(const String& s, long long def);
bool TryStrToInt(const String& s, int& value);
bool TryStrToInt64(const String& s, long long& value);

// "." is the decimal separator whatever the locale; an exponent is allowed;
// blanks around the number too. EConvertError "'<text>' is not a valid
// floating point value" otherwise.
double StrToFloat(const String& s);
double StrToFloatDef(const String& s, double def);
bool TryStrToFloat(const String& s, double& value);

String IntToStr(int v);
String IntToStr(long long v);
String IntToStr(long v);
String IntToStr(unsigned v);
String IntToStr(unsigned long v);
String IntToStr(unsigned long long v);
String UIntToStr(unsigned long long v);
// Upper-case hexadecimal with at least `digits` digits (the two's complement
// of a negative value, in 8 or 16 digits).
String IntToHex(long long v, int digits);
String IntToHex(int v, int digits);

// General format with 15 significant digits, the shortest form: fixed point
// when 1e-5 <= |v| < 1e15, else "1E-6", "1.5E20". "INF", "-INF", "NAN".
String FloatToStr(double v);
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
String FloatToStrF(double v, TFloatFormat format, int precision, int digits);
// Format patterns: "0" digit, "#" optional digit, "." decimal point, ","
// thousands, "E+"/"E-"/"e+"/"e-" exponent, '...' and "..." literal text, and up
// to three sections "positive;negative;zero". Halves round away from zero on
// the value's 15-digit decimal form.
String FormatFloat(const String& format, double v);

bool StrToBool(const String& s);   // "0"/"false" false, "-1"/"1"/"true" true, else EConvertError
bool StrToBoolDef(const String& s, bool def);
String BoolToStr(bool b, bool useBoolStrs = false);   // "-1"/"0" or "True"/"False"

// ---------------------------------------------------------------- text functions

String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);
String UpperCase(const String& s);        // ASCII letters only
String LowerCase(const String& s);
String AnsiUpperCase(const String& s);    // every letter
String AnsiLowerCase(const String& s);
int CompareStr(const String& a, const String& b);      // ordinal
int CompareText(const String& a, const String& b);     // ordinal, ASCII case ignored
int AnsiCompareStr(const String& a, const String& b);
int AnsiCompareText(const String& a, const String& b); // every letter's case ignored
bool SameText(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
bool AnsiSameStr(const String& a, const String& b);
int Pos(const String& sub, const String& s);
int AnsiPos(const String& sub, const String& s);
String QuotedStr(const String& s);                          // 'it''s'
String AnsiQuotedStr(const String& s, WideChar quote);
String AnsiDequotedStr(const String& s, WideChar quote);
// The quoted text starting at s[pos] (pos 1-based, advanced past it).
String AnsiExtractQuotedStr(const String& s, int& pos, WideChar quote);
int LastDelimiter(const String& delimiters, const String& s);
bool IsDelimiter(const String& delimiters, const String& s, int index);
String StringOfChar(WideChar c, int count);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
typedef SetOf<TReplaceFlag> TReplaceFlags;
// Replaces the first occurrence, or every one with rfReplaceAll; left to right,
// replaced text is not scanned again.
String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags);

// ---------------------------------------------------------------- dates

// Days since 1899-12-30; the fraction is the time of day.
struct TDateTime {
    double Val = 0;
    constexpr TDateTime() = default;
    constexpr TDateTime(double v) : Val(v) {}
    TDateTime(unsigned short year, unsigned short month, unsigned short day);   // EncodeDate
    TDateTime(unsigned short hour, unsigned short min, unsigned short sec, unsigned short msec);
    constexpr operator double() const { return Val; }
    TDateTime& operator+=(double d) { Val += d; return *this; }
    TDateTime& operator-=(double d) { Val -= d; return *this; }
    void DecodeDate(unsigned short* year, unsigned short* month, unsigned short* day) const;
    void DecodeTime(unsigned short* hour, unsigned short* min, unsigned short* sec, unsigned short* msec) const;
    String FormatString(const String& format) const;
    String DateString() const;
    String TimeString() const;
    String DateTimeString() const;
};

TDateTime Now();    // local time
TDateTime Date();
TDateTime Time();
// EConvertError for a date or time that does not exist.
TDateTime EncodeDate(unsigned short year, unsigned short month, unsigned short day);
TDateTime EncodeTime(unsigned short hour, unsigned short min, unsigned short sec, unsigned short msec);
bool TryEncodeDate(unsigned short year, unsigned short month, unsigned short day, TDateTime& out);
bool TryEncodeTime(unsigned short hour, unsigned short min, unsigned short sec, unsigned short msec, TDateTime& out);
void DecodeDate(TDateTime d, unsigned short& year, unsigned short& month, unsigned short& day);
void DecodeTime(TDateTime d, unsigned short& hour, unsigned short& min, unsigned short& sec, unsigned short& msec);
int DayOfWeek(TDateTime d);    // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(unsigned short year);
int DaysInAMonth(unsigned short year, unsigned short month);
// Patterns: yyyy yy, m mm (minutes right after h/hh), mmm mmmm, d dd ddd dddd,
// h hh, n nn, s ss, z zzz, am/pm, ampm, c, / and : separators, '..' and ".."
// literal text; other characters as they are.
String FormatDateTime(const String& format, TDateTime d);
String DateToStr(TDateTime d);       // yyyy/m/d
String TimeToStr(TDateTime d);       // h:nn:ss
String DateTimeToStr(TDateTime d);
// "yyyy/m/d", "yyyy-m-d" with an optional " h:nn[:ss]"; EConvertError otherwise.
TDateTime StrToDate(const String& s);
TDateTime StrToDateTime(const String& s);
TDateTime StrToTime(const String& s);

class QDateTime;
namespace vcl {
// The date and time of day of a local QDateTime (Now, a file's time).
TDateTime toDateTime(const QDateTime& local);
}  // namespace vcl

// Milliseconds since an arbitrary start (wraps after 49.7 days).
std::uint32_t GetTickCount();
std::uint64_t GetTickCount64();
void Sleep(unsigned milliseconds);

// ---------------------------------------------------------------- files and paths
//
// Paths given may use "\" or "/"; paths produced use "/".

const WideChar PathDelim = u'/';
String ExtractFilePath(const String& fileName);    // with the trailing "/"
String ExtractFileDir(const String& fileName);     // without it
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);     // with the dot; "" when none
String ChangeFileExt(const String& fileName, const String& ext);
String ExtractFileDrive(const String& fileName);   // "" (no drives here)
// The path of destName relative to the folder of baseName (a file path, or a
// folder with its trailing delimiter); segments compared without case.
String ExtractRelativePath(const String& baseName, const String& destName);
String IncludeTrailingPathDelimiter(const String& s);
String IncludeTrailingBackslash(const String& s);
String ExcludeTrailingPathDelimiter(const String& s);
String ExcludeTrailingBackslash(const String& s);
String ExpandFileName(const String& fileName);     // absolute, "." and ".." resolved
// The path with every "\" turned to "/".
String UnixPath(const String& fileName);

bool FileExists(const String& fileName);        // a file, not a folder
bool DirectoryExists(const String& dir);
bool CreateDir(const String& dir);              // one level
bool ForceDirectories(const String& dir);
bool RemoveDir(const String& dir);              // an empty folder
bool DeleteFile(const String& fileName);
// Fails when newName exists, as on the platform (nothing is overwritten).
bool RenameFile(const String& oldName, const String& newName);
// Copies; with failIfExists an existing destination is kept and false returned.
bool CopyFile(const String& source, const String& dest, bool failIfExists);
long long FileSizeOf(const String& fileName);   // -1 when missing
TDateTime FileDateOf(const String& fileName);   // modification time; 0 when missing
bool FileAge(const String& fileName, TDateTime& modified);   // false when missing
String GetCurrentDir();
bool SetCurrentDir(const String& dir);
String GetEnvironmentVariable(const String& name);

// File search: FindFirst(ExtractFilePath + "*.ttf", faAnyFile, sr) ... FindNext
// ... FindClose. The mask's "*" and "?" are matched without case.
enum { faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faDirectory = 0x10, faArchive = 0x20, faAnyFile = 0xFF };
struct TSearchRec {
    String Name;
    long long Size = 0;
    int Attr = 0;
    TDateTime Time;
    std::vector<String> pending_;   // entries still to hand out
    String dir_;
};
int FindFirst(const String& pathMask, int attr, TSearchRec& rec);   // 0 when found
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// The program: GetExeName() is the full path of the running program
// (ParamStr(0)); ProgramDir() its folder with the trailing "/". Both follow
// the environment variable TAVIK_HOME when it is set, or SetProgramDir()
// (tests point them at a temporary folder).
String GetExeName();
String ProgramDir();
void SetProgramDir(const String& dir);   // "" returns to the real folder
String ParamStr(int index);
int ParamCount();
// Remembers the command line for ParamStr/ParamCount (main calls it), and the
// folder that is current then.
void SetCommandLine(int argc, char** argv);
// Argument `index` taken as a file: a relative path is made full against the
// folder that was current when SetCommandLine ran, whatever folder the
// program works in since; "" when there is no such argument.
String ParamFile(int index);

// ---------------------------------------------------------------- random numbers

// The platform's own generator (not the C library's rand/srand): one per
// process, a 32-bit linear congruence over RandSeed. Random(n) is 0..n-1.
extern unsigned int RandSeed;
int Random(int range);
double Random();
int RandomRange(int from, int to);   // from..to-1
void Randomize();

// ---------------------------------------------------------------- encodings

// A text encoding, as TStrings and TStringStream use.
class TEncoding {
public:
    virtual ~TEncoding() = default;
    virtual QByteArray GetBytes(const String& s) const = 0;
    virtual String GetString(const QByteArray& b) const = 0;
    virtual QByteArray GetPreamble() const { return {}; }
    virtual String EncodingName() const = 0;

    // Shared instances, never freed: the system code page (GBK), UTF-8,
    // UTF-16LE ("Unicode"), UTF-16BE, ASCII, GB18030.
    static TEncoding* Default();
    static TEncoding* ANSI() { return Default(); }
    static TEncoding* UTF8();
    static TEncoding* Unicode();
    static TEncoding* BigEndianUnicode();
    static TEncoding* ASCII();
    static TEncoding* GB18030();
    // The encoding whose preamble (byte-order mark) starts `bytes`, and the
    // length of that preamble; nullptr and 0 when there is none.
    static TEncoding* DetectBOM(const QByteArray& bytes, int& preambleLength);
};
