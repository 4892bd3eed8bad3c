// Fuzz target: expression texts from templates. The bytes are converted to
// postfix and evaluated, run as a postfix text of their own, scanned for
// bracketed parts and split for aggregate calls. Any exception of the
// engine is an accepted answer; a crash, a hang or a write out of bounds is not.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/FindBracketedExpression.h"
#include "engine/TAggregateFunctionsSplitter.h"
#include "engine/TvrParser.h"
#include "engine/TvrVariables.h"
#include "platform/rtl/TStringList.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnsiString text(reinterpret_cast<const char*>(data), size);
  TvrParser parser;
  parser.OnGetValue = [](const AnsiString& name, Variant& value) {
    if (name.size() == 1) value = Variant(static_cast<int>(name[0]));
    else if (name.size() == 2) value = Variant(name);
    else if (name.size() == 3) value = Variant::Null();
  };
  parser.OnCallFunction = [&parser](const AnsiString& name, const Variant& p1, const Variant&, const Variant&,
                                    Variant& value) {
    if (name == "EVAL") value = parser.Calculate(p1.AsString());  // callbacks that evaluate again
  };
  try {
    parser.Calculate(text);
  } catch (const std::exception&) {
  }
  try {
    parser.EvaluatePostfix(text);
  } catch (const std::exception&) {
  }
  int start = 1, pos = 0;
  while (start <= static_cast<int>(text.size())) {
    FindBracketedExpression(text, start, pos);
    start = pos + 1;
  }
  TStringList found;
  TvrVariables variables;
  variables.SetVariable("V", Variant("SUM([V]) + [W]"));
  variables.SetVariable("W", Variant("[V]"));
  TAggregateFunctionsSplitter splitter(&found, &variables);
  try {
    splitter.SplitMemo(text);
  } catch (const std::exception&) {
  }
  return 0;
}
