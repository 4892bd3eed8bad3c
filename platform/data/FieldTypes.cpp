// Names and groupings of the field types.
#include "platform/data/FieldTypes.h"

namespace vr {

const char* FieldTypeName(TFieldType t) {
  // The enum's number is the index, so the order here must follow TFieldType: ftGuid is 35 and
  // entry 35 is "Guid". A kind added at the end needs its name added here together with the move
  // of kLastFieldType, or the lookup below would read past the table.
  static const char* const kNames[] = {
      "Unknown", "String",   "Smallint",  "Integer",    "Word",      "Boolean",   "Float",      "Currency",
      "BCD",     "Date",     "Time",      "DateTime",   "Bytes",     "VarBytes",  "AutoInc",    "Blob",
      "Memo",    "Graphic",  "FmtMemo",   "ParadoxOle", "DBaseOle",  "TypedBinary", "Cursor",   "FixedChar",
      "WideString", "Largeint", "ADT",    "Array",      "Reference", "DataSet",   "OraBlob",    "OraClob",
      "Variant", "Interface", "IDispatch", "Guid",      "TimeStamp", "FMTBcd"};
  // TFieldType is unsigned, so this one upper bound covers every bad number: 38 or 200 gives
  // "Unknown" instead of an out-of-range read.
  return t <= kLastFieldType ? kNames[t] : "Unknown";
}

bool IsTextFieldType(TFieldType t) {
  switch (t) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo: case ftOraClob: case ftGuid:
      return true;
    default:
      return false;
  }
}

bool IsIntegerFieldType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool IsFloatFieldType(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd; }

bool IsDateTimeFieldType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }

bool IsBinaryFieldType(TFieldType t) {
  switch (t) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
      return true;
    default:
      return false;
  }
}

// The groups overlap, so a caller that tests several must mind the order: ftMemo is both text and
// blob, ftGraphic both binary and blob, while ftBytes is binary but no blob.
bool IsBlobFieldType(TFieldType t) {
  switch (t) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
      return true;
    default:
      return false;
  }
}

}  // namespace vr
