// TvrParser: the expression language of reports and scripts.
//
// Evaluation is two-stage: ToPostfix turns an infix expression into a postfix
// text, EvaluatePostfix runs a postfix text on a stack of values, Calculate
// does both. Callers that evaluate one expression often (the text object, the
// script interpreter) keep the postfix text, so its format is an interface:
//   - operands end with one space: a number, a quoted text as written, a
//     name, a name with a bracketed part, or a bracketed part alone;
//   - a function call is its whole text as written, with no space after it;
//   - operators are one byte each (PostfixOp below or * + - / < = >).
// The parser knows no names: names go to OnGetValue, functions other than
// COPY, IF, STRTODATE and STRTOTIME to OnCallFunction.
//
// Every postfix text run is compiled once into a list of steps and kept in a
// cache keyed by its text, so evaluating the same text again does not scan it.
// Limits, checked always (expressions arrive in templates from servers):
// at most kMaxStackValues values on the stack, kMaxNesting nested
// evaluations (IF and COPY arguments, array elements, callbacks that evaluate
// expressions again); beyond them ECalcError is raised.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Variant.h"

namespace vr {

// Operator bytes of the postfix text.
namespace PostfixOp {
inline constexpr char GreaterEqual = 1;
inline constexpr char LessEqual = 2;
inline constexpr char NotEqual = 3;
inline constexpr char Or = 4;
inline constexpr char And = 5;
inline constexpr char Int = 6;
inline constexpr char Frac = 7;
inline constexpr char Negate = 9;
inline constexpr char UnaryPlus = 10;
inline constexpr char Str = 11;
inline constexpr char Not = 12;
inline constexpr char Mod = 13;
inline constexpr char Round = 14;
}  // namespace PostfixOp

// Values the evaluation stack holds; an expression may keep at most
// kMaxStackValues - 1 operands waiting for their operators.
inline constexpr int kMaxStackValues = 32;
// Evaluations nested inside one another.
inline constexpr int kMaxNesting = 64;
// Texts kept in each cache before it starts afresh: a count and a byte total.
inline constexpr size_t kMaxCachedExpressions = 4096;
inline constexpr size_t kMaxCachedBytes = 8 * 1024 * 1024;

class TvrParser {
 public:
  // Resolves a variable or field name (upper-cased), or the inner text of a
  // bracketed part (as written).
  using TGetValueEvent = std::function<void(const AnsiString& name, Variant& value)>;
  // Calls a function (name upper-cased); p1..p3 hold the argument texts, not
  // their values; an absent argument is the empty text.
  using TCallFunctionEvent =
      std::function<void(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                         Variant& value)>;

  TvrParser();
  ~TvrParser();
  TvrParser(const TvrParser&) = delete;
  TvrParser& operator=(const TvrParser&) = delete;

  TGetValueEvent OnGetValue;        // may be unset: names give the empty value
  TCallFunctionEvent OnCallFunction;  // may be unset: calls give the empty value
  // While set, Calculate gives an expression's own text instead of its
  // value: a function that SQL calls reads the values SQL hands it as they
  // are. Only Calculate: postfix texts (scripts, compiled expressions) still
  // run. Switch it through TvrParserPassThrough.
  bool PassThrough = false;

  Variant Calculate(const AnsiString& expr);
  AnsiString ToPostfix(const AnsiString& expr) const;
  Variant EvaluatePostfix(const AnsiString& postfix);

  // Scanning helpers; pos is 1-based.
  // Skips bytes of code 32 and below, then reads up to a delimiter (blank,
  // "(", ")", "*", "+", "-", "/", "<", "=", ">", "[", ";"); delimiters inside
  // double quotes do not count. pos ends at the delimiter.
  static AnsiString ReadIdentifier(const AnsiString& s, int& pos);
  // pos at the opening quote; returns the literal with its quotes (doubled
  // quotes kept); pos ends just past the closing quote.
  static AnsiString ReadQuotedText(const AnsiString& s, int& pos);
  // pos at "("; up to three arguments split at top-level commas outside
  // single quotes (arguments after the third are dropped); pos ends just past
  // the closing ")". A call that never closes raises ECalcError.
  static void ReadArguments(const AnsiString& s, int& pos, AnsiString& p1, AnsiString& p2, AnsiString& p3);

 private:
  struct Program;
  std::shared_ptr<const Program> Compile(const AnsiString& postfix);
  Variant Run(const Program& program);

  std::unordered_map<AnsiString, std::shared_ptr<const Program>> programs_;
  std::unordered_map<AnsiString, AnsiString> postfixes_;  // infix text -> postfix text, for Calculate
  size_t programBytes_ = 0, postfixBytes_ = 0;            // text held by each cache
  // One evaluation stack per nesting level, reused between evaluations.
  std::vector<std::unique_ptr<std::array<Variant, kMaxStackValues>>> stacks_;
  int depth_ = 0;
};

// Sets a parser's PassThrough for a scope and puts the earlier state back
// when the scope ends, also when it ends by an exception. A parser of none
// is left alone.
class TvrParserPassThrough {
 public:
  TvrParserPassThrough(TvrParser* parser, bool on) : parser_(parser), was_(parser && parser->PassThrough) {
    if (parser_) parser_->PassThrough = on;
  }
  ~TvrParserPassThrough() {
    if (parser_) parser_->PassThrough = was_;
  }
  TvrParserPassThrough(const TvrParserPassThrough&) = delete;
  TvrParserPassThrough& operator=(const TvrParserPassThrough&) = delete;

 private:
  TvrParser* parser_;
  bool was_;
};

}  // namespace vr
