// TvrInterpretator: the script language of report objects, bands and pages.
//
// PrepareScript compiles a script (source lines) into a list of lines of four
// kinds; DoScript runs such a list. Every expression of the compiled form is a
// postfix text of TvrParser. A line's first byte gives its kind:
//   1, target low, target high, condition   jump to target when the condition
//                                           equals 0, else go on
//   2, target low, target high              jump to target
//   3, expression                           evaluate and drop the value (a
//                                           procedure call); EXIT(0) ends the script
//   name, space, expression                 assign the value to the variable
// Targets are 0-based line indexes; a target at or beyond the end (an
// undefined goto label gets kNoScriptTarget) ends the script.
//
// The base class resolves no names: GetValue, SetValue and CallFunction do
// nothing; the report's interpreter overrides them. Compile errors are
// English lines "Line <line>/<column>: <message>" in Errors, never
// exceptions; run-time errors raise from the parser and are not caught here.
#pragma once

#include "engine/TvrParser.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TvrVariables;

// Compiled line kinds.
inline constexpr char kScriptCondJump = 1;
inline constexpr char kScriptJump = 2;
inline constexpr char kScriptCall = 3;
// Limits of one compilation.
inline constexpr size_t kMaxScriptBytes = 32000;  // joined source, one line end per line
inline constexpr int kMaxScriptLabels = 101;
inline constexpr size_t kMaxScriptLabelName = 15;  // digits and the colon
inline constexpr int kMaxScriptLines = 65535;      // compiled lines (targets are 16-bit)
inline constexpr int kNoScriptTarget = 65535;      // never a line: jumping there ends the script
inline constexpr int kMaxScriptNesting = 200;      // statements and brackets inside one another

class TvrInterpretator {
 public:
  TvrInterpretator();
  virtual ~TvrInterpretator();
  TvrInterpretator(const TvrInterpretator&) = delete;
  TvrInterpretator& operator=(const TvrInterpretator&) = delete;

  virtual void GetValue(const AnsiString& name, Variant& value);
  // name as written in the script (for SETARRAY assignments see CallFunction).
  virtual void SetValue(const AnsiString& name, const Variant& value);
  virtual void CallFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                            Variant& value);
  // Compiled and Errors are cleared first; Source and Compiled may be the
  // same list. Compilation failed when Errors is not empty (what was compiled
  // up to the error stays in Compiled).
  virtual void PrepareScript(const TStringList& source, TStringList& compiled, TStringList& errors);
  virtual void DoScript(const TStringList& compiled);

  // Runs a function splitter with these lists over the expression of every
  // compiled line.
  void SplitExpressions(const TStringList& compiled, TStringList* matchFuncs, TStringList* splitTo,
                        TvrVariables* variables);

  TvrParser& Parser() { return parser_; }

 private:
  TvrParser parser_;
};

}  // namespace vr
