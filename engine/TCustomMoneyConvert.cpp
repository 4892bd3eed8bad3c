// Chinese money text.
//
// Amounts of up to eight integer digits are written place by place: a digit
// and its place unit, "零" for a run of zeros before a non-zero digit inside
// the amount, "万" at the ten-thousands place. Longer amounts are written in
// four-digit sections, each non-zero section followed by its section unit
// (万, 亿, 万 of 亿, ...), with one "零" for every gap of zeros, the way an
// accountant writes 壹亿零壹元 or 壹拾亿元. A leading minus sign gives "?"
// and leaves the places of the amount after it as they are.
//
// Texts are taken by whole characters of one, two or four bytes, the value's
// and the word tables' alike: a language library's table may hold
// characters outside code page 936, and a value that holds such a character
// gives one "?" for it, never a split character.
#include "engine/TCustomMoneyConvert.h"

#include <vector>

#include "engine/TOstraLocalize.h"

namespace vr {

namespace {

// Character i (0-based) of a word table; empty past the end.
AnsiString CharAt(const std::vector<AnsiString>& table, int i) {
  return i < 0 || static_cast<size_t>(i) >= table.size() ? AnsiString() : table[static_cast<size_t>(i)];
}

bool IsDigit(const AnsiString& c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }
int DigitOf(const AnsiString& c) { return c[0] - '0'; }

}  // namespace

TCustomMoneyConvert::TCustomMoneyConvert(const AnsiString& value) : value_(Trim(value)) {}

void TCustomMoneyConvert::Split() {
  const std::vector<AnsiString> chars = WholeChars(value_);
  pointPos_ = 0;
  for (size_t k = 0; k < chars.size(); ++k)
    if (chars[k] == ".") {
      pointPos_ = static_cast<int>(k) + 1;
      break;
    }
  length_ = static_cast<int>(chars.size());
  intLength_ = pointPos_ > 0 ? pointPos_ - 1 : length_;
}

AnsiString TCustomMoneyConvert::ChineseText() {
  AnsiString result;
  if (value_.empty()) return result;
  // A minus sign is no digit and comes out as "?"; the amount after it is
  // written as it would be without the sign, in the same places and sections.
  if (value_.size() > 1 && value_[0] == '-' && value_[1] != '-') {
    value_.erase(0, 1);
    result = "?" + ChineseText();
    value_.insert(0, 1, '-');
    return result;
  }
  const std::vector<AnsiString> digits = WholeChars(LoadLocaleStr(kTextMoneyDigits));
  const std::vector<AnsiString> units = WholeChars(LoadLocaleStr(kTextMoneyPlaceUnits));
  const std::vector<AnsiString> fracUnits = WholeChars(LoadLocaleStr(kTextMoneyFractionUnits));
  const AnsiString exact = LoadLocaleStr(kTextMoneyExact);

  // Places and positions count whole characters of the value.
  Split();
  std::vector<AnsiString> v = WholeChars(value_);
  std::vector<AnsiString> intPart(v.begin(), v.begin() + intLength_);
  if (intPart.size() >= 2) {
    size_t k = 0;
    while (k + 1 < intPart.size() && intPart[k] == "0") ++k;
    intPart.erase(intPart.begin(), intPart.begin() + static_cast<long>(k));
  }
  AnsiString rebuilt;
  for (const auto& c : intPart) rebuilt += c;
  for (size_t k = pointPos_ > 0 ? static_cast<size_t>(pointPos_ - 1) : v.size(); k < v.size(); ++k) rebuilt += v[k];
  value_ = rebuilt;
  Split();
  v = WholeChars(value_);
  const int n = intLength_;
  const bool hasPoint = pointPos_ > 0;
  auto at = [&](int k) -> const AnsiString& { return v[static_cast<size_t>(k)]; };

  bool allDigits = true;
  for (int k = 0; k < n; ++k) allDigits = allDigits && IsDigit(at(k));

  if (n >= 9 && allDigits) {
    // Sections of four digits: section s (0 = ones) ends with its unit.
    const AnsiString wan = CharAt(units, 4), yi = CharAt(units, 8);
    bool written = false, zeroPending = false, aboveNonZero = false;
    int sections = (n + 3) / 4;
    for (int s = sections - 1; s >= 0; --s) {
      bool sectionNonZero = false;
      for (int j = 3; j >= 0; --j) {
        int place = s * 4 + j + 1;  // 1 = ones
        if (place > n) continue;
        const AnsiString& c = at(n - place);
        if (c == "0") {
          if (written) zeroPending = true;
          continue;
        }
        if (zeroPending) result += CharAt(digits, 0);
        zeroPending = false;
        result += CharAt(digits, DigitOf(c));
        if (j > 0) result += CharAt(units, j);
        written = sectionNonZero = true;
      }
      if (s == 0) break;
      if (s % 2 == 1) {
        // 万, and for the sections above 亿 a 亿 still owed after the next one.
        if (sectionNonZero) result += wan;
        aboveNonZero = sectionNonZero;
      } else {
        if (sectionNonZero || aboveNonZero)
          for (int k = 0; k < s / 2; ++k) result += yi;
        aboveNonZero = false;
      }
    }
    result += CharAt(units, 0);  // 元
  } else {
    for (int k = 1; k <= n; ++k) {
      const AnsiString& c = at(k - 1);
      int p = n - k + 1;
      if (!IsDigit(c)) {
        result += "?";
      } else if (c != "0") {
        result += CharAt(digits, DigitOf(c)) + CharAt(units, p - 1);
      } else if (p == 1) {
        if (n >= 2) result += CharAt(units, 0);
        else if (!hasPoint) result += CharAt(digits, 0) + CharAt(units, 0);
      } else if (p == 2 || p == 3 || p == 4 || p == 6 || p == 7 || p == 8) {
        if (n > p && at(k) != "0") result += CharAt(digits, 0);
      } else if (p == 5) {
        if (n >= 6 && n <= 8) result += CharAt(units, 4);
      }
    }
  }

  if (!hasPoint) return result + exact;
  if (pointPos_ >= length_) return result;
  int u = 0;
  const int fracCount = length_ - pointPos_;
  for (int k = pointPos_; k < length_; ++k) {
    const AnsiString& c = at(k);
    if (!IsDigit(c)) {
      result += "?";
    } else if (c == "0") {
      ++u;
    } else {
      result += CharAt(digits, DigitOf(c)) + CharAt(fracUnits, u);
      if (u == 0 && fracCount == 1) result += exact;
      ++u;
    }
  }
  return result;
}

std::vector<AnsiString> WholeChars(const AnsiString& text) {
  std::vector<AnsiString> out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLength(text, i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

AnsiString NumberToMoneyText(const AnsiString& numberText) {
  TCustomMoneyConvert c(numberText);
  return c.ChineseText();
}

}  // namespace vr
