// Chinese numerals.
#include "engine/EngineHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/DataSetHelpers.h"
#include "engine/TOstraLocalize.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

AnsiString FloatToPlainText(double value) {
  if (!std::isfinite(value)) throw EConvertError("'" + FloatToStr(value) + "' is not a valid number");
  if (value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // d.dddddddddddddde±x
  AnsiString mant;
  for (char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') mant += *p;
  int exp = std::atoi(std::strchr(buf, 'e') + 1);
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
  AnsiString r;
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

AnsiString NumberToChineseDigits(double value) {
  AnsiString sign = value < 0 ? LoadLocaleStr(kTextMinus).substr(0, 2) : AnsiString();
  AnsiString s = FloatToPlainText(std::fabs(value));
  AnsiString r;
  for (char c : s) {
    if (c == '.') r += LoadLocaleStr(kTextPoint).substr(0, 2);
    else if (c == '0') r += LoadLocaleStr(kTextZero).substr(0, 2);
    else r += LoadLocaleStr(kTextMinus + (c - '0')).substr(0, 2);
  }
  return sign + r;
}

bool IsFieldNull(const AnsiString& path) {
  TDataSet* ds = nullptr;
  AnsiString field;
  FindDataSetField(path, ds, field);
  if (!ds) return true;
  return ds->FieldByName(field.empty() ? path.substr(path.rfind('.') + 1) : field)->IsNull();
}

}  // namespace vr
