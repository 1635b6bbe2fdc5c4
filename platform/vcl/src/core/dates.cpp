// TDateTime: days since 1899-12-30, the fraction the time of day.
#include <QDateTime>
#include <QStringList>

#include <cmath>

#include "vcl/dateutils.h"
#include "vcl/math.h"

namespace {

constexpr double MSecsPerDay = 86400000.0;

// Counts years from March, so that the leap day falls at the end of the year and needs no special
// case. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
// 135080 - 719468 is 0, which gives day 25569.
long long daysFromCivil(int y, int m, int d) {
    // Days since 1899-12-30 for the proleptic Gregorian calendar.
    y -= m <= 2;
    // Rounds down for negative years too, where plain division would round towards zero; yoe thus
    // stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // March counts as month 0 and February as 11. (153 * month + 2) / 5 is the number of days
    // before that month: 31 for April, 61 for May.
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long long unixDays = era * 146097 + (long long)doe - 719468;
    return unixDays + 25569;   // 1970-01-01 is day 25569
}

// The inverse of daysFromCivil, in the same March-based years. Day 25569 gives era 4, doe 135080,
// yoe 369, doy 306 and mp 10, which is January 1 of 1969 + 1.
void civilFromDays(long long days, int& y, int& m, int& d) {
    long long z = days - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The leap days are taken out before dividing by 365; otherwise the last days of an era would
    // spill into a year too many.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so the calendar year is one
    // higher.
    y = int(yy + (m <= 2));
}

// Splits a TDateTime into whole days and milliseconds of the day. A negative
// value counts days back but its fraction still runs forward (-1.25 is
// 1899-12-29 06:00), as on the platform.
void split(double v, long long& days, long long& ms) {
    // Rounding to whole milliseconds comes before the split, so a value a hair below midnight
    // carries into the next day: 1.9999999999 gives day 2 and 0 ms, not day 1 at 23:59:59.999.
    long long t = (long long)std::llround(std::fabs(v) * MSecsPerDay);
    long long dd = t / 86400000LL;
    ms = t % 86400000LL;
    days = v < 0 ? -dd : dd;
}

const char* const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const longMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                  "August", "September", "October", "November", "December"};
// Sunday comes first, matching DayOfWeek(d) - 1 as the index.
const char* const shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const longDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace


bool IsLeapYear(unsigned short y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInAMonth(unsigned short y, unsigned short m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; 0 days means that no day is valid in such a month.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

bool TryEncodeDate(unsigned short year, unsigned short month, unsigned short day, TDateTime& out) {
    // The month is tested before DaysInAMonth is asked. On failure out keeps its old value.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    out = TDateTime(double(daysFromCivil(year, month, day)));
    return true;
}

bool TryEncodeTime(unsigned short h, unsigned short mi, unsigned short s, unsigned short ms, TDateTime& out) {
    if (h > 23 || mi > 59 || s > 59 || ms > 999) return false;
    // The result is at least 0 and below 1: 18:00 gives 0.75. An hour of 24 or a second of 60 was
    // refused above.
    out = TDateTime((h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / MSecsPerDay);
    return true;
}

TDateTime EncodeDate(unsigned short year, unsigned short month, unsigned short day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
    return d;
}

TDateTime EncodeTime(unsigned short h, unsigned short mi, unsigned short s, unsigned short ms) {
    TDateTime d;
    if (!TryEncodeTime(h, mi, s, ms, d)) throw EConvertError("Invalid argument to time encode");
    return d;
}

void DecodeDate(TDateTime d, unsigned short& year, unsigned short& month, unsigned short& day) {
    long long days, ms;
    split(d.Val, days, ms);
    int y, m, dd;
    civilFromDays(days, y, m, dd);
    year = (unsigned short)y;
    month = (unsigned short)m;
    day = (unsigned short)dd;
}

void DecodeTime(TDateTime d, unsigned short& h, unsigned short& mi, unsigned short& s, unsigned short& ms) {
    long long days, t;
    split(d.Val, days, t);
    h = (unsigned short)(t / 3600000);
    // The quotient counts minutes since midnight, and the remainder drops the full hours: 06:30 is
    // minute 390, and 390 % 60 is 30.
    mi = (unsigned short)(t / 60000 % 60);
    s = (unsigned short)(t / 1000 % 60);
    ms = (unsigned short)(t % 1000);
}

// Three numbers make a date and four make a time of day; either constructor raises EConvertError
// when a part is out of range.
TDateTime::TDateTime(unsigned short y, unsigned short m, unsigned short d) : Val(EncodeDate(y, m, d).Val) {}
TDateTime::TDateTime(unsigned short h, unsigned short mi, unsigned short s, unsigned short ms)
    : Val(EncodeTime(h, mi, s, ms).Val) {}
void TDateTime::DecodeDate(unsigned short* y, unsigned short* m, unsigned short* d) const {
    ::DecodeDate(*this, *y, *m, *d);
}
void TDateTime::DecodeTime(unsigned short* h, unsigned short* mi, unsigned short* s, unsigned short* ms) const {
    ::DecodeTime(*this, *h, *mi, *s, *ms);
}
String TDateTime::FormatString(const String& format) const { return FormatDateTime(format, *this); }
String TDateTime::DateString() const { return DateToStr(*this); }
String TDateTime::TimeString() const { return TimeToStr(*this); }
String TDateTime::DateTimeString() const { return DateTimeToStr(*this); }

TDateTime vcl::toDateTime(const QDateTime& local) {
    QDate d = local.date();
    return TDateTime(double(daysFromCivil(d.year(), d.month(), d.day())) +
                     local.time().msecsSinceStartOfDay() / MSecsPerDay);
}

TDateTime Now() { return vcl::toDateTime(QDateTime::currentDateTime()); }

TDateTime Date() { return TDateTime(std::floor(Now().Val)); }
TDateTime Time() {
    const double now = Now().Val;   // one reading: two could fall either side of midnight
    return TDateTime(now - std::floor(now));
}

// Gives 1 for Sunday to 7 for Saturday. Day 25569, 1970-01-01, gives (25569 + 6) % 7 = 4 and so 5,
// a Thursday.
int DayOfWeek(TDateTime d) {
    long long days, ms;
    split(d.Val, days, ms);
    // 1899-12-30 was a Saturday (7).
    long long w = (days + 6) % 7;
    // The remainder of a negative number is negative in C++: day -7 gives -1, moved to 6, again a
    // Saturday.
    if (w < 0) w += 7;
    return int(w) + 1;
}

// Walks the format from left to right and takes a run of one letter, in either case, as one field
// whose length picks the form. Characters that start no field are copied as they stand.
String FormatDateTime(const String& format, TDateTime dt) {
    unsigned short y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    const QString f = format.qt().isEmpty() ? QString("c") : format.qt();
    QString out;
    // Stays set across separators and quoted text, so that the "mm" in "hh:mm" is still read as
    // minutes.
    bool lastWasHour = false;
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    auto count = [&](qsizetype i, QChar c) {
        qsizetype n = 0;
        while (i + n < f.size() && f[i + n].toLower() == c) ++n;
        return int(n);
    };
    // An am/pm pattern anywhere switches the hours to 12.
    bool twelve = f.contains("am/pm", Qt::CaseInsensitive) || f.contains("a/p", Qt::CaseInsensitive) ||
                  f.contains("ampm", Qt::CaseInsensitive);
    for (qsizetype i = 0; i < f.size();) {
        QChar c = f[i];
        QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            qsizetype j = f.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the format as literal text.
            if (j < 0) j = f.size();
            out += f.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (lc == u'y') {
            int n = count(i, u'y');
            // One or two letters give two digits, more give at least four: 2005 becomes "05" or
            // "2005".
            out += n <= 2 ? two(y % 100) : QString::number(y).rightJustified(4, u'0');
            i += n;
            lastWasHour = false;
        } else if (lc == u'm') {
            int n = count(i, u'm');
            // "m" right after an hour (or before seconds) means minutes.
            bool minutes = lastWasHour && n <= 2;
            if (!minutes && n <= 2) {
                qsizetype j = i + n;
                while (j < f.size() && (f[j] == u' ' || f[j] == u':')) ++j;
                // Without an hour before it, "m" means minutes only if at least one blank or colon
                // and then an "s" follow. "m:ss" starts with minutes, while "m/d" starts with the
                // month.
                if (j < f.size() && f[j].toLower() == u's' && j > i + n) minutes = true;
            }
            if (minutes) out += n == 1 ? QString::number(mi) : two(mi);
            else if (n == 1) out += QString::number(mo);
            else if (n == 2) out += two(mo);
            else if (n == 3) out += shortMonths[mo - 1];
            else out += longMonths[mo - 1];
            i += n;
            lastWasHour = false;
        } else if (lc == u'd') {
            int n = count(i, u'd');
            int w = DayOfWeek(dt) - 1;
            if (n == 1) out += QString::number(d);
            else if (n == 2) out += two(d);
            else if (n == 3) out += shortDays[w];
            else if (n == 4) out += longDays[w];
            else if (n == 5) out += DateToStr(dt).qt();
            else out += QString::number(y) + "/" + QString::number(mo) + "/" + QString::number(d);
            i += n;
            lastWasHour = false;
        } else if (lc == u'h') {
            int n = count(i, u'h');
            int hh = h;
            // On the 12-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelve) { hh = h % 12; if (hh == 0) hh = 12; }
            out += n == 1 ? QString::number(hh) : two(hh);
            i += n;
            lastWasHour = true;
        } else if (lc == u'n') {
            int n = count(i, u'n');
            out += n == 1 ? QString::number(mi) : two(mi);
            i += n;
            lastWasHour = false;
        } else if (lc == u's') {
            int n = count(i, u's');
            out += n == 1 ? QString::number(s) : two(s);
            i += n;
            lastWasHour = false;
        } else if (lc == u'z') {
            int n = count(i, u'z');
            // Fewer than three letters give the bare number, three or more pad it: 7 ms is "7" or
            // "007".
            out += n >= 3 ? QString::number(ms).rightJustified(3, u'0') : QString::number(ms);
            i += n;
        } else if (lc == u'a' && f.mid(i, 5).compare("am/pm", Qt::CaseInsensitive) == 0) {
            // The first letter of the marker decides the case of the output; the "ampm" form below
            // ignores it and writes capitals.
            bool upper = f[i].isUpper();
            out += h < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
        } else if (lc == u'a' && f.mid(i, 3).compare("a/p", Qt::CaseInsensitive) == 0) {
            bool upper = f[i].isUpper();
            out += h < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
            i += 3;
        } else if (lc == u'a' && f.mid(i, 4).compare("ampm", Qt::CaseInsensitive) == 0) {
            out += h < 12 ? "AM" : "PM";
            i += 4;
        } else if (lc == u'c' ) {
            out += DateToStr(dt).qt();
            // At exactly midnight the time is left out, so a pure date prints without "0:00:00".
            if (dt.Val - std::floor(dt.Val) != 0) out += u' ' + TimeToStr(dt).qt();
            ++i;
        } else if (lc == u't') {
            out += TimeToStr(dt).qt();
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return String(out);
}

// "c", "ddddd" and "t" in FormatDateTime come back through these functions, so the formats here
// must not use those fields themselves, or the calls would never end. Minutes are written "nn",
// which does not depend on its neighbours as "m" does.
String DateToStr(TDateTime d) { return FormatDateTime("yyyy/m/d", d); }
String TimeToStr(TDateTime d) { return FormatDateTime("h:nn:ss", d); }
String DateTimeToStr(TDateTime d) { return FormatDateTime("c", d); }

namespace {

// Splits the text at blanks into an optional date token and a time token. After a date the time
// may be missing; without a date it is required. out is set only on success.
bool parseDateTime(const String& text, bool wantDate, bool wantTime, TDateTime& out) {
    QString s = text.qt().trimmed();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    QStringList parts = s.split(u' ', Qt::SkipEmptyParts);
    qsizetype pi = 0;
    double v = 0;
    if (wantDate) {
        if (pi >= parts.size()) return false;
        QString date = parts[pi++];
        // Dashes and dots count as slashes, so "2024-3-5" and "2024.3.5" read alike, in the order
        // year, month, day.
        QStringList dp = date.replace(u'-', u'/').replace(u'.', u'/').split(u'/');
        if (dp.size() != 3) return false;
        bool ok1, ok2, ok3;
        y = dp[0].toInt(&ok1);
        mo = dp[1].toInt(&ok2);
        d = dp[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3) return false;
        TDateTime dd;
        if (!TryEncodeDate((unsigned short)y, (unsigned short)mo, (unsigned short)d, dd)) return false;
        v = dd.Val;
    }
    // Entered when a token is left after the date, or when a time alone is wanted; a lone date
    // skips it and v stays whole.
    if (pi < parts.size() || (wantTime && !wantDate)) {
        if (pi >= parts.size()) return false;
        QStringList tp = parts[pi++].split(u':');
        if (tp.size() < 2 || tp.size() > 3) return false;
        // ok3 starts true because seconds may be missing; they then count as 0.
        bool ok1, ok2, ok3 = true;
        h = tp[0].toInt(&ok1);
        mi = tp[1].toInt(&ok2);
        if (tp.size() == 3) sec = tp[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3) return false;
        TDateTime tt;
        if (!TryEncodeTime((unsigned short)h, (unsigned short)mi, (unsigned short)sec, 0, tt)) return false;
        v += tt.Val;
    }
    // Leftover tokens make the text invalid, so "8:00 PM" is refused.
    if (pi != parts.size()) return false;
    out = TDateTime(v);
    return true;
}

}  // namespace

TDateTime StrToDate(const String& s) {
    TDateTime d;
    // The parser accepts a time after the date, so the second test refuses it unless it is
    // midnight: "2024/3/5 0:00" passes, "2024/3/5 6:00" raises.
    if (!parseDateTime(s, true, false, d) || d.Val != std::floor(d.Val))
        throw EConvertError("'" + s + "' is not a valid date");
    return d;
}

TDateTime StrToDateTime(const String& s) {
    TDateTime d;
    if (!parseDateTime(s, true, false, d)) throw EConvertError("'" + s + "' is not a valid date and time");
    return d;
}

TDateTime StrToTime(const String& s) {
    TDateTime d;
    if (!parseDateTime(s, false, true, d)) throw EConvertError("'" + s + "' is not a valid time");
    return d;
}

// ---------------------------------------------------------------- dateutils

unsigned short YearOf(TDateTime d) { unsigned short y, m, dd; DecodeDate(d, y, m, dd); return y; }
unsigned short MonthOf(TDateTime d) { unsigned short y, m, dd; DecodeDate(d, y, m, dd); return m; }
unsigned short DayOf(TDateTime d) { unsigned short y, m, dd; DecodeDate(d, y, m, dd); return dd; }
unsigned short HourOf(TDateTime d) { unsigned short h, m, s, ms; DecodeTime(d, h, m, s, ms); return h; }
unsigned short MinuteOf(TDateTime d) { unsigned short h, m, s, ms; DecodeTime(d, h, m, s, ms); return m; }
unsigned short SecondOf(TDateTime d) { unsigned short h, m, s, ms; DecodeTime(d, h, m, s, ms); return s; }
unsigned short MilliSecondOf(TDateTime d) { unsigned short h, m, s, ms; DecodeTime(d, h, m, s, ms); return ms; }
// Truncates towards zero, as split does, because the fraction runs forward for negative values
// too: -1.25 belongs to day -1 and, in TimeOf, to 0.25.
TDateTime DateOf(TDateTime d) { return TDateTime(std::trunc(d.Val)); }
TDateTime TimeOf(TDateTime d) { return TDateTime(std::fabs(d.Val - std::trunc(d.Val))); }
TDateTime IncDay(TDateTime d, int days) { return TDateTime(d.Val + days); }

TDateTime IncMonth(TDateTime d, int months) {
    unsigned short y, m, dd;
    DecodeDate(d, y, m, dd);
    // Counts months from year 0, with January as 0, so that year borders need no special case.
    // 2024-01 plus 1 is 24289, which divides into year 2024 and remainder 1, February.
    int total = y * 12 + (m - 1) + months;
    int ny = total / 12, nm = total % 12 + 1;
    int maxd = DaysInAMonth((unsigned short)ny, (unsigned short)nm);
    // A day that the target month lacks becomes its last day: 2024-01-31 plus one month is
    // 2024-02-29.
    TDateTime r = EncodeDate((unsigned short)ny, (unsigned short)nm, (unsigned short)(dd > maxd ? maxd : dd));
    return TDateTime(r.Val + (d.Val - std::trunc(d.Val)));
}

// Goes through months and so shares the clamping: 2024-02-29 plus one year is 2025-02-28.
TDateTime IncYear(TDateTime d, int years) { return IncMonth(d, years * 12); }
// The fraction may be inexact in binary; split rounds to the millisecond when the value is
// decoded, which absorbs the error.
TDateTime IncHour(TDateTime d, long long n) { return TDateTime(d.Val + n / 24.0); }
TDateTime IncMinute(TDateTime d, long long n) { return TDateTime(d.Val + n / 1440.0); }
TDateTime IncSecond(TDateTime d, long long n) { return TDateTime(d.Val + n / 86400.0); }
TDateTime IncMilliSecond(TDateTime d, long long n) { return TDateTime(d.Val + n / MSecsPerDay); }

namespace {
// The distance has no sign, so the order of the arguments does not matter. Rounding first keeps an
// exact hour, stored slightly short, from being counted as 0 hours by the integer divisions below.
long long msBetween(TDateTime a, TDateTime b) { return std::llround(std::fabs(a.Val - b.Val) * MSecsPerDay); }
}  // namespace

// Counts full 24-hour spans, not calendar days: 23:00 to 01:00 on the next day gives 0.
int DaysBetween(TDateTime a, TDateTime b) { return int(msBetween(a, b) / 86400000LL); }
long long HoursBetween(TDateTime a, TDateTime b) { return msBetween(a, b) / 3600000LL; }
long long MinutesBetween(TDateTime a, TDateTime b) { return msBetween(a, b) / 60000LL; }
long long SecondsBetween(TDateTime a, TDateTime b) { return msBetween(a, b) / 1000LL; }
long long MilliSecondsBetween(TDateTime a, TDateTime b) { return msBetween(a, b); }
// Renumbers the week to start on Monday: Monday is 1 and Sunday 7.
int DayOfTheWeek(TDateTime d) { int w = DayOfWeek(d); return w == 1 ? 7 : w - 1; }
int DaysInMonth(TDateTime d) { return DaysInAMonth(YearOf(d), MonthOf(d)); }

TDateTime EncodeDateTime(unsigned short y, unsigned short mo, unsigned short d, unsigned short h,
                         unsigned short mi, unsigned short s, unsigned short ms) {
    return TDateTime(EncodeDate(y, mo, d).Val + EncodeTime(h, mi, s, ms).Val);
}

// 25569 is the day number of 1970-01-01, so 86400 seconds give 25570. No time zone is applied in
// either direction.
TDateTime UnixToDateTime(long long seconds) { return TDateTime(25569.0 + seconds / 86400.0); }
// Rounds to the nearest second, so a fraction of half a second or more counts up after 1970.
long long DateTimeToUnix(TDateTime d) { return std::llround((d.Val - 25569.0) * 86400.0); }
bool SameDate(TDateTime a, TDateTime b) { return std::trunc(a.Val) == std::trunc(b.Val); }
