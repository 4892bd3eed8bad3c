// Value formatting.
#include "engine/ValueFormatting.h"

#include <cmath>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/ChineseNumerals.h"
#include "engine/TCustomMoneyConvert.h"
#include "engine/TOstraLocalize.h"
#include "engine/vrFuncRoutines.h"
#include "platform/rtl/Cp936.h"

namespace vr {

namespace {

// Significant digits of fixed and number notation.
constexpr int kFixedPrecision = 15;

// Fixed notation of a non-negative value with `places` decimals, halves
// rounded away from zero as displayed amounts are.
AnsiString FixedHalfAway(double a, int places) {
  places = std::clamp(places, 0, 18);
  long double scaled = static_cast<long double>(a) * powl(10.0L, places);
  // Absorb the binary error of values such as 1.005 before rounding.
  long double r = roundl(scaled * (1 + 4 * static_cast<long double>(DBL_EPSILON)));
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*Lf", places, r / powl(10.0L, places));
  return buf;
}

// Inserts thousands separators into a run of integer digits.
AnsiString GroupThousands(const AnsiString& digits, char sep) {
  AnsiString r;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    r += digits[static_cast<size_t>(i)];
    int left = n - i - 1;
    if (left > 0 && left % 3 == 0) r += sep;
  }
  return r;
}

// Splits a pattern into its sections at ';' outside quotes.
std::vector<AnsiString> Sections(const AnsiString& pattern) {
  std::vector<AnsiString> r(1);
  char quote = 0;
  for (char c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      r.emplace_back();
      continue;
    }
    r.back() += c;
  }
  return r;
}

AnsiString FormatSection(const AnsiString& sec, double value, char decSep, char thouSep) {
  // Scan the placeholders.
  int intZeros = 0, intPlaces = 0, fracZeros = 0, fracPlaces = 0;
  bool point = false, thousands = false, sci = false;
  int expDigits = 0;
  char quote = 0;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      sci = true;
      for (size_t k = i + 2; k < sec.size() && sec[k] == '0'; ++k) ++expDigits;
      break;
    } else if (c == '0' || c == '#') {
      if (point) {
        ++fracPlaces;
        if (c == '0') fracZeros = fracPlaces;
      } else {
        ++intPlaces;
        if (c == '0') ++intZeros;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == ',') {
      thousands = true;
    }
  }
  if (intPlaces == 0 && fracPlaces == 0 && !sci) {
    // No digit places: the section's literals alone.
    AnsiString r;
    quote = 0;
    for (char c : sec) {
      if (quote) {
        if (c == quote) quote = 0;
        else r += c;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else {
        r += c;
      }
    }
    return r;
  }

  double a = std::fabs(value);
  int exponent = 0;
  if (sci && a != 0) {
    exponent = static_cast<int>(std::floor(std::log10(a))) - (intPlaces > 0 ? intPlaces - 1 : 0);
    a /= std::pow(10.0, exponent);
  }
  AnsiString num = FixedHalfAway(a, fracPlaces);
  size_t dot = num.find('.');
  AnsiString ip = dot == AnsiString::npos ? num : num.substr(0, dot);
  AnsiString fp = dot == AnsiString::npos ? AnsiString() : num.substr(dot + 1);
  // Optional fraction places drop their trailing zeros.
  while (static_cast<int>(fp.size()) > fracZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
  if (ip == "0" && intZeros == 0) ip.clear();
  while (static_cast<int>(ip.size()) < intZeros) ip = "0" + ip;
  if (thousands) ip = GroupThousands(ip, thouSep);

  // Lay the digits out: literals before the first digit place go first, the
  // number replaces the run of places, literals after it follow.
  AnsiString before, after;
  bool seenDigit = false, numberDone = false;
  quote = 0;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    AnsiString& out = numberDone ? after : before;
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    bool place = c == '0' || c == '#' || c == '.' || c == ',';
    if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      numberDone = true;
      char buf2[32];
      std::snprintf(buf2, sizeof buf2, "%0*d", std::max(expDigits, 1), std::abs(exponent));
      after += c;
      after += (exponent < 0 ? "-" : (sec[i + 1] == '+' ? "+" : ""));
      after += buf2;
      i += 1 + static_cast<size_t>(expDigits);
      continue;
    }
    if (place) {
      seenDigit = true;
      continue;
    }
    if (seenDigit) numberDone = true;
    (numberDone ? after : before) += c;
  }
  AnsiString r = before + ip;
  if (!fp.empty()) r += decSep + fp;
  return r + after;
}

AnsiString TableEntry(int firstId, int index) {
  if (index < 0 || index > 3) return {};
  return LoadLocaleStr(firstId + index);
}

// Whether the value is text that trims to nothing (every byte a control
// character or a space), looked at in place.
bool IsBlankText(const Variant& v) {
  if (!v.IsString()) return false;
  for (char c : v.RawString())
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

}  // namespace

AnsiString FormatFloat(const AnsiString& pattern, double value, char decimalSeparator, char thousandSeparator) {
  if (pattern.empty()) return FloatToStr(value);
  std::vector<AnsiString> secs = Sections(pattern);
  const AnsiString* sec = &secs[0];
  bool negative = value < 0;
  if (value == 0 && secs.size() >= 3 && !secs[2].empty()) return FormatSection(secs[2], value, decimalSeparator, thousandSeparator);
  if (negative && secs.size() >= 2 && !secs[1].empty()) {
    sec = &secs[1];
    negative = false;  // the section writes its own sign
  }
  AnsiString r = FormatSection(*sec, value, decimalSeparator, thousandSeparator);
  // "-0" never shows: a value that rounds to zero loses its sign.
  bool allZero = true;
  for (char c : r)
    if (c >= '1' && c <= '9') allZero = false;
  return (negative && !allZero) ? "-" + r : r;
}

AnsiString FloatToStrFixed(double value, int digits, char decimalSeparator, int precision) {
  const char sep = decimalSeparator ? decimalSeparator : '.';
  if (!std::isfinite(value)) return FixedHalfAway(value, 0);
  digits = std::clamp(digits, 0, 18);
  precision = std::clamp(precision, 1, kFixedPrecision);
  // The value to 15 significant digits: d.dddddddddddddde<exp>.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", kFixedPrecision - 1, std::fabs(value));
  AnsiString mantissa;
  for (const char* c = buf; *c && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') mantissa += *c;
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  const bool negative = value < 0;
  // The first n of those digits (0 < n <= 15), rounded once there, halves
  // away from zero; a carry puts one more digit in front.
  auto leading = [&mantissa](int n) {
    AnsiString kept = mantissa.substr(0, static_cast<size_t>(n));
    if (n < kFixedPrecision && mantissa[static_cast<size_t>(n)] >= '5') {
      size_t i = kept.size();
      while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
      if (i > 0) ++kept[i - 1];
      else kept.insert(0, 1, '1');
    }
    return kept;
  };
  const AnsiString held = leading(precision);
  const int heldExponent = exponent + (static_cast<int>(held.size()) > precision ? 1 : 0);
  if (heldExponent + 1 > precision) {
    // More integer digits than the precision holds: scientific form, as
    // general notation writes it (1.5E20).
    AnsiString m = held.substr(0, static_cast<size_t>(precision));
    while (m.size() > 1 && m.back() == '0') m.pop_back();
    AnsiString r = negative ? "-" : "";
    r += m[0];
    if (m.size() > 1) r += sep + m.substr(1);
    return r + "E" + IntToStr(heldExponent);
  }
  // The digits before the point and the decimals wanted, at most the
  // precision; places past it are zeros.
  const int keep = std::min(exponent + 1 + digits, precision);
  AnsiString kept;
  if (keep > 0) kept = leading(keep);
  else if (keep == 0 && mantissa[0] >= '5') kept = "1";  // one unit of the last decimal place
  // kept's first digit stands for 10^(intDigits - 1).
  const int intDigits = exponent + 1 + (static_cast<int>(kept.size()) > keep ? 1 : 0);
  AnsiString places = kept;
  if (static_cast<int>(places.size()) < intDigits + digits) places.resize(static_cast<size_t>(intDigits + digits), '0');
  AnsiString ip, fp;
  if (kept.empty()) {
    ip = "0";
  } else if (intDigits > 0) {
    ip = places.substr(0, static_cast<size_t>(intDigits));
    fp = places.substr(static_cast<size_t>(intDigits));
  } else {
    ip = "0";
    fp = AnsiString(static_cast<size_t>(-intDigits), '0') + places;
  }
  fp.resize(static_cast<size_t>(digits), '0');
  AnsiString r = ip;
  if (digits > 0) r += sep + fp;
  if (negative && r.find_first_of("123456789") != AnsiString::npos) r.insert(0, 1, '-');
  return r;
}

AnsiString FloatToStrNumber(double value, int digits, char decimalSeparator, char thousandSeparator) {
  AnsiString fixed = FloatToStrFixed(value, digits, '.');
  if (fixed.find('E') != AnsiString::npos) return FloatToStrFixed(value, digits, decimalSeparator);
  bool neg = !fixed.empty() && fixed[0] == '-';
  if (neg) fixed.erase(0, 1);
  size_t dot = fixed.find('.');
  AnsiString ip = fixed.substr(0, dot);
  AnsiString r = GroupThousands(ip, thousandSeparator);
  if (dot != AnsiString::npos) r += (decimalSeparator ? decimalSeparator : '.') + fixed.substr(dot + 1);
  return neg ? "-" + r : r;
}

AnsiString RepeatChar(char c, int count) { return count > 0 ? AnsiString(static_cast<size_t>(count), c) : AnsiString(); }

AnsiString FormatValue(const Variant& v, int32_t formatCode, const AnsiString& formatText) {
  if (v.IsNullOrEmpty() || IsBlankText(v)) return {};
  int category = FormatCategory(formatCode);
  int index = FormatIndex(formatCode);
  switch (category) {
    case kFormatCategoryText: return v.AsString();
    case kFormatCategoryNumber: {
      char sep = FormatSeparator(formatCode);
      if (sep == 0) sep = '.';
      int decimals = FormatDecimals(formatCode);
      double x = v.AsFloat();
      switch (index) {
        case kNumberPattern: return FormatFloat("##0." + RepeatChar('#', decimals), x, sep);
        case kNumberFixed: return FloatToStrFixed(x, decimals, sep);
        case kNumberPatternSep: return FormatFloat("#,##0." + RepeatChar('#', decimals), x, sep);
        case kNumberSeparated: return FloatToStrNumber(x, decimals, sep);
        case kFormatIndexCustom: return FormatFloat(formatText, x, sep);
        case kNumberChineseDigits: return NumberToChineseDigits(x);
        case kNumberMoneyText: return NumberToMoneyText(v.AsString());
        default: return {};
      }
    }
    case kFormatCategoryDate: {
      TDateTime d = v.AsDateTime();
      if (index == kFormatIndexCustom) return FormatDateTimeText(formatText, d);
      if (index == kDateLong) return FormatLongDate(d);
      AnsiString f = TableEntry(kTextDateFormats, index);
      return f.empty() ? AnsiString() : FormatDateTimeText(f, d);
    }
    case kFormatCategoryTime: {
      TDateTime t = v.AsDateTime();
      AnsiString f = index == kFormatIndexCustom ? formatText : TableEntry(kTextTimeFormats, index);
      return f.empty() ? AnsiString() : FormatDateTimeText(f, t);
    }
    case kFormatCategoryBoolean: {
      AnsiString f = index == kFormatIndexCustom ? formatText : TableEntry(kTextBooleanFormats, index);
      if (f.empty()) return {};
      size_t p = f.find(';');
      AnsiString falseText = f.substr(0, p);
      AnsiString trueText = p == AnsiString::npos ? AnsiString() : f.substr(p + 1);
      bool b;
      try {
        b = v.AsBoolean();
      } catch (const std::exception&) {
        b = v.AsString() != "0" && !v.AsString().empty();
      }
      return b ? trueText : falseText;
    }
    default: return {};
  }
}

namespace {

// The date patterns of the text a date-time shows without a format
// (DateTimeToStr): the date alone, or with its time.
constexpr const char* kIsoDatePattern = "yyyy-mm-dd";
constexpr const char* kIsoDateTimePattern = "yyyy-mm-dd hh:nn:ss";

}  // namespace

// A date-time shown without a format (in the text category) is a date-time
// whose format is the date pattern that writes the same text; a text that a
// date or time format reads as a date is that date.
TvrTypedValue TypedValueOf(const Variant& v, int32_t formatCode, const AnsiString& formatText) {
  TvrTypedValue t;
  const int category = FormatCategory(formatCode);
  const int index = FormatIndex(formatCode);
  t.Kind = TvrTypedValue::tvText;
  uint8_t kind = TvrTypedValue::tvText;
  if (v.IsNumeric()) {
    if (category == kFormatCategoryText || (category == kFormatCategoryNumber && index <= kFormatIndexCustom))
      kind = TvrTypedValue::tvNumber;
    else if (category == kFormatCategoryDate || category == kFormatCategoryTime)
      kind = TvrTypedValue::tvDateTime;
  } else if (v.Type() == VarType::DateTime) {
    if (category == kFormatCategoryText || category == kFormatCategoryDate || category == kFormatCategoryTime)
      kind = TvrTypedValue::tvDateTime;
  } else if (v.IsString() && (category == kFormatCategoryDate || category == kFormatCategoryTime)) {
    // A text that the date format reads as a date (a date column the
    // database hands over as text) is shown as that date: it is one.
    TDateTime read;
    if (TryStrToDateTime(v.AsString(), read)) kind = TvrTypedValue::tvDateTime;
  }
  if (kind == TvrTypedValue::tvText) return t;
  const double x = kind == TvrTypedValue::tvDateTime ? static_cast<double>(v.AsDateTime()) : v.AsFloat();
  if (!std::isfinite(x)) return t;
  t.Kind = kind;
  t.Value = x;
  t.FormatCode = formatCode;
  t.FormatText = formatText;
  if (kind == TvrTypedValue::tvDateTime && category == kFormatCategoryText) {
    // A date-time without a format shows as DateTimeToStr writes it: the
    // date, and its time when it has one. The date pattern that writes the
    // same text stands for the format.
    t.FormatCode = MakeFormatCode(kFormatCategoryDate, kFormatIndexCustom, 0, 0);
    t.FormatText = TimeOf(x) == 0 ? kIsoDatePattern : kIsoDateTimePattern;
  }
  return t;
}

}  // namespace vr
