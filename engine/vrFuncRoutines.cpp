// Routines of the added function library.
#include "engine/vrFuncRoutines.h"

#include <cmath>
#include <cstring>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// Gives report expressions their helpers for words, padding, checked conversion, calendar
// arithmetic and date text. Positions handed out are 1-based, with 0 for "not found", while the
// scans inside are 0-based. The word functions share FindWord, so they agree on what a word is.
// The calendar functions decode a date, adjust its parts and encode it again. FormatDateTimeText
// walks its format once from left to right and calls itself for the compound codes. Text is CP936
// bytes, so lengths count bytes, and the UTF-8 literals are converted before they are appended.
bool IsDelim(char c, const AnsiString& delims) { return delims.find(c) != AnsiString::npos; }

// 0-based start and length of word n (1-based); false when there is none.
bool FindWord(int n, const AnsiString& s, const AnsiString& delims, size_t& start, size_t& len) {
  int count = 0;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsDelim(s[i], delims)) ++i;
    // Delimiters at the end of the text make no further word, just as a run of them between words
    // counts as one gap.
    if (i >= s.size()) break;
    size_t b = i;
    while (i < s.size() && !IsDelim(s[i], delims)) ++i;
    // Counting starts at 1, so an n below 1 finds nothing, and start and len are then left unset.
    if (++count == n) {
      start = b;
      len = i - b;
      return true;
    }
  }
  return false;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

AnsiString TrimBlanks(const AnsiString& s) { return Trim(s); }

}  // namespace

// Asks for word 1, 2 and so on until there is none, so "a,,b" with "," gives 2. Each request scans
// from the start again, which makes long texts costly.
int WordCount(const AnsiString& s, const AnsiString& delimiters) {
  int count = 0;
  size_t start, len;
  while (FindWord(count + 1, s, delimiters, start, len)) ++count;
  return count;
}

int WordPosition(int n, const AnsiString& s, const AnsiString& delimiters) {
  size_t start, len;
  return FindWord(n, s, delimiters, start, len) ? static_cast<int>(start) + 1 : 0;
}

AnsiString ExtractWord(int n, const AnsiString& s, const AnsiString& delimiters) {
  size_t start, len;
  return FindWord(n, s, delimiters, start, len) ? s.substr(start, len) : AnsiString();
}

// The match is on exact bytes, including case. An empty word is not found, because FindWord yields
// words of at least one byte.
bool IsWordPresent(const AnsiString& word, const AnsiString& s, const AnsiString& delimiters) {
  size_t start, len;
  for (int n = 1; FindWord(n, s, delimiters, start, len); ++n)
    if (s.compare(start, len, word) == 0) return true;
  return false;
}

int NPos(const AnsiString& sub, const AnsiString& s, int n) {
  if (n < 1 || sub.empty()) return 0;
  size_t from = 0;
  for (int k = 1;; ++k) {
    size_t p = s.find(sub, from);
    if (p == AnsiString::npos) return 0;
    if (k == n) return static_cast<int>(p) + 1;
    // Moving on by one byte rather than by the length of sub lets matches overlap: the second "aa"
    // in "aaa" is at 2.
    from = p + 1;
  }
}

// Returns where the last occurrence starts, not where it ends: "ab" in "abcab" gives 4. The text
// comes first here, whereas NPos takes the sought part first.
int EndPos(const AnsiString& s, const AnsiString& sub) {
  if (sub.empty() || sub.size() > s.size()) return 0;
  size_t p = s.rfind(sub);
  return p == AnsiString::npos ? 0 : static_cast<int>(p) + 1;
}

// Gives the 1-based position of the first difference, or 0 for equal texts. The end of the shorter
// text counts as a difference, so "ab" and "abc" give 3.
int CompareStrPos(const AnsiString& a, const AnsiString& b) {
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) return static_cast<int>(i) + 1;
  return 0;
}

AnsiString ReplaceStr(const AnsiString& s, const AnsiString& from, const AnsiString& to) {
  return from.empty() ? s : StringReplaceAll(s, from, to);
}

// A zero or negative count gives the empty text. PadLeft and PadRight rely on this when the text
// is already as long as asked.
AnsiString Replicate(const AnsiString& s, int count) {
  AnsiString r;
  for (int i = 0; i < count; ++i) r += s;
  return r;
}

// Blanks around the text are trimmed before its length is taken. A longer text is not cut, and the
// missing length is a number of copies of sym, so a sym of two bytes makes the result exceed len.
AnsiString PadLeft(const AnsiString& s, int len, const AnsiString& sym) {
  AnsiString t = TrimBlanks(s);
  return Replicate(sym, len - static_cast<int>(t.size())) + t;
}

AnsiString PadRight(const AnsiString& s, int len, const AnsiString& sym) {
  AnsiString t = TrimBlanks(s);
  return t + Replicate(sym, len - static_cast<int>(t.size()));
}

// The left side gets half of the missing length, rounded down, and PadRight fills the rest: "ab"
// to 5 with "*" becomes "*ab**".
AnsiString PadCenter(const AnsiString& s, int len, const AnsiString& sym) {
  int k = len - static_cast<int>(s.size());
  return PadRight(PadLeft(s, static_cast<int>(s.size()) + k / 2, sym), len, sym);
}

// The cut comes from CharBoundaryLength, so the result may differ in length from count; RightCopy
// below counts plain bytes.
AnsiString LeftCopy(const AnsiString& s, int count) {
  return count <= 0 ? AnsiString() : s.substr(0, CharBoundaryLength(s, static_cast<size_t>(count)));
}

// Asking for more bytes than there are gives the empty text, not the whole of s.
AnsiString RightCopy(const AnsiString& s, int count) {
  if (count <= 0 || static_cast<size_t>(count) > s.size()) return {};
  return s.substr(s.size() - static_cast<size_t>(count));
}

// Works on a copy because Delete changes its argument in place; InsertStr does the same for
// Insert.
AnsiString DeleteStr(const AnsiString& s, int from, int count) {
  AnsiString r = s;
  Delete(r, from, count);
  return r;
}

AnsiString InsertStr(const AnsiString& sub, const AnsiString& s, int at) {
  AnsiString r = s;
  Insert(sub, r, at);
  return r;
}

bool ValidInt(const AnsiString& s) {
  int v;
  return TryStrToInt(s, v);
}

bool ValidFloat(const AnsiString& s) {
  double v;
  return TryStrToFloat(s, v);
}

bool ValidDate(const AnsiString& s) {
  TDateTime d;
  return TryStrToDate(s, d);
}

double StrToFloatDef(const AnsiString& s, double def) {
  double v;
  return TryStrToFloat(s, v) ? v : def;
}

TDateTime StrToDateDef(const AnsiString& s, TDateTime def) {
  TDateTime d;
  return TryStrToDate(s, d) ? d : def;
}

int DaysPerMonth(int year, int month) { return DaysInMonth(year, month); }

TDateTime IncDate(TDateTime d, int days, int months, int years) {
  int y, m, day;
  DecodeDate(d, y, m, day);
  // Division and remainder both truncate towards zero, so m moves by at most 11 and a single
  // correction brings it back into 1 to 12. One month back from January makes m 0, which becomes
  // December of the year before.
  y += years + months / 12;
  m += months % 12;
  if (m < 1) {
    m += 12;
    --y;
  } else if (m > 12) {
    m -= 12;
    ++y;
  }
  // The day is clamped before the days are added: 2004-01-31 plus one month and one day goes to
  // 02-29, then to 03-01. Without the clamp, EncodeDate would be given 31 February.
  day = std::min(day, DaysInMonth(y, m));
  return EncodeDate(y, m, day) + days + TimeOf(d);
}

TDateTime IncTimeBy(TDateTime t, int h, int m, int s, int ms) {
  // Whole days in h are added as an integer and the rest as a fraction of a day. The remainder
  // keeps the sign of h, so negative hours count backwards.
  double r = t + (h / 24) + ((h % 24) * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / MSecsPerDay;
  // Steps a bare time back over midnight: 0:00 less one hour is -1/24, which becomes 23/24, or
  // 23:00.
  if (r < 0) r += 1;
  return r;
}

// Reads the first count numbers of a ';' list. Too few raise EConvertError, so callers may index
// the result without checking its size; anything after the last number needed is ignored.
static std::vector<int> Ints(const AnsiString& spec, size_t count) {
  std::vector<int> r;
  size_t start = 0;
  for (size_t k = 0; k < count; ++k) {
    size_t p = spec.find(';', start);
    AnsiString word = spec.substr(start, p == AnsiString::npos ? AnsiString::npos : p - start);
    r.push_back(StrToInt(word));
    if (p == AnsiString::npos) {
      if (k + 1 < count) throw EConvertError("'' is not a valid integer value");
      break;
    }
    start = p + 1;
  }
  return r;
}

// The order is days, months, years, the same as DateDiffText writes.
TDateTime IncDateText(TDateTime d, const AnsiString& spec) {
  auto v = Ints(spec, 3);
  return IncDate(d, v[0], v[1], v[2]);
}

// The order is hours, minutes, seconds, milliseconds.
TDateTime IncTimeText(TDateTime t, const AnsiString& spec) {
  auto v = Ints(spec, 4);
  return IncTimeBy(t, v[0], v[1], v[2], v[3]);
}

// EncodeDate yields a whole day, so the time of day in d is dropped, here and in the two functions
// below.
TDateTime FirstDayOfNextMonth(TDateTime d) {
  int y, m, day;
  DecodeDate(d, y, m, day);
  return m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
}

TDateTime FirstDayOfPrevMonth(TDateTime d) {
  int y, m, day;
  DecodeDate(d, y, m, day);
  return m == 1 ? EncodeDate(y - 1, 12, 1) : EncodeDate(y, m - 1, 1);
}

TDateTime LastDayOfPrevMonth(TDateTime d) {
  int y, m, day;
  DecodeDate(d, y, m, day);
  // Stepping back one day from the first of the month avoids any handling of month lengths or leap
  // years.
  return EncodeDate(y, m, 1) - 1;
}

AnsiString DateDiffText(TDateTime d1, TDateTime d2) {
  // The order of the arguments does not matter, and the difference comes out non-negative.
  if (d1 > d2) std::swap(d1, d2);
  int y1, m1, dd1, y2, m2, dd2;
  DecodeDate(d1, y1, m1, dd1);
  DecodeDate(d2, y2, m2, dd2);
  int years = y2 - y1, months, days;
  if (m2 < m1) {
    --years;
    months = 12 + m2 - m1;
  } else {
    months = m2 - m1;
  }
  if (dd2 < dd1) {
    // Borrows the length of the earlier date's month: from 2004-01-31 to 2004-03-01 the days are
    // 31 + 1 - 31 = 1 and the months drop from 2 to 1, giving "1;1;0".
    days = DaysInMonth(y1, m1) + dd2 - dd1;
    // With no month left to borrow from, a year is opened: 2003-03-15 to 2004-03-10 gives
    // "26;11;0".
    if (months == 0) {
      --years;
      months = 11;
    } else {
      --months;
    }
  } else {
    days = dd2 - dd1;
  }
  return IntToStr(days) + ";" + IntToStr(months) + ";" + IntToStr(years);
}

// Text that is no date gives the bare word null without quotes, so it stays distinct from a quoted
// value; CreateNum and CreateStr follow the same rule.
AnsiString CreateDate(const AnsiString& s, const AnsiString& format) {
  TDateTime d;
  if (!TryStrToDate(s, d)) return "null";
  return "'" + (format.empty() ? DateTimeToStr(d) : FormatDateTimeText(format, d)) + "'";
}

AnsiString CreateNum(const AnsiString& s) {
  AnsiString t = Trim(s);
  if (t.empty() || !ValidFloat(s)) return "null";
  // The number is handed back as written rather than reformatted, so no digits are lost in a round
  // trip through double.
  return s;  // the decimal separator is always '.'
}

AnsiString CreateStr(const AnsiString& s) {
  if (Trim(s).empty()) return "null";
  // Quotes inside the text are doubled so they do not end the literal: it's becomes 'it''s'. Outer
  // blanks are kept, since trimming serves just the emptiness test.
  return "'" + StringReplaceAll(s, "'", "''") + "'";
}

namespace {

// The system's own date and time settings: Chinese names whatever the
// process locale says, ISO dates and 24-hour times.
const char* const kShortDateFormat = "yyyy-mm-dd";
const char* const kShortTimeFormat = "hh:nn";
const char* const kLongTimeFormat = "hh:nn:ss";
// Both day tables start with Sunday, to match the weekDay index in FormatDateTimeText.
const char* const kShortDayNames[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
const char* const kLongDayNames[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char* const kMonthNames[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                     "七月", "八月", "九月", "十月", "十一月", "十二月"};
const char* const kTimeAM = "上午";
const char* const kTimePM = "下午";

bool StartsWithText(const AnsiString& s, size_t at, const char* what) {
  const size_t n = std::strlen(what);
  // The length test comes first, so a mark cut off by the end of the format does not match.
  return at + n <= s.size() && SameText(s.substr(at, n), what);
}

// The twelve-hour marks that may follow an hour: "am/pm", "a/p" or "ampm"
// (the length of the mark, 0 for none).
size_t HalfDayMark(const AnsiString& format, size_t at) {
  if (StartsWithText(format, at, "am/pm")) return 5;
  if (StartsWithText(format, at, "a/p")) return 3;
  if (StartsWithText(format, at, "ampm")) return 4;
  return 0;
}

// Whether the hour at `at` is on the twelve-hour clock: the first "a" or
// "h" after it, outside quotes, is a half-day mark.
bool TwelveHourClock(const AnsiString& format, size_t at) {
  char quote = 0;
  for (size_t i = at; i < format.size(); ++i) {
    const char c = format[i];
    if (IsLeadByte(c)) {
      ++i;  // a double-byte character: its trail byte is no letter
    } else if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if ((c | 32) == 'a') {
      return HalfDayMark(format, i) > 0;
    } else if ((c | 32) == 'h') {
      // A later hour code comes before any mark, so the mark belongs to that hour instead.
      return false;
    }
  }
  return false;
}

AnsiString Name(const char* utf8) { return Utf8ToCp936(utf8); }

}  // namespace

AnsiString FormatDateTimeText(const AnsiString& format, TDateTime dt) {
  int y, mo, d, h, mi, se, ms;
  DecodeDate(dt, y, mo, d);
  DecodeTime(dt, h, mi, se, ms);
  const int weekDay = DayOfWeek(dt) - 1;  // 0 Sunday
  AnsiString r;
  size_t i = 0;
  // Length of the run of one letter starting at i, ignoring case, so "Yyyy" is a single code.
  auto count = [&](char c) {
    size_t n = 0;
    while (i + n < format.size() && (format[i + n] | 32) == c) ++n;
    return n;
  };
  // Decides whether "m" means minutes. In "hh:mm" the colon keeps the flag set, so "mm" is
  // minutes; in "yyyy-mm" it is the month. Quoted text and double-byte characters skip the update
  // below, so "h'x'm" still gives minutes.
  bool lastWasHour = false;
  while (i < format.size()) {
    char c = format[i];
    // Setting bit 32 turns an ASCII capital into its small letter and leaves the separators tested
    // below unchanged.
    char lc = static_cast<char>(c | 32);
    if (c == '\'' || c == '"') {
      size_t e = format.find(c, i + 1);
      // An unclosed quote takes the rest of the format as literal text; i then lands past the end
      // and the loop stops.
      if (e == AnsiString::npos) e = format.size();
      r += format.substr(i + 1, e - i - 1);
      i = e + 1;
      continue;
    }
    // Has to come before the letter tests, because the trail byte of a double-byte character can
    // have the value of an ASCII letter.
    if (const size_t len = CharLength(format, i); len > 1) {
      r += format.substr(i, len);
      i += len;
      continue;
    }
    if (lc == 'a') {
      // am/pm and a/p keep the case they are written in; ampm is the
      // system's own words.
      const size_t mark = HalfDayMark(format, i);
      const bool pm = h >= 12;
      if (mark == 5) r += format.substr(pm ? i + 3 : i, 2);
      else if (mark == 3) r += format[pm ? i + 2 : i];
      else if (mark == 4) r += Name(pm ? kTimePM : kTimeAM);
      else r += c;
      // Without a mark, the "a" has been copied as plain text and just that one letter is passed
      // over.
      i += mark ? mark : 1;
      lastWasHour = false;
      continue;
    }
    size_t n = (lc >= 'a' && lc <= 'z') ? count(lc) : 1;
    switch (lc) {
      case 'y': r += n <= 2 ? Format("%02d", y % 100) : Format("%04d", y); break;
      case 'm':
        // Three or more letters name the month even straight after an hour.
        if (lastWasHour && n <= 2) r += n >= 2 ? Format("%02d", mi) : IntToStr(mi);
        else if (n <= 2) r += n >= 2 ? Format("%02d", mo) : IntToStr(mo);
        else r += Name(kMonthNames[mo - 1]);
        break;
      case 'd':
        // The run length picks the form: number, padded number, short or long day name, short date
        // at five, long date from six on.
        if (n <= 2) r += n >= 2 ? Format("%02d", d) : IntToStr(d);
        else if (n == 3) r += Name(kShortDayNames[weekDay]);
        else if (n == 4) r += Name(kLongDayNames[weekDay]);
        else if (n == 5) r += FormatDateTimeText(kShortDateFormat, dt);
        else r += FormatLongDate(dt);
        break;
      case 'h': {
        int hour = h;
        // The search starts after the whole run, otherwise the second "h" of "hh" would end it at
        // once.
        if (TwelveHourClock(format, i + n)) {
          hour %= 12;
          // Midnight and noon both leave 0 after the remainder and are shown as 12.
          if (hour == 0) hour = 12;
        }
        r += n >= 2 ? Format("%02d", hour) : IntToStr(hour);
        break;
      }
      case 'n': r += n >= 2 ? Format("%02d", mi) : IntToStr(mi); break;
      case 's': r += n >= 2 ? Format("%02d", se) : IntToStr(se); break;
      case 'z': r += n >= 3 ? Format("%03d", ms) : IntToStr(ms); break;
      // The formats passed on contain none of the codes that call back into this function, so the
      // recursion goes one level deep.
      case 't': r += FormatDateTimeText(n == 1 ? kShortTimeFormat : kLongTimeFormat, dt); break;
      case 'c':
        // The short date, and the long time unless the time is midnight.
        r += FormatDateTimeText(kShortDateFormat, dt);
        if (h != 0 || mi != 0 || se != 0) r += " " + FormatDateTimeText(kLongTimeFormat, dt);
        break;
      // The slash stands for the date separator, so "yyyy/mm/dd" comes out as 2004-01-02.
      case '/': r += '-'; break;
      default: r += format.substr(i, n); break;
    }
    if (lc == 'h') lastWasHour = true;
    else if (lc != ':' && lc != ' ' && lc != 'm') lastWasHour = false;
    i += n;
  }
  return r;
}

AnsiString FormatLongDate(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Month and day are not padded, unlike in the short date: 2004年1月2日.
  return IntToStr(y) + Utf8ToCp936("年") + IntToStr(m) + Utf8ToCp936("月") + IntToStr(d) + Utf8ToCp936("日");
}

}  // namespace vr
