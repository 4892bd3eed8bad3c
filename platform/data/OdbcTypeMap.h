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
// The provider's data-type code of a field type, as project files keep it
// for stored-procedure parameters: 2 small integer, 3 integer, 5 double,
// 6 currency, 11 Boolean, 20 big integer, 72 GUID, 128 bytes, 129 fixed
// text, 131 numeric, 133 date, 134 time, 135 date and time, 200 varying
// text, 202 varying wide text, 203 long text, 204 varying bytes, 205 long
// bytes; 0 for any other.
int ProviderTypeFromFieldType(TFieldType t);

}  // namespace vr
