// TvrFunctionSplitter: finds the calls of chosen functions (the aggregate
// functions) in expressions before a report is built, expanding report
// variables and bracketed parts on the way.
#pragma once

#include "engine/TvrParser.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TvrVariables;

// Bracketed parts and variables expanded inside one another; deeper (a
// variable that names itself) raises ECalcError.
inline constexpr int kMaxSplitNesting = 64;

class TvrFunctionSplitter {
 public:
  // None of the lists is owned; variables may be null.
  TvrFunctionSplitter(TStringList* matchFuncs, TStringList* splitTo, TvrVariables* variables);
  TvrFunctionSplitter(const TvrFunctionSplitter&) = delete;
  TvrFunctionSplitter& operator=(const TvrFunctionSplitter&) = delete;

  // Adds to SplitTo the text of every call of a MatchFuncs function in expr
  // (names without regard to case), looking inside arguments, bracketed
  // parts and the expressions of the variables expr names.
  void Split(const AnsiString& expr);

 protected:
  TStringList* MatchFuncs;   // function names to find
  TStringList* SplitTo;      // receives each call found
  TvrParser Parser;          // for its scanning helpers
  TvrVariables* Variables;   // report variables: name -> expression

 private:
  int nesting_ = 0;
};

}  // namespace vr
