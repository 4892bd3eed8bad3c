// The names that expressions and scripts see besides the report's own: the
// script variables, the named constants, the system variable names, the
// value being formatted, and the report's script interpreter.
#pragma once

#include "engine/TvrInterpretator.h"
#include "engine/TvrVariables.h"

namespace vr {

struct TvrNameState {
  TvrVariables ScriptVariables;  // sorted; lives as long as the engine context
  TvrVariables ConstantsList;    // sorted; filled once
  Variant CurValue;              // the value the text object being formatted computed
  int32_t CurFormatCode = 0;     // the format word and text CurValue was formatted with
  AnsiString CurFormatText;
  AnsiString EvaluatingName;     // the name being evaluated as an expression
  TvrNameState();
};

// The current engine context's.
TvrNameState& NameState();

// The system variable names, in their order (one entry is empty).
inline constexpr int kSystemVariableCount = 18;
extern const char* const SystemVariableNames[kSystemVariableCount];

// Fills a list with the named constants of expressions and scripts.
void FillConstantsList(TvrVariables& list);

// The report's interpreter: reads and calls go to the global parser's
// callbacks, writes to script variables, the dictionary, the build and the
// objects' properties.
class TInterpretator : public TvrInterpretator {
 public:
  void GetValue(const AnsiString& name, Variant& value) override;
  void SetValue(const AnsiString& name, const Variant& value) override;
  void CallFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& value) override;
};

}  // namespace vr
