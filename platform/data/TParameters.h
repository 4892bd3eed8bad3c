// Parameters of queries and stored procedures: name, data type, direction
// and value. Values are always bound to the statement, never spliced into
// its text.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/FieldTypes.h"
#include "platform/rtl/Variant.h"

namespace vr {

enum TParameterDirection : uint8_t { pdUnknown = 0, pdInput = 1, pdOutput = 2, pdInputOutput = 3, pdReturnValue = 4 };

struct TParameter {
  AnsiString Name;
  TFieldType DataType = ftUnknown;  // ftUnknown: taken from the value
  TParameterDirection Direction = pdInput;
  int Size = 0;       // characters or bytes of an output text or bytes value (0: a default)
  int Precision = 0;
  int NumericScale = 0;
  Variant Value;      // Null or Empty binds SQL NULL
  uint8_t Attributes = 0;  // stored flags: paSigned, paNullable, paLong
};

// Parameter attribute flags as stored designs keep them.
inline constexpr uint8_t paSigned = 1;
inline constexpr uint8_t paNullable = 2;  // designs also mark "value from an expression" with it
inline constexpr uint8_t paLong = 4;

class TParameters {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParameter& Items(int i) { return *items_.at(static_cast<size_t>(i)); }
  const TParameter& Items(int i) const { return *items_.at(static_cast<size_t>(i)); }
  // Names compare without regard to case.
  TParameter* FindParam(std::string_view name);
  // EDatabaseError when absent.
  TParameter& ParamByName(std::string_view name);
  TParameter& AddParameter();
  TParameter& CreateParameter(const AnsiString& name, TFieldType type, TParameterDirection dir, int size,
                              const Variant& value);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TParameter>> items_;
};

// Replaces every ":name" marker of an SQL text by '?' and lists the names in
// marker order (a name may repeat). Markers are not seen inside quoted texts
// and names ('...', "...", [...]), inside comments (-- and /* */), in "::"
// (a cast) or before '='. Names are letters, digits, '_' and double-byte
// characters, or a double-quoted text (":"a b"").
AnsiString ParseSqlParameters(std::string_view sql, std::vector<AnsiString>& names);

// Sets the parameter's value from a text by its data type: text types (and
// arrays) take the text, whole numbers their number (64-bit for big
// integers), floating and decimal types theirs, dates and date-times their
// date; a text that does not convert gives 0, or today for a date. Answers
// false, leaving the value, for another type (ftUnknown among them).
bool SetParameterFromText(TParameter& p, const AnsiString& text);

}  // namespace vr
