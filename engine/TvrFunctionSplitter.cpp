// The function splitter.
#include "engine/TvrFunctionSplitter.h"

#include "engine/FindBracketedExpression.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrVariables.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

constexpr int kSNestedTooDeeply = 56423;

// A variable's expression as text; values that have none give the empty text.
AnsiString ExpressionOf(const Variant& v) {
  // An array has no single expression to scan, so it counts as empty and Split returns at once on
  // it.
  if (v.IsNullOrEmpty() || v.IsArray()) return {};
  return v.AsString();
}

bool IsStepOver(char c) {
  switch (c) {
    case ' ': case '\r': case '*': case '+': case '-': case '/': case '<': case '=': case '>': case ';':
      return true;
    default:
      return false;
  }
}

}  // namespace

TvrFunctionSplitter::TvrFunctionSplitter(TStringList* matchFuncs, TStringList* splitTo, TvrVariables* variables)
    : MatchFuncs(matchFuncs), SplitTo(splitTo), Variables(variables) {}

void TvrFunctionSplitter::Split(const AnsiString& expr) {
  if (nesting_ >= kMaxSplitNesting) throw ECalcError(LoadLocaleStr(kSNestedTooDeeply));
  // The destructor lowers the count on early returns and exceptions too, so a failed Split leaves
  // the splitter usable for the next expression.
  struct Guard {
    int& n;
    explicit Guard(int& nesting) : n(nesting) { ++n; }
    ~Guard() { --n; }
  } guard(nesting_);

  AnsiString s = Trim(expr);
  if (s.empty()) return;
  const int n = static_cast<int>(s.size());
  auto variableIndex = [&](const AnsiString& name) {
    return Variables && !name.empty() ? Variables->IndexOf(name) : -1;
  };
  // Positions count from 1, hence the k - 1 in each index into s.
  int pos = 1;
  while (pos <= n) {
    int k = pos;
    while (k <= n && static_cast<unsigned char>(s[static_cast<size_t>(k - 1)]) <= ' ') ++k;
    if (k > n) break;
    if (s[static_cast<size_t>(k - 1)] == '\'') {
      // A text literal holds no call, whatever it spells; the expression
      // goes on after it ('Total ' + STR(SUM([X])) still finds the SUM).
      TvrParser::ReadQuotedText(s, k);
      pos = k;
      continue;
    }
    if (s[static_cast<size_t>(k - 1)] == '[') {
      int start = k, close = 0;
      AnsiString inner = FindBracketedExpression(s, start, close);
      int v = variableIndex(inner);
      // A bracketed variable name is replaced by its expression: with Total defined as SUM([X]),
      // [Total] scans SUM([X]). Other bracketed text is scanned as it stands.
      Split(v >= 0 ? ExpressionOf(Variables->GetValue(v)) : inner);
      pos = close + 1;
      continue;
    }
    AnsiString word = TvrParser::ReadIdentifier(s, k);
    char next = k <= n ? s[static_cast<size_t>(k - 1)] : '\0';
    if (next == '(') {
      AnsiString p1, p2, p3;
      try {
        TvrParser::ReadArguments(s, k, p1, p2, p3);
      } catch (const ECalcError&) {
        return;  // never closes: evaluation reports it
      }
      // Arguments go first, so inner calls are added before the outer one: with both names listed,
      // SUM(MAX([A])) adds MAX([A]), then the whole SUM call.
      Split(p1);
      Split(p2);
      Split(p3);
      // The added text runs from the name at pos up to, but not including, k, where reading the
      // arguments stopped.
      if (MatchFuncs && SplitTo && !word.empty() && MatchFuncs->IndexOf(word) >= 0)
        SplitTo->Add(Trim(s.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(k - pos))));
    } else if (int v = variableIndex(word); v >= 0) {
      Split(ExpressionOf(Variables->GetValue(v)));
    } else if (IsStepOver(next)) {
      ++k;
    } else if (word.empty()) {
      // A character that fits no case ends the scan quietly; calls already added to SplitTo stay
      // there.
      if (next != '[') return;
    }
    pos = k;
  }
}

}  // namespace vr
