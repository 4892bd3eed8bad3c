// The routines behind the added function library: words and padding of
// strings, number and date validation, moving dates and times, and the texts
// that SQL clauses are built from. Pure functions over CP936 text; the
// library evaluates the arguments and calls these.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

namespace vr {

// Strings. "delimiters" is a text whose every byte counts as a delimiter;
// a word is a maximal run of non-delimiter bytes.
int WordCount(const AnsiString& s, const AnsiString& delimiters);
int WordPosition(int n, const AnsiString& s, const AnsiString& delimiters);  // 1-based; 0 when none
AnsiString ExtractWord(int n, const AnsiString& s, const AnsiString& delimiters);
bool IsWordPresent(const AnsiString& word, const AnsiString& s, const AnsiString& delimiters);
int NPos(const AnsiString& sub, const AnsiString& s, int n);  // occurrences may overlap
int EndPos(const AnsiString& s, const AnsiString& sub);
int CompareStrPos(const AnsiString& a, const AnsiString& b);  // first differing position, 0 when equal
AnsiString ReplaceStr(const AnsiString& s, const AnsiString& from, const AnsiString& to);
AnsiString Replicate(const AnsiString& s, int count);
AnsiString PadLeft(const AnsiString& s, int len, const AnsiString& sym);
AnsiString PadRight(const AnsiString& s, int len, const AnsiString& sym);
AnsiString PadCenter(const AnsiString& s, int len, const AnsiString& sym);
AnsiString LeftCopy(const AnsiString& s, int count);
AnsiString RightCopy(const AnsiString& s, int count);
AnsiString DeleteStr(const AnsiString& s, int from, int count);
AnsiString InsertStr(const AnsiString& sub, const AnsiString& s, int at);

// Numbers and dates from text. A date is a date alone: a time or a date
// with a time is not one.
bool ValidInt(const AnsiString& s);
bool ValidFloat(const AnsiString& s);
bool ValidDate(const AnsiString& s);
double StrToFloatDef(const AnsiString& s, double def);
TDateTime StrToDateDef(const AnsiString& s, TDateTime def);

// Dates.
int DaysPerMonth(int year, int month);  // 0 for a month outside 1..12
TDateTime IncDate(TDateTime d, int days, int months, int years);
TDateTime IncTimeBy(TDateTime t, int h, int m, int s, int ms);
// "days;months;years" and "h;min;sec;msec" forms; a word that is no integer
// raises EConvertError.
TDateTime IncDateText(TDateTime d, const AnsiString& spec);
TDateTime IncTimeText(TDateTime t, const AnsiString& spec);
TDateTime FirstDayOfNextMonth(TDateTime d);
TDateTime FirstDayOfPrevMonth(TDateTime d);
TDateTime LastDayOfPrevMonth(TDateTime d);
// "days;months;years" between two dates (in either order).
AnsiString DateDiffText(TDateTime d1, TDateTime d2);

// SQL texts: a quoted date in `format` (ISO when empty), a number with '.',
// a quoted string with apostrophes doubled, or "null".
AnsiString CreateDate(const AnsiString& s, const AnsiString& format);
AnsiString CreateNum(const AnsiString& s);
AnsiString CreateStr(const AnsiString& s);

// Formats a date-time with a format text of the class library's kind:
// yyyy, yy, m, mm, mmm and mmmm (month names), d, dd, ddd and dddd (day
// names), ddddd (short date), dddddd (long date), c (short date and long
// time), t and tt (short and long time), h, hh, n, nn, s, ss, z, zzz,
// am/pm, a/p and ampm (twelve-hour clock for the hour before them), quoted
// literals, and '/' and ':' written as '-' and ':'. Names are the system's
// own, in Chinese.
AnsiString FormatDateTimeText(const AnsiString& format, TDateTime dt);
// The long date form: "yyyy年m月d日".
AnsiString FormatLongDate(TDateTime date);

}  // namespace vr
