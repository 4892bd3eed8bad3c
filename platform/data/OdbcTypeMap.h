// The one map between ODBC SQL types and field types, both ways.
#pragma once

#include "platform/data/FieldTypes.h"

namespace vr {

// The field type of a result column or parameter of the ODBC SQL type
// (SQL_INTEGER, SQL_WVARCHAR, ...). Decimal kinds give ftBCD, or ftFloat
// when enableBCD is off (or the scale is more than four digits, which BCD
// fields do not hold). Bytes of unknown size or longer than kLongColumnSize
// are blobs, texts longer than that memos.
TFieldType FieldTypeFromSqlType(int sqlType, long long columnSize, int decimalDigits, bool enableBCD = true);
inline constexpr long long kLongColumnSize = 8000;
// The ODBC SQL type that binds a value of the field type.
int SqlTypeFromFieldType(TFieldType t);

}  // namespace vr
