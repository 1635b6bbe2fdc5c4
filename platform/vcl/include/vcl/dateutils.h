// Date arithmetic beside the basics of sysutils.h.
#pragma once

#include "vcl/sysutils.h"

unsigned short YearOf(TDateTime d);
unsigned short MonthOf(TDateTime d);
unsigned short DayOf(TDateTime d);
unsigned short HourOf(TDateTime d);
unsigned short MinuteOf(TDateTime d);
unsigned short SecondOf(TDateTime d);
unsigned short MilliSecondOf(TDateTime d);
TDateTime DateOf(TDateTime d);
TDateTime TimeOf(TDateTime d);
TDateTime IncDay(TDateTime d, int days = 1);
TDateTime IncMonth(TDateTime d, int months = 1);   // the day capped to the month's length
TDateTime IncYear(TDateTime d, int years = 1);
TDateTime IncHour(TDateTime d, long long hours = 1);
TDateTime IncMinute(TDateTime d, long long minutes = 1);
TDateTime IncSecond(TDateTime d, long long seconds = 1);
TDateTime IncMilliSecond(TDateTime d, long long ms = 1);
// Whole units between two moments (the absolute value, truncated).
int DaysBetween(TDateTime a, TDateTime b);
long long HoursBetween(TDateTime a, TDateTime b);
long long MinutesBetween(TDateTime a, TDateTime b);
long long SecondsBetween(TDateTime a, TDateTime b);
long long MilliSecondsBetween(TDateTime a, TDateTime b);
int DayOfTheWeek(TDateTime d);   // 1 = Monday .. 7 = Sunday
int DaysInMonth(TDateTime d);
TDateTime EncodeDateTime(unsigned short y, unsigned short mo, unsigned short d, unsigned short h,
                         unsigned short mi, unsigned short s, unsigned short ms);
// Seconds since 1970-01-01 UTC to and from TDateTime (taken as UTC).
TDateTime UnixToDateTime(long long seconds);
long long DateTimeToUnix(TDateTime d);
bool SameDate(TDateTime a, TDateTime b);
