// The aggregate-function splitter.
#include "engine/TAggregateFunctionsSplitter.h"

#include "engine/FindBracketedExpression.h"
#include "engine/TvrInterpretator.h"

namespace vr {

// Collects calls of five aggregate functions into one list. Memo text goes bracket by bracket to
// the inherited Split, while a compiled script goes to a temporary interpreter that receives the
// same names, target list and variables.
TAggregateFunctionsSplitter::TAggregateFunctionsSplitter(TStringList* splitTo, TvrVariables* variables)
    : TvrFunctionSplitter(nullptr, splitTo, variables) {
  for (const char* name : {"AVG", "COUNT", "MAX", "MIN", "SUM"}) aggregateNames_.Add(name);
  // The base is constructed before aggregateNames_ exists, so it starts without a list and gets
  // this one here.
  MatchFuncs = &aggregateNames_;
}

void TAggregateFunctionsSplitter::SplitMemo(const AnsiString& line) {
  const int n = static_cast<int>(line.size());
  int i = 1;
  while (i <= n) {
    char c = line[static_cast<size_t>(i - 1)];
    if (c != '[') {
      // Stepping by whole characters keeps a trail byte equal to '[' from opening an expression.
      i += static_cast<int>(CharLength(line, static_cast<size_t>(i - 1)));
      continue;
    }
    int start = i, close = 0;
    FindBracketedExpression(line, start, close);
    int end = close <= n ? close : n;
    Split(line.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1)));
    i = close + 1;
  }
}

void TAggregateFunctionsSplitter::SplitMemoLines(const TStringList& lines) {
  for (int i = 0; i < lines.Count(); ++i) SplitMemo(lines[i]);
}

void TAggregateFunctionsSplitter::SplitScript(const TStringList& compiledScript) {
  if (compiledScript.Count() == 0) return;
  TvrInterpretator interpreter;
  interpreter.SplitExpressions(compiledScript, MatchFuncs, SplitTo, Variables);
}

}  // namespace vr
