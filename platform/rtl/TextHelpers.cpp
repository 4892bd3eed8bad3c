// Text helpers.
#include "platform/rtl/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

namespace vr {

AnsiString StrToHex(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  AnsiString r;
  r.reserve(text.size() * 2);
  // The bytes are taken as unsigned so that those from 128 up shift to an index of 8 to 15 instead
  // of a negative one.
  for (unsigned char c : text) {
    r += digits[c >> 4];
    r += digits[c & 15];
  }
  return r;
}

static int HexDigitValue(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 32);
  // '7' is 55 - 48 = 7; 'b' becomes 'B', 66 - 55 = 11. Characters are not checked, so 'G' gives
  // 16.
  return u < ':' ? u - '0' : u - 55;
}

AnsiString HexToStr(std::string_view text) {
  AnsiString r;
  r.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    r += static_cast<char>(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1]));
  return r;
}

AnsiString FloatToPlainText(double value) {
  if (!std::isfinite(value)) throw EConvertError("'" + FloatToStr(value) + "' is not a valid number");
  // Negative zero also equals 0 and so gets no sign.
  if (value == 0) return "0";
  char buf[64];
  // One digit before the point and 14 after make 15 significant digits; the sign is left out here
  // and put back at the end.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // d.dddddddddddddde±x
  AnsiString mant;
  for (char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') mant += *p;
  int exp = std::atoi(std::strchr(buf, 'e') + 1);
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
  AnsiString r;
  // How many digits stand before the decimal point. 0.00015 gives mant "15" and exp -4, so -3:
  // three zeros follow "0.". 1234.5 gives "12345" and 4, split as "1234" and "5". 1e20 gives "1"
  // and 21, so 20 zeros are appended.
  int intDigits = exp + 1;
  if (intDigits <= 0) {
    r = "0." + AnsiString(static_cast<size_t>(-intDigits), '0') + mant;
  } else if (static_cast<size_t>(intDigits) >= mant.size()) {
    r = mant + AnsiString(static_cast<size_t>(intDigits) - mant.size(), '0');
  } else {
    r = mant.substr(0, static_cast<size_t>(intDigits)) + "." + mant.substr(static_cast<size_t>(intDigits));
  }
  return value < 0 ? "-" + r : r;
}

double StrToFloatAnySeparator(std::string_view text) {
  AnsiString t(text);
  for (auto& c : t)
    if (c == ',') c = '.';
  return StrToFloat(Trim(t));
}

AnsiString StripQuotes(std::string_view text) {
  // Two quotes with nothing between them are below three characters and come back unchanged.
  if (text.size() >= 3 && text.front() == '"' && text.back() == '"') return AnsiString(text.substr(1, text.size() - 2));
  return AnsiString(text);
}

AnsiString NextSemicolonItem(std::string_view text, size_t& pos) {
  if (pos < 1) pos = 1;
  size_t start = pos - 1;
  if (start >= text.size()) {
    pos = text.size() + 1;
    return {};
  }
  size_t p = text.find(';', start);
  if (p == std::string_view::npos) p = text.size();
  // One step for the ';' and one for the 1-based count. In "a;;b" pos goes 1, 3, 4, 6, giving "a",
  // "" and "b"; a last item leaves pos beyond the text's size, which ends the loop in
  // SplitSemicolonText.
  pos = p + 2;
  return AnsiString(text.substr(start, p - start));
}

void SplitSemicolonText(std::string_view text, TStringList& list) {
  list.Clear();
  size_t pos = 1;
  while (pos <= text.size()) list.Add(NextSemicolonItem(text, pos));
}

}  // namespace vr
