// The standard function library: string, date, number, dialog and aggregate
// functions of expressions.
#pragma once

#include <functional>

#include "engine/TvrFunctionLibrary.h"

namespace vr {

// Aggregate codes stored in an aggregate key.
inline constexpr char kAggSum = 11;
inline constexpr char kAggMin = 12;
inline constexpr char kAggMax = 13;
inline constexpr char kAggAvg = 14;
inline constexpr char kAggCount = 15;

// An aggregate call as the library hands it to the band engine: the code,
// the expression text (empty for COUNT), the band name and the flag text.
struct TvrAggregateCall {
  char Code = kAggSum;
  AnsiString Expression;
  AnsiString BandName;
  AnsiString Flag;
};

// The band engine answers aggregate calls: while a page is prepared it
// registers them, while the page is built it reads the collected value.
// Without it (no build running) an aggregate gives the text "0".
using TvrAggregateHook = std::function<void(const TvrAggregateCall& call, Variant& value)>;
TvrAggregateHook& AggregateHook();

// The key under which a band keeps an aggregate's value: band part, chr(1),
// code, chr(1), expression, chr(1), flag, chr(1).
AnsiString AggregateKey(const AnsiString& bandPart, char code, const AnsiString& expression, const AnsiString& flag);

class TvrStdFunctionLibrary : public TvrFunctionLibrary {
 public:
  VR_CLASS_NAME(TvrStdFunctionLibrary)
  TvrStdFunctionLibrary();
  void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3, Variant& value) override;
};

// The database library: FIELDISNULL, true when the field named by its
// argument holds Null or cannot be found. Tests may install a lookup of
// their own in FieldIsNullHook.
class TDatabaseFunctionLibrary : public TvrFunctionLibrary {
 public:
  VR_CLASS_NAME(TDatabaseFunctionLibrary)
  TDatabaseFunctionLibrary();
  void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3, Variant& value) override;
  static std::function<bool(const AnsiString& path)>& FieldIsNullHook();
};

// Formats a text with an edit mask: the mask, then optional fields
// ";save literals;blank". Mask places: "0" digit, "9" optional digit, "#",
// "L", "l", "A", "a", "C", "c" take one character of the text; "\" makes
// the next character literal; ">" upper case, "<" lower case, "<>" as typed;
// "!" lays the text from the end of the mask; "_" is a blank and "/" the
// date separator; other characters are literal. With save literals "0" the
// text holds the data characters only; otherwise the literals it holds are
// passed over. A place the text does not reach shows the blank character
// ("_" unless the last field names another); characters beyond the mask
// are kept.
AnsiString FormatMaskText(const AnsiString& mask, const AnsiString& text);

}  // namespace vr
