// Date and time arithmetic on TDateTime.
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <ctime>
#include <sys/time.h>

#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {
// Days between 0001-01-01 and 1899-12-31: day 0 of TDateTime is day number
// 693594 when 0001-01-01 is day 1.
constexpr int kDateDelta = 693594;
// The span a date splits over, both ends outside: 0001-01-01 is day -693593,
// 9999-12-31 day 2958465.
constexpr double kMinSplitDate = -693594.0;
constexpr double kMaxSplitDate = 2958466.0;

int DaysBeforeYear(int y) {
  --y;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

int DaysBeforeMonth(int y, int m) {
  static const int cum[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return cum[m - 1] + ((m > 2 && IsLeapYear(y)) ? 1 : 0);
}
}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return d[m - 1] + ((m == 2 && IsLeapYear(y)) ? 1 : 0);
}

bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  int days = DaysBeforeYear(y) + DaysBeforeMonth(y, m) + d;
  out = static_cast<double>(days - kDateDelta);
  return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out) {
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
  out = (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int y, int m, int d) {
  TDateTime r;
  if (!TryEncodeDate(y, m, d, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
  TDateTime r;
  if (!TryEncodeTime(h, n, s, ms, r)) throw EConvertError("Invalid argument to time encode");
  return r;
}

// Splits into whole days and milliseconds of the day, rounding to the
// nearest millisecond as the class library does.
// A value outside the years 1..9999 (or not a number) splits into day 0 of
// no year, so that converting it never overflows.
static void Split(TDateTime dt, long long& days, long long& msec) {
  if (!(dt > kMinSplitDate && dt < kMaxSplitDate)) {
    days = -kDateDelta;
    msec = 0;
    return;
  }
  double whole = std::trunc(dt);
  double frac = std::fabs(dt - whole);
  msec = static_cast<long long>(std::llround(frac * MSecsPerDay));
  days = static_cast<long long>(whole);
  if (msec >= 86400000) {
    msec -= 86400000;
    days += dt < 0 ? -1 : 1;
  }
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  long long days, ms;
  Split(dt, days, ms);
  long long t = days + kDateDelta - 1;  // days since 0001-01-01
  if (t < 0) {
    year = month = day = 0;
    return;
  }
  // 400-year cycles.
  long long y400 = t / 146097;
  t %= 146097;
  long long y100 = t / 36524;
  if (y100 == 4) y100 = 3;
  t -= y100 * 36524;
  long long y4 = t / 1461;
  t %= 1461;
  long long y1 = t / 365;
  if (y1 == 4) y1 = 3;
  t -= y1 * 365;
  year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  month = 1;
  while (t >= DaysInMonth(year, month)) {
    t -= DaysInMonth(year, month);
    ++month;
  }
  day = static_cast<int>(t) + 1;
}

void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms) {
  long long days, m;
  Split(dt, days, m);
  h = static_cast<int>(m / 3600000);
  m %= 3600000;
  n = static_cast<int>(m / 60000);
  m %= 60000;
  s = static_cast<int>(m / 1000);
  ms = static_cast<int>(m % 1000);
}

int DayOfWeek(TDateTime dt) {
  long long days, ms;
  Split(dt, days, ms);
  long long t = days + kDateDelta - 1;  // 0001-01-01 was a Monday
  return static_cast<int>(((t % 7) + 7 + 1) % 7) + 1;
}

TDateTime Now() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  std::time_t t = tv.tv_sec;
  std::tm lt;
  localtime_r(&t, &lt);
  return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
         EncodeTime(lt.tm_hour, lt.tm_min, lt.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() { return TimeOf(Now()); }
TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }
TDateTime TimeOf(TDateTime dt) { return std::fabs(dt - std::trunc(dt)); }

AnsiString DateToStr(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return Format("%04d-%02d-%02d", y, m, d);
}

AnsiString TimeToStr(TDateTime dt) {
  int h, n, s, ms;
  DecodeTime(dt, h, n, s, ms);
  return Format("%02d:%02d:%02d", h, n, s);
}

AnsiString DateTimeToStr(TDateTime dt) {
  if (TimeOf(dt) == 0) return DateToStr(dt);
  return DateToStr(dt) + " " + TimeToStr(dt);
}

namespace {
bool ParseDate(std::string_view s, TDateTime& out) {
  int y, m, d;
  char a, b;
  AnsiString t = Trim(s);
  int used = 0;
  if (std::sscanf(t.c_str(), "%d%c%d%c%d%n", &y, &a, &m, &b, &d, &used) != 5) return false;
  if (a != b || (a != '-' && a != '/' && a != '.')) return false;
  if (static_cast<size_t>(used) != t.size()) return false;
  return TryEncodeDate(y, m, d, out);
}

bool ParseTime(std::string_view s, TDateTime& out) {
  AnsiString t = Trim(s);
  int h = 0, n = 0, sec = 0, ms = 0, used = 0;
  int k = std::sscanf(t.c_str(), "%d:%d%n:%d%n", &h, &n, &used, &sec, &used);
  if (k < 2) return false;
  size_t rest = static_cast<size_t>(used);
  if (rest < t.size() && t[rest] == '.') {
    int u2 = 0;
    if (std::sscanf(t.c_str() + rest + 1, "%d%n", &ms, &u2) != 1) return false;
    rest += 1 + static_cast<size_t>(u2);
  }
  if (rest != t.size()) return false;
  return TryEncodeTime(h, n, sec, ms, out);
}
}  // namespace

bool TryStrToDateTime(std::string_view s, TDateTime& out) {
  AnsiString t = Trim(s);
  size_t sp = t.find_first_of(" T");
  if (sp == AnsiString::npos) {
    if (ParseDate(t, out)) return true;
    return ParseTime(t, out);
  }
  TDateTime d, tm;
  if (!ParseDate(t.substr(0, sp), d) || !ParseTime(t.substr(sp + 1), tm)) return false;
  out = d < 0 ? d - tm : d + tm;
  return true;
}

bool TryStrToDate(std::string_view s, TDateTime& out) { return ParseDate(s, out); }

TDateTime StrToDate(std::string_view s) {
  TDateTime r;
  if (!ParseDate(s, r)) throw EConvertError("'" + AnsiString(s) + "' is not a valid date");
  return r;
}

TDateTime StrToTime(std::string_view s) {
  TDateTime r;
  if (!ParseTime(s, r)) throw EConvertError("'" + AnsiString(s) + "' is not a valid time");
  return r;
}

TDateTime StrToDateTime(std::string_view s) {
  TDateTime r;
  if (!TryStrToDateTime(s, r)) throw EConvertError("'" + AnsiString(s) + "' is not a valid date and time");
  return r;
}

AnsiString DateTimeToFullStr(TDateTime dt) {
  int y, m, d, h, n, sec, ms;
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, n, sec, ms);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, sec);
  return buf;
}

}  // namespace vr
