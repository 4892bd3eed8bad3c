// TAggregateFunctionsSplitter: the function splitter that finds the calls of
// the aggregate functions (AVG, COUNT, MAX, MIN, SUM) in text-object lines
// and compiled scripts, so that the report can prepare them before a build.
#pragma once

#include "engine/TvrFunctionSplitter.h"

namespace vr {

class TAggregateFunctionsSplitter : public TvrFunctionSplitter {
 public:
  // variables: the current report's data-dictionary variables (may be null).
  explicit TAggregateFunctionsSplitter(TStringList* splitTo, TvrVariables* variables = nullptr);

  // Passes every bracketed part of the line, with its brackets, to Split.
  void SplitMemo(const AnsiString& line);
  void SplitMemoLines(const TStringList& lines);
  // Splits the expressions of a compiled script.
  void SplitScript(const TStringList& compiledScript);

 private:
  TStringList aggregateNames_;  // MatchFuncs, owned here
};

}  // namespace vr
