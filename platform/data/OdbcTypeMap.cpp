// ODBC SQL types and field types.
#include "platform/data/OdbcTypeMap.h"

#include <sql.h>
#include <sqlext.h>

namespace vr {

// Works in two steps: size checks first turn oversized binary and text into blobs and memos, then
// the switch maps what is left by type code alone. The checks must stay ahead of the switch, whose
// own cases for those types ignore the size.
TFieldType FieldTypeFromSqlType(int sqlType, long long columnSize, int decimalDigits, bool enableBCD) {
  // Strictly greater: a SQL_VARCHAR of 8000 stays ftString, one of 8001 becomes ftMemo.
  bool isLong = columnSize > kLongColumnSize;
  // A size of zero or less counts as unknown and makes a blob here; text of such a size keeps its
  // ordinary string type.
  if ((sqlType == SQL_BINARY || sqlType == SQL_VARBINARY) && (columnSize <= 0 || isLong)) return ftBlob;
  if ((sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR) && isLong)
    return ftMemo;
  switch (sqlType) {
    case SQL_CHAR: return ftFixedChar;
    case SQL_VARCHAR: return ftString;
    case SQL_WCHAR: case SQL_WVARCHAR: return ftWideString;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: return ftMemo;
    case SQL_BIT: return ftBoolean;
    case SQL_TINYINT: case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return ftFloat;
    // Only the scale decides, not the precision: with enableBCD on, scale 4 gives ftBCD and scale
    // 5 gives ftFloat.
    case SQL_DECIMAL: case SQL_NUMERIC: return enableBCD && decimalDigits <= 4 ? ftBCD : ftFloat;
    // The date and time cases take both the ODBC 3 and the older ODBC 2 codes;
    // SqlTypeFromFieldType answers with the ODBC 3 ones.
    case SQL_TYPE_DATE: case SQL_DATE: return ftDate;
    case SQL_TYPE_TIME: case SQL_TIME: return ftTime;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return ftDateTime;
    case SQL_BINARY: return ftBytes;
    case SQL_VARBINARY: return ftVarBytes;
    case SQL_LONGVARBINARY: return ftBlob;
    case SQL_GUID: return ftGuid;
    default: return ftUnknown;
  }
}

// Not an exact inverse of FieldTypeFromSqlType: SQL_TINYINT comes back as SQL_SMALLINT, and
// SQL_LONGVARCHAR as SQL_WLONGVARCHAR.
int SqlTypeFromFieldType(TFieldType t) {
  switch (t) {
    case ftString: return SQL_VARCHAR;
    case ftFixedChar: return SQL_CHAR;
    case ftWideString: return SQL_WVARCHAR;
    case ftMemo: case ftFmtMemo: case ftOraClob: return SQL_WLONGVARCHAR;
    case ftBoolean: return SQL_BIT;
    case ftSmallint: case ftWord: return SQL_SMALLINT;
    case ftInteger: case ftAutoInc: return SQL_INTEGER;
    case ftLargeint: return SQL_BIGINT;
    case ftFloat: return SQL_DOUBLE;
    case ftCurrency: case ftBCD: case ftFMTBcd: return SQL_NUMERIC;
    case ftDate: return SQL_TYPE_DATE;
    case ftTime: return SQL_TYPE_TIME;
    case ftDateTime: case ftTimeStamp: return SQL_TYPE_TIMESTAMP;
    case ftBytes: return SQL_BINARY;
    case ftVarBytes: return SQL_VARBINARY;
    case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
      return SQL_LONGVARBINARY;
    case ftGuid: return SQL_GUID;
    // Unlisted types, ftUnknown among them, bind as wide text instead of failing.
    default: return SQL_WVARCHAR;
  }
}

// Project files keep these numbers, so changing one would change how saved parameters compare with
// it.
int ProviderTypeFromFieldType(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftWord: return 2;
    case ftInteger: case ftAutoInc: return 3;
    case ftFloat: return 5;
    case ftCurrency: return 6;
    case ftBoolean: return 11;
    case ftLargeint: return 20;
    case ftGuid: return 72;
    case ftBytes: return 128;
    case ftFixedChar: return 129;
    case ftBCD: case ftFMTBcd: return 131;
    case ftDate: return 133;
    case ftTime: return 134;
    case ftDateTime: case ftTimeStamp: return 135;
    case ftString: return 200;
    case ftMemo: case ftFmtMemo: case ftOraClob: return 203;
    case ftWideString: return 202;
    case ftVarBytes: return 204;
    case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob: return 205;
    default: return 0;
  }
}

}  // namespace vr
