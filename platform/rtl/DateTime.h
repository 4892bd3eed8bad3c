// TDateTime: days since 30 December 1899 as a double; the fraction is the
// time of day. Dates before the origin are negative with a positive fraction
// counted forward from that day's midnight, as the class library stores them.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
// Raise EConvertError for values out of range (years 1..9999).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
// 1 Sunday .. 7 Saturday.
int DayOfWeek(TDateTime dt);
TDateTime Now();
TDateTime Date();
TDateTime Time();
// The whole-day part and the time part, with the sign rule above.
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);

// ISO forms: "yyyy-mm-dd", "hh:nn:ss" and "yyyy-mm-dd hh:nn:ss" (the date
// alone when the time is 0). Parsing accepts these and "yyyy/mm/dd" or
// "yyyy.mm.dd"; invalid text raises EConvertError.
AnsiString DateToStr(TDateTime dt);
AnsiString TimeToStr(TDateTime dt);
AnsiString DateTimeToStr(TDateTime dt);
// Always the full "yyyy-mm-dd hh:nn:ss", also at midnight.
AnsiString DateTimeToFullStr(TDateTime dt);
TDateTime StrToDate(std::string_view s);
TDateTime StrToTime(std::string_view s);
TDateTime StrToDateTime(std::string_view s);
bool TryStrToDateTime(std::string_view s, TDateTime& out);
// A date alone, in the forms StrToDate takes.
bool TryStrToDate(std::string_view s, TDateTime& out);

}  // namespace vr
