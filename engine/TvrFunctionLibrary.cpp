// TvrFunctionLibrary.
#include "engine/TvrFunctionLibrary.h"

#include "engine/EngineState.h"
#include "engine/TvrParser.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

bool TvrFunctionLibrary::OnFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                    Variant& value) {
  // The position in List becomes the number DoFunction receives, so reordering List renumbers the
  // functions.
  int i = List.IndexOf(name);
  if (i < 0) return false;
  DoFunction(i, p1, p2, p3, value);
  return true;
}

Variant TvrFunctionLibrary::Calc(const Variant& argText) {
  TvrParser* p = Engine().GlobalParser;
  if (!p) throw Exception("The expression parser is not running");
  // A null, empty or blank argument gives 0 without reaching the parser, but a missing parser has
  // already thrown by then.
  AnsiString text = argText.IsNullOrEmpty() ? AnsiString() : argText.AsString();
  if (Trim(text).empty()) return Variant(0);
  return p->Calculate(text);
}

}  // namespace vr
