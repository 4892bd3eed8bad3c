// The added function library.
#include "engine/TAddFunctionLibrary.h"
#include "engine/EngineContext.h"

#include <cmath>

#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrInterpretator.h"
#include "engine/vrFuncRoutines.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// Adds text, number and date functions to the expression language. The constructor registers the
// names and their localized descriptions; DoFunction then receives a function's number, evaluates
// the arguments that function needs and stores the result. That number is the position in the
// table below, so a name inserted or moved here means renumbering the cases of DoFunction. Two
// functions, DATEDIFF and SWAP, deliver their result by running script assignments instead. The
// script runner and the date format are shared through the current engine context.
const char* const kNames[] = {
    "ABS",          "CHR",          "COMPARESTR",    "CREATEDATE",   "CREATENUM",    "CREATESTR",
    "DATEDIFF",     "DATETOSTR",    "DAYSPERMONTH",  "DELETE",       "ENDPOS",       "EXTRACTWORD",
    "FIRSTDAYOFNEXTMONTH", "FIRSTDAYOFPREVMONTH", "INCDATE", "INCDAY", "INCMONTH",   "INCTIME",
    "INCYEAR",      "INSERT",       "ISLEAPYEAR",    "ISRANGEDATE",  "ISRANGENUM",   "ISWORDPRESENT",
    "LASTDAYOFPREVMONTH", "LEFTCOPY", "NPOS",        "PADCENTER",    "PADLEFT",      "PADRIGHT",
    "REPLACESTR",   "REPLICATE",    "RIGHTCOPY",     "STRTODATEDEF", "STRTOFLOAT",   "STRTOFLOATDEF",
    "STRTOINT",     "STRTOINTDEF",  "SWAP",          "TIMETOSTR",    "TRIMLEFT",     "TRIMRIGHT",
    "VALIDDATE",    "VALIDFLOAT",   "VALIDINT",      "WORDCOUNT",    "WORDPOSITION"};

// Description texts 55801.. in the order of their table, with the category.
struct Desc {
  const char* name;
  int text;
  int category;  // 0: the fixed text "SQL"
};
// These are ids of localized texts too: the constructor loads the category's caption with them.
constexpr int kStr = 55351, kNum = 55353, kDate = 55350, kOther = 55352;
// Ordered by text id and tied to the functions by name, so unlike kNames this table's order does
// not affect which function runs.
const Desc kDescs[] = {
    {"ISWORDPRESENT", 55801, kStr}, {"WORDPOSITION", 55802, kStr}, {"EXTRACTWORD", 55803, kStr},
    {"WORDCOUNT", 55804, kStr},     {"NPOS", 55805, kStr},         {"REPLACESTR", 55806, kStr},
    {"TRIMRIGHT", 55807, kStr},     {"TRIMLEFT", 55808, kStr},     {"DELETE", 55809, kStr},
    {"INSERT", 55810, kStr},        {"DATETOSTR", 55811, kStr},    {"TIMETOSTR", 55812, kStr},
    {"REPLICATE", 55813, kStr},     {"PADLEFT", 55814, kStr},      {"PADRIGHT", 55815, kStr},
    {"PADCENTER", 55816, kStr},     {"ENDPOS", 55817, kStr},       {"LEFTCOPY", 55818, kStr},
    {"RIGHTCOPY", 55819, kStr},     {"COMPARESTR", 55820, kStr},   {"CHR", 55821, kStr},
    {"VALIDINT", 55822, kNum},      {"VALIDFLOAT", 55823, kNum},   {"STRTOFLOATDEF", 55824, kNum},
    {"STRTOINTDEF", 55825, kNum},   {"STRTOINT", 55826, kNum},     {"STRTOFLOAT", 55827, kNum},
    {"ISRANGENUM", 55828, kNum},    {"DATEDIFF", 55829, kDate},    {"INCDATE", 55830, kDate},
    {"INCTIME", 55831, kDate},      {"DAYSPERMONTH", 55832, kDate}, {"FIRSTDAYOFNEXTMONTH", 55833, kDate},
    {"FIRSTDAYOFPREVMONTH", 55834, kDate}, {"LASTDAYOFPREVMONTH", 55835, kDate}, {"INCDAY", 55836, kDate},
    {"INCYEAR", 55837, kDate},      {"ISRANGEDATE", 55838, kDate}, {"STRTODATEDEF", 55839, kDate},
    {"VALIDDATE", 55840, kDate},    {"INCMONTH", 55841, kDate},    {"ISLEAPYEAR", 55842, kDate},
    {"CREATEDATE", 55843, 0},       {"CREATESTR", 55844, 0},       {"CREATENUM", 55845, 0},
    {"SWAP", 55846, kOther},        {"ABS", 55847, kNum},
};

// Null and empty values become an empty text here, before AsString is asked to convert them.
AnsiString Str(const Variant& v) { return v.IsNullOrEmpty() ? AnsiString() : v.AsString(); }
// A variable name as written in the call, without the blanks around it.
AnsiString Written(const Variant& argText) { return Trim(Str(argText)); }

// Runs one statement with the engine's shared interpreter (or the installed
// runner), so that it assigns report variables as any script would.
void Run(const AnsiString& statement) {
  if (statement.empty()) return;
  // An installed runner replaces the interpreter completely: the statement is not compiled here,
  // and errors are the runner's to report.
  if (auto& run = TAddFunctionLibrary::ScriptRunner()) {
    run(statement);
    return;
  }
  TvrInterpretator* interp = Engine().GlobalInterpreter;
  // Without a runner or an interpreter the statement is dropped silently, so DATEDIFF and SWAP
  // then change nothing.
  if (!interp) return;
  TStringList script, compiled, errors;
  script.Add(statement);
  interp->PrepareScript(script, compiled, errors);
  // Thrown before DoScript, so a statement that failed to compile is not executed; only the first
  // message reaches the caller.
  if (errors.Count() > 0) throw ECalcError(errors[0]);
  interp->DoScript(compiled);
}

}  // namespace

namespace {
// One instance per engine context; the accessors below return references into it, so assigning
// through them changes the setting for that whole context.
struct TAddedFunctionsPart {
  std::function<void(const AnsiString&)> ScriptRunner;
  AnsiString FormatDate;
};
}  // namespace

// Per context: a report's script sets them.
std::function<void(const AnsiString&)>& TAddFunctionLibrary::ScriptRunner() {
  return CurrentContextPart<TAddedFunctionsPart>().ScriptRunner;
}

AnsiString& TAddFunctionLibrary::FormatDate() { return CurrentContextPart<TAddedFunctionsPart>().FormatDate; }

TAddFunctionLibrary::TAddFunctionLibrary() {
  for (const char* n : kNames) List.Add(n);
  for (const auto& d : kDescs)
    AddFunctionDesc(d.name, d.category ? LoadLocaleStr(d.category) : AnsiString("SQL"), LoadLocaleStr(d.text));
}

void TAddFunctionLibrary::DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3,
                                     Variant& value) {
  // The result of an unknown number, and also of DATEDIFF and SWAP, which set no value of their
  // own.
  value = Variant(0);
  // Each helper evaluates an argument through Calc when it is called, so a case evaluates just the
  // arguments it names. Arguments that are variable names must bypass these helpers and use
  // Written.
  auto S = [](const Variant& a) { return Str(Calc(a)); };
  auto I = [](const Variant& a) { return Calc(a).AsInteger(); };
  auto F = [](const Variant& a) { return Calc(a).AsFloat(); };
  auto D = [](const Variant& a) { return Calc(a).AsDateTime(); };
  auto Date = [](TDateTime d) { return Variant::FromDateTime(d); };
  switch (fno) {
    case 0: value = Variant(std::fabs(F(p1))); break;
    // Only the low byte counts: 321 & 255 = 65 gives the letter A.
    case 1: value = Variant(AnsiString(1, static_cast<char>(I(p1) & 0xFF))); break;
    case 2: value = Variant(CompareStrPos(S(p1), S(p2))); break;
    case 3: value = Variant(CreateDate(S(p1), FormatDate())); break;
    case 4: value = Variant(CreateNum(S(p1))); break;
    case 5: value = Variant(CreateStr(S(p1))); break;
    case 6: {
      AnsiString diff = DateDiffText(D(p1), D(p2));
      // The third argument is the name of the variable to fill, taken as written. For X the
      // statement is X:='...' with the difference as a quoted text.
      Run(Written(p3) + ":='" + diff + "'");
      break;
    }
    case 7: value = Variant(DateToStr(D(p1))); break;
    case 8: value = Variant(DaysPerMonth(I(p1), I(p2))); break;
    case 9: value = Variant(DeleteStr(S(p1), I(p2), I(p3))); break;
    case 10: value = Variant(EndPos(S(p1), S(p2))); break;
    case 11: value = Variant(ExtractWord(I(p1), S(p2), S(p3))); break;
    case 12: value = Date(FirstDayOfNextMonth(D(p1))); break;
    case 13: value = Date(FirstDayOfPrevMonth(D(p1))); break;
    case 14: value = Date(IncDateText(D(p1), S(p2))); break;
    case 15: value = Date(D(p1) + I(p2)); break;
    // IncDate takes its counts after the date; months go in the second and, for INCYEAR below,
    // years in the third, with the others left at 0.
    case 16: value = Date(IncDate(D(p1), 0, I(p2), 0)); break;
    case 17: value = Date(IncTimeText(D(p1), S(p2))); break;
    case 18: value = Date(IncDate(D(p1), 0, 0, I(p2))); break;
    case 19: value = Variant(InsertStr(S(p1), S(p2), I(p3))); break;
    case 20: value = Variant(IsLeapYear(I(p1))); break;
    case 21: {
      TDateTime a = D(p1), b = D(p2), c = D(p3);
      value = Variant(a <= c && c <= b);
      break;
    }
    // The bounds come first and the tested value last, both ends included: 1, 10, 10 is true.
    // Bounds given in reverse, as in 10, 1, 5, give false.
    case 22: {
      double a = F(p1), b = F(p2), c = F(p3);
      value = Variant(a <= c && c <= b);
      break;
    }
    case 23: value = Variant(IsWordPresent(S(p1), S(p2), S(p3))); break;
    case 24: value = Date(LastDayOfPrevMonth(D(p1))); break;
    case 25: value = Variant(LeftCopy(S(p1), I(p2))); break;
    case 26: value = Variant(NPos(S(p1), S(p2), I(p3))); break;
    case 27: value = Variant(PadCenter(S(p1), I(p2), S(p3))); break;
    case 28: value = Variant(PadLeft(S(p1), I(p2), S(p3))); break;
    case 29: value = Variant(PadRight(S(p1), I(p2), S(p3))); break;
    case 30: value = Variant(ReplaceStr(S(p1), S(p2), S(p3))); break;
    case 31: value = Variant(Replicate(S(p1), I(p2))); break;
    case 32: value = Variant(RightCopy(S(p1), I(p2))); break;
    // The fallback is evaluated before the call, even when the text turns out to be a valid date;
    // the other two Def functions work alike.
    case 33: value = Date(StrToDateDef(S(p1), D(p2))); break;
    case 34: value = Variant(StrToFloat(S(p1))); break;
    case 35: value = Variant(StrToFloatDef(S(p1), F(p2))); break;
    case 36: value = Variant(StrToInt(S(p1))); break;
    case 37: value = Variant(StrToIntDef(S(p1), I(p2))); break;
    case 38: {
      // Both arguments are variable names, not values. For A and B the statements are MTV2FR := A,
      // A := B, B := MTV2FR; the order matters, since the second overwrites A. MTV2FR is an
      // ordinary script name, so a report's own variable of that name would be overwritten.
      AnsiString a = Written(p1), b = Written(p2);
      Run("MTV2FR := " + a);
      Run(a + " := " + b);
      Run(b + " := MTV2FR");
      break;
    }
    case 39: value = Variant(TimeToStr(D(p1))); break;
    case 40: value = Variant(TrimLeft(S(p1))); break;
    case 41: value = Variant(TrimRight(S(p1))); break;
    case 42: value = Variant(ValidDate(S(p1))); break;
    case 43: value = Variant(ValidFloat(S(p1))); break;
    case 44: value = Variant(ValidInt(S(p1))); break;
    case 45: value = Variant(WordCount(S(p1), S(p2))); break;
    case 46: value = Variant(WordPosition(I(p1), S(p2), S(p3))); break;
    default: break;
  }
}

// Creating the component resets the format for the whole context, including one set earlier
// through another component.
TvrAddFunctionLibrary::TvrAddFunctionLibrary(TComponent* owner) : TComponent(owner) {
  TAddFunctionLibrary::FormatDate().clear();
}

// The component keeps its own copy, but CREATEDATE reads the context's, so the last component to
// set a format decides.
void TvrAddFunctionLibrary::SetFormatDate(const AnsiString& f) {
  formatDate_ = f;
  TAddFunctionLibrary::FormatDate() = f;
}

}  // namespace vr
