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
#include "platform/rtl/TextHelpers.h"

namespace vr {

AnsiString NumberToChineseDigits(double value) {
  // Both the sign and the numerals keep just the first two bytes of their locale text.
  AnsiString sign = value < 0 ? LoadLocaleStr(kTextMinus).substr(0, 2) : AnsiString();
  AnsiString s = FloatToPlainText(std::fabs(value));
  AnsiString r;
  for (char c : s) {
    // Zero needs its own branch because the digit ids count up from the minus text: '5' gives 4320
    // + 5 = 4325, but '0' would give 4320, the minus itself. No '-' arrives here, since fabs
    // dropped it.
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
  // With no field name from the lookup, the text after the last dot is used, or the whole path
  // when it has no dot.
  return ds->FieldByName(field.empty() ? path.substr(path.rfind('.') + 1) : field)->IsNull();
}

}  // namespace vr
