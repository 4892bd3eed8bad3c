// Field types of data sets and parameters.
//
// The numbers are the ones stored files carry (report templates, data-source
// records, parameter lists), so they never change: add new kinds at the end.
#pragma once

#include <cstdint>

namespace vr {

enum TFieldType : uint8_t {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,
  ftVarBytes = 13,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftGraphic = 17,
  ftFmtMemo = 18,
  ftParadoxOle = 19,
  ftDBaseOle = 20,
  ftTypedBinary = 21,
  ftCursor = 22,
  ftFixedChar = 23,
  ftWideString = 24,
  ftLargeint = 25,
  ftADT = 26,
  ftArray = 27,
  ftReference = 28,
  ftDataSet = 29,
  ftOraBlob = 30,
  ftOraClob = 31,
  ftVariant = 32,
  ftInterface = 33,
  ftIDispatch = 34,
  ftGuid = 35,
  ftTimeStamp = 36,
  ftFMTBcd = 37,
};

inline constexpr int kLastFieldType = ftFMTBcd;

// The type's name without its "ft" prefix ("String", "Integer", ...).
const char* FieldTypeName(TFieldType t);

// Kinds whose values are held as text (CP936).
bool IsTextFieldType(TFieldType t);
// Whole-number kinds (held as 64-bit integers).
bool IsIntegerFieldType(TFieldType t);
// Kinds with a fractional number value (held as double).
bool IsFloatFieldType(TFieldType t);
// Date, time and date-time kinds (held as TDateTime).
bool IsDateTimeFieldType(TFieldType t);
// Kinds whose values are raw bytes (fixed and variable bytes, blobs).
bool IsBinaryFieldType(TFieldType t);
// The large-object kinds: blob, memo, graphic, formatted memo, the two OLE
// kinds and typed binary (also the two Oracle large objects).
bool IsBlobFieldType(TFieldType t);

}  // namespace vr
