// How a value becomes text in a text object: the format word and format text
// of each object, applied by FormatValue.
//
// Format word (signed 32-bit):
//   bits 24..27  category: 0 text, 1 number, 2 date, 3 time, 4 Boolean
//   bits 16..23  index within the category
//   bits  8..15  number of decimals
//   bits  0..7   character code of the decimal separator of numbers
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace vr {

inline constexpr int kFormatCategoryText = 0;
inline constexpr int kFormatCategoryNumber = 1;
inline constexpr int kFormatCategoryDate = 2;
inline constexpr int kFormatCategoryTime = 3;
inline constexpr int kFormatCategoryBoolean = 4;
// The index that takes the format text as its pattern.
inline constexpr int kFormatIndexCustom = 4;
// Number indexes.
inline constexpr int kNumberPattern = 0;       // "##0." + decimals "#"
inline constexpr int kNumberFixed = 1;         // fixed notation
inline constexpr int kNumberPatternSep = 2;    // "#,##0." + decimals "#"
inline constexpr int kNumberSeparated = 3;     // thousands separators
inline constexpr int kNumberChineseDigits = 5; // 负壹贰零点伍
inline constexpr int kNumberMoneyText = 6;     // 壹拾贰元伍角整
// Date index of the long date form.
inline constexpr int kDateLong = 3;
// Text ids of the format tables: four entries each.
inline constexpr int kTextBooleanFormats = 55170;
inline constexpr int kTextDateFormats = 55175;
inline constexpr int kTextTimeFormats = 55179;

constexpr int32_t MakeFormatCode(int category, int index, int decimals, char separator) {
  return (category << 24) | (index << 16) | (decimals << 8) | static_cast<unsigned char>(separator);
}
inline int FormatCategory(int32_t code) { return (code >> 24) & 0x0F; }
inline int FormatIndex(int32_t code) { return (code >> 16) & 0xFF; }
inline int FormatDecimals(int32_t code) { return (code >> 8) & 0xFF; }
inline char FormatSeparator(int32_t code) { return static_cast<char>(code & 0xFF); }

// The text of a value by a format word and a format text. Unassigned, Null
// and texts of blanks give the empty text in every category; an index that a
// category does not have gives the empty text.
AnsiString FormatValue(const Variant& v, int32_t formatCode, const AnsiString& formatText);

// The value behind a text that is one formatted expression, kept for the
// exports whose cells hold numbers and dates as such (workbooks): the value
// and the format word and format text that made its text. Only numbers
// shown as numbers (or in the text category) and date-times shown as dates
// or times have one; a text, a Boolean, a number spelt out in Chinese and a
// value that is not a number (a string field whose text looks like one)
// have none, and their cells keep the text.
struct TvrTypedValue {
  enum TKind : uint8_t {
    tvNone,      // not known: the text is all there is (a page read from a file)
    tvText,      // known to be a text, whatever it looks like
    tvNumber,    // Value is the number
    tvDateTime,  // Value is the date-time (days since 1899-12-30)
  };
  uint8_t Kind = tvNone;
  double Value = 0;
  int32_t FormatCode = 0;
  AnsiString FormatText;
  bool operator==(const TvrTypedValue&) const = default;
};
// The typed value of v formatted by that format word and text (tvText
// where the cell keeps the text).
TvrTypedValue TypedValueOf(const Variant& v, int32_t formatCode, const AnsiString& formatText);

// The class library's pattern formatting of numbers: up to three sections
// (positive;negative;zero) of '0' and '#' digit places, '.' for the decimal
// point, ',' anywhere for thousands separators, "E+"/"E-" exponents and
// quoted literals. `decimalSeparator` and `thousandSeparator` are written in
// place of '.' and ','.
AnsiString FormatFloat(const AnsiString& pattern, double value, char decimalSeparator = '.',
                       char thousandSeparator = ',');
// Fixed notation with `digits` decimals, the value held to `precision`
// significant digits (1 to 15; places past them are zeros). A value with
// more integer digits than the precision is written in scientific form, as
// general notation writes it (1.235E4 at precision 4).
AnsiString FloatToStrFixed(double value, int digits, char decimalSeparator = '.', int precision = 15);
// Fixed notation with thousands separators.
AnsiString FloatToStrNumber(double value, int digits, char decimalSeparator = '.', char thousandSeparator = ',');
AnsiString RepeatChar(char c, int count);

}  // namespace vr
