// The expression parser: infix to postfix, and the postfix evaluator.
#include "engine/TvrParser.h"

#include <cmath>

#include "engine/FindBracketedExpression.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/VariantOps.h"

namespace vr {

namespace {

// Text ids of the evaluator's errors.
constexpr int kSExpressionTooComplex = 56420;
constexpr int kSMissingOperand = 56421;
constexpr int kSMissingParenthesis = 56422;
constexpr int kSNestedTooDeeply = 56423;

[[noreturn]] void CalcError(int id) { throw ECalcError(LoadLocaleStr(id)); }

// The cast matters where char is signed: bytes from 128 up would be negative there and count as
// blanks.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool StartsNumber(char c) { return IsDigit(c) || c == '.' || c == ',' ; }

// A comma is not a delimiter, so 1,5 is read as one number. An opening bracket is one, so the name
// in Name[x] ends before it.
bool IsDelimiter(char c) {
  switch (c) {
    case '(': case ')': case '*': case '+': case '-': case '/':
    case '<': case '=': case '>': case '[': case ';':
      return true;
    default:
      return IsBlank(c);
  }
}

// Binding level of an operator on the conversion stack (lower binds tighter).
int Level(char op) {
  // AND and OR bind like * and /, tighter than comparisons, so conditions joined by them need
  // parentheses: a=1 AND b=2 groups as (a=(1 AND b))=2.
  switch (op) {
    case PostfixOp::GreaterEqual: case PostfixOp::LessEqual: case PostfixOp::NotEqual:
    case '<': case '=': case '>':
      return 3;
    case '+': case '-': case PostfixOp::Negate: case PostfixOp::UnaryPlus:
      return 2;
    case '*': case '/': case PostfixOp::Or: case PostfixOp::And: case PostfixOp::Not: case PostfixOp::Mod:
      return 1;
    case PostfixOp::Int: case PostfixOp::Frac: case PostfixOp::Str: case PostfixOp::Round:
      return 0;
    default:
      return 5;  // "(": never popped by an operator
  }
}

// In postfix text a plain - or + is the binary operator; signs have codes of their own, set by
// ToPostfix.
bool IsBinary(char c) {
  switch (c) {
    case PostfixOp::GreaterEqual: case PostfixOp::LessEqual: case PostfixOp::NotEqual:
    case PostfixOp::Or: case PostfixOp::And: case PostfixOp::Mod:
    case '*': case '+': case '-': case '/': case '<': case '=': case '>':
      return true;
    default:
      return false;
  }
}

bool IsUnary(char c) {
  switch (c) {
    case PostfixOp::Int: case PostfixOp::Frac: case PostfixOp::Negate: case PostfixOp::UnaryPlus:
    case PostfixOp::Str: case PostfixOp::Not: case PostfixOp::Round:
      return true;
    default:
      return false;
  }
}

// Operator words of the infix text and their codes (0: not an operator).
char OperatorWord(const AnsiString& upper) {
  if (upper == "INT") return PostfixOp::Int;
  if (upper == "FRAC") return PostfixOp::Frac;
  if (upper == "ROUND") return PostfixOp::Round;
  if (upper == "OR") return PostfixOp::Or;
  if (upper == "AND") return PostfixOp::And;
  if (upper == "NOT") return PostfixOp::Not;
  if (upper == "STR") return PostfixOp::Str;
  if (upper == "MOD") return PostfixOp::Mod;
  return 0;
}

// 0-based forms of the scanning helpers.
AnsiString ReadIdentifierAt(const AnsiString& s, size_t& p) {
  // Skips blanks, then reads up to a delimiter outside double quotes and leaves p on it. The
  // quotes stay in the result, an unclosed one runs to the end of the text, and starting on a
  // delimiter gives an empty string.
  const size_t n = s.size();
  while (p < n && IsBlank(s[p])) ++p;
  size_t start = p;
  bool quoted = false;
  while (p < n) {
    char c = s[p];
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && IsDelimiter(c))
      break;
    // Steps over a whole character, so that the later bytes of a longer one are not tested as
    // delimiters or quotes.
    p += CharLength(s, p);
  }
  return s.substr(start, p - start);
}

// p must stand on the opening quote, which is skipped unchecked. The result keeps its outer quotes
// and doubled inner ones, as Unquote expects, and p ends past the closing quote.
AnsiString ReadQuotedAt(const AnsiString& s, size_t& p) {
  const size_t n = s.size();
  size_t start = p++;
  for (;;) {
    while (p < n && s[p] != '\'') p += CharLength(s, p);
    if (p >= n) break;  // never closed: the rest of the text
    ++p;
    if (p < n && s[p] == '\'') {
      ++p;
      continue;
    }
    break;
  }
  return s.substr(start, p - start);
}

// p must stand on the opening parenthesis and ends past the matching one. The argument texts are
// cut out unevaluated, with their blanks: (a, F(b,c), 'x,y') gives "a", " F(b,c)" and " 'x,y'".
// Missing arguments stay empty, and those after the third are scanned but dropped.
void ReadArgumentsAt(const AnsiString& s, size_t& p, AnsiString* args[3]) {
  const size_t n = s.size();
  // The arguments are cleared before the text is read, so none of them may be the string s itself.
  for (int i = 0; i < 3; ++i) args[i]->clear();
  int depth = 1, index = 0;
  bool quoted = false;
  size_t argStart = ++p;
  while (p < n) {
    char c = s[p];
    if (quoted) {
      // A doubled quote closes the literal here and opens it again at the next character, so it
      // needs no case of its own.
      if (c == '\'') quoted = false;
    } else if (c == '\'') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        if (index < 3) *args[index] = s.substr(argStart, p - argStart);
        ++p;
        return;
      }
    } else if (c == ',' && depth == 1) {
      if (index < 3) *args[index] = s.substr(argStart, p - argStart);
      ++index;
      argStart = p + 1;
    }
    p += CharLength(s, p);
  }
  CalcError(kSMissingParenthesis);
}

// The bracketed part at 0-based p: its inner text; p ends just past "]".
AnsiString ReadBracketAt(const AnsiString& s, size_t& p) {
  // FindBracketedExpression counts from 1, so the 0-based p goes in one higher.
  int start = static_cast<int>(p) + 1, pos = 0;
  AnsiString inner = FindBracketedExpression(s, start, pos);
  p = static_cast<size_t>(pos);  // pos is 1-based: its 0-based successor
  // Keeps p within the text, since callers cut substrings up to it.
  if (p > s.size()) p = s.size();
  return inner;
}

// Strips the outer quotes and halves doubled ones: 'it''s' becomes it's. A literal without its
// closing quote keeps its text to the end.
AnsiString Unquote(const AnsiString& literal) {
  AnsiString r;
  size_t end = literal.size();
  if (end >= 2 && literal[end - 1] == '\'') --end;
  for (size_t i = 1; i < end; ++i) {
    r += literal[i];
    if (literal[i] == '\'' && i + 1 < end && literal[i + 1] == '\'') ++i;
  }
  return r;
}

}  // namespace

// One step of a compiled postfix text.
struct TvrParser::Program {
  enum Kind : uint8_t {
    Push,        // value
    GetName,     // text: the name (upper-cased) or a bracketed part's inner text
    GetArray,    // text: the GETARRAY call, evaluated as an expression
    Call,        // text: upper-cased name; args: the argument texts
    If, Copy, StrToDateCall, StrToTimeCall,
    Unary, Binary,  // code
    Fail,        // raises error (a number that does not convert, an unclosed call)
  };
  struct Step {
    Kind kind;
    char code = 0;
    Variant value;
    AnsiString text;
    AnsiString args[3];
    // The same texts as args, already wrapped as Variants, so that running a Call step need not
    // build them again.
    Variant argValues[3];
  };
  std::vector<Step> steps;
  std::exception_ptr error;  // raised by a Fail step
};

TvrParser::TvrParser() = default;
TvrParser::~TvrParser() = default;

// The public forms count from 1. A position below 1 is raised to 1; one past the end gives an
// empty string and stays as it was.
AnsiString TvrParser::ReadIdentifier(const AnsiString& s, int& pos) {
  if (pos < 1) pos = 1;
  if (static_cast<size_t>(pos) > s.size()) return {};
  size_t p = static_cast<size_t>(pos - 1);
  AnsiString r = ReadIdentifierAt(s, p);
  pos = static_cast<int>(p) + 1;
  return r;
}

// Unlike ReadIdentifier, a position below 1 also gives an empty string here and is left alone.
AnsiString TvrParser::ReadQuotedText(const AnsiString& s, int& pos) {
  if (pos < 1 || static_cast<size_t>(pos) > s.size()) return {};
  size_t p = static_cast<size_t>(pos - 1);
  AnsiString r = ReadQuotedAt(s, p);
  pos = static_cast<int>(p) + 1;
  return r;
}

// When the closing parenthesis is missing this raises and pos keeps its value, though the
// arguments may already be cleared.
void TvrParser::ReadArguments(const AnsiString& s, int& pos, AnsiString& p1, AnsiString& p2, AnsiString& p3) {
  AnsiString* args[3] = {&p1, &p2, &p3};
  if (pos < 1 || static_cast<size_t>(pos) > s.size()) CalcError(kSMissingParenthesis);
  size_t p = static_cast<size_t>(pos - 1);
  ReadArgumentsAt(s, p, args);
  pos = static_cast<int>(p) + 1;
}

// Operands go straight to the output while operators wait on the stack until one that binds no
// tighter arrives. For 1+2*3 the + waits, the * goes on top of it, and the end of the text pops
// both, giving "1 2 3 *+".
AnsiString TvrParser::ToPostfix(const AnsiString& s) const {
  AnsiString out, stack;  // the top of the operator stack is its last byte
  const size_t n = s.size();
  size_t p = 0;
  bool lastWasOperand = false;
  auto pushOperator = [&](char op) {
    // Without an operand before it, a - or + is a sign, as at the start of the text, after an
    // operator or after an opening parenthesis.
    if (!lastWasOperand) {
      if (op == '-') op = PostfixOp::Negate;
      else if (op == '+') op = PostfixOp::UnaryPlus;
    }
    // Operators of equal level are popped too, which makes them group from the left: 5-2-1 becomes
    // "5 2 -1 -", that is (5-2)-1.
    while (!stack.empty() && Level(op) >= Level(stack.back())) {
      out += stack.back();
      stack.pop_back();
    }
    stack += op;
    lastWasOperand = false;
  };
  while (p < n) {
    char c = s[p];
    if (IsBlank(c)) {
      ++p;
      continue;
    }
    // A semicolon ends the expression and the rest is ignored. One inside quotes, or among a
    // call's arguments, is consumed with its operand and does not get here.
    if (c == ';') break;
    if (c == '(') {
      stack += '(';
      lastWasOperand = false;
      ++p;
      continue;
    }
    if (c == ')') {
      // lastWasOperand is left as the content set it, so after (1+2) the - in (1+2)-3 subtracts. A
      // closing parenthesis without its opening one empties the stack and is otherwise ignored.
      while (!stack.empty() && stack.back() != '(') {
        out += stack.back();
        stack.pop_back();
      }
      if (!stack.empty()) stack.pop_back();
      ++p;
      continue;
    }
    if (c == '*' || c == '+' || c == '-' || c == '/' || c == '<' || c == '=' || c == '>') {
      char next = p + 1 < n ? s[p + 1] : '\0';
      char op = c;
      if (c == '<' && next == '>') op = PostfixOp::NotEqual;
      else if (c == '>' && next == '=') op = PostfixOp::GreaterEqual;
      else if (c == '<' && next == '=') op = PostfixOp::LessEqual;
      // op still equals c when no two-character operator was found.
      p += op == c ? 1 : 2;
      pushOperator(op);
      continue;
    }
    // An operand.
    size_t start = p;
    // Set before it is known whether the word is an operator; if it is, pushOperator sets it back
    // to false.
    lastWasOperand = true;
    if (c == '%') p = std::min(p + 2, n);
    if (p < n && s[p] == '\'') {
      ReadQuotedAt(s, p);
    } else if (p < n && s[p] == '[') {
      ReadBracketAt(s, p);
    } else {
      ReadIdentifierAt(s, p);
      if (p < n && s[p] == '[') ReadBracketAt(s, p);
    }
    AnsiString operand = s.substr(start, p - start);
    if (StartsNumber(operand[0])) {
      out += operand;
      // The blank keeps neighbours apart; without it the operands 1 and 2 would be read back as
      // 12.
      out += ' ';
    } else if (char op = OperatorWord(UpperCase(operand))) {
      // Words such as INT are operators, not calls: the parenthesis after one is an ordinary
      // group, and the code follows its operand in the output.
      pushOperator(op);
    } else if (p < n && s[p] == '(') {
      AnsiString a, b, d;
      AnsiString* args[3] = {&a, &b, &d};
      ReadArgumentsAt(s, p, args);
      // A call is copied whole, its arguments still infix, for Run to evaluate later.
      // IF(a>1,2,3)+1 becomes "IF(a>1,2,3)1 +"; the parenthesis ends the operand, so no blank is
      // needed.
      out += s.substr(start, p - start);
    } else {
      out += operand;
      out += ' ';
    }
  }
  // An unclosed opening parenthesis is written out as well. Compile then takes it for a call that
  // does not end, so (1+2 raises the missing parenthesis error when evaluated.
  while (!stack.empty()) {
    out += stack.back();
    stack.pop_back();
  }
  return out;
}

// Scans the postfix text once into steps, so that later runs of the same expression work without
// the text. Errors found here are not raised here but become a Fail step.
std::shared_ptr<const TvrParser::Program> TvrParser::Compile(const AnsiString& s) {
  auto program = std::make_shared<Program>();
  auto& steps = program->steps;
  const size_t n = s.size();
  size_t p = 0;
  auto add = [&](Program::Kind kind) -> Program::Step& {
    steps.emplace_back();
    steps.back().kind = kind;
    return steps.back();
  };
  try {
    while (p < n) {
      char c = s[p];
      if (c == ' ') {
        ++p;
        continue;
      }
      if (IsBinary(c)) {
        add(Program::Binary).code = c;
        ++p;
        continue;
      }
      if (IsUnary(c)) {
        add(Program::Unary).code = c;
        ++p;
        continue;
      }
      if (c == '[') {
        add(Program::GetName).text = ReadBracketAt(s, p);
        continue;
      }
      if (c == '\'') {
        add(Program::Push).value = Variant(Unquote(ReadQuotedAt(s, p)));
        continue;
      }
      size_t before = p;
      AnsiString word = ReadIdentifierAt(s, p);
      if (word.empty() && !(p < n && s[p] == '(')) {
        p = std::max(p, before + 1);  // a stray byte: nothing to evaluate
        continue;
      }
      if (StartsNumber(word[0])) {
        // Either separator is accepted in a number: 1,5 and 1.5 both give 1.5. A word like 1a
        // fails to convert and ends the scan.
        AnsiString t = word;
        for (char& ch : t)
          if (ch == ',') ch = '.';
        add(Program::Push).value = Variant(StrToFloat(t));
      } else if (SameText(word, "TRUE") || SameText(word, "FALSE")) {
        add(Program::Push).value = Variant(SameText(word, "TRUE"));
      } else if (p < n && s[p] == '[') {
        AnsiString inner = ReadBracketAt(s, p);
        // Name[x] is rewritten as GETARRAY(Name, x). Run passes that through Calculate, where it
        // becomes an ordinary Call step and reaches OnCallFunction.
        add(Program::GetArray).text = "GETARRAY(" + word + ", " + inner + ")";
      } else if (p < n && s[p] == '(') {
        AnsiString name = UpperCase(word);
        AnsiString args[3];
        AnsiString* a[3] = {&args[0], &args[1], &args[2]};
        ReadArgumentsAt(s, p, a);
        Program::Kind kind = name == "COPY"        ? Program::Copy
                             : name == "IF"        ? Program::If
                             : name == "STRTODATE" ? Program::StrToDateCall
                             : name == "STRTOTIME" ? Program::StrToTimeCall
                                                   : Program::Call;
        Program::Step& step = add(kind);
        step.text = name;
        for (int i = 0; i < 3; ++i) {
          // The Variant has to be made first, because the next line moves the text away.
          step.argValues[i] = Variant(args[i]);
          step.args[i] = std::move(args[i]);
        }
      } else {
        add(Program::GetName).text = UpperCase(word);
      }
    }
  } catch (const std::exception&) {
    // The scan stops where the error is; evaluation raises it when it gets
    // there, after the steps before it have run, as a plain scan would.
    program->error = std::current_exception();
    add(Program::Fail);
  }
  return program;
}

Variant TvrParser::EvaluatePostfix(const AnsiString& postfix) {
  // Shared ownership keeps the program alive during Run: a nested evaluation may fill the cache
  // and clear it while this program is still running.
  std::shared_ptr<const Program> program;
  auto it = programs_.find(postfix);
  if (it != programs_.end()) {
    program = it->second;
  } else {
    program = Compile(postfix);
    // A full cache is emptied as a whole. The limits are tested before adding, so the newest entry
    // may go past them.
    if (programs_.size() >= kMaxCachedExpressions || programBytes_ > kMaxCachedBytes) {
      programs_.clear();
      programBytes_ = 0;
    }
    programs_.emplace(postfix, program);
    programBytes_ += 2 * postfix.size();  // the key, and about as much in the steps
  }
  // postfix may refer to an entry of postfixes_, which a nested Calculate can clear, so it must
  // not be read once Run has started.
  return Run(*program);
}

// Evaluates infix text through two caches, infix to postfix and postfix to steps. With PassThrough
// set, the text itself is the result. An error raised by ToPostfix leaves here at once and nothing
// is cached.
Variant TvrParser::Calculate(const AnsiString& expr) {
  if (PassThrough) return Variant(expr);
  auto it = postfixes_.find(expr);
  if (it != postfixes_.end()) return EvaluatePostfix(it->second);
  AnsiString postfix = ToPostfix(expr);
  if (postfixes_.size() >= kMaxCachedExpressions || postfixBytes_ > kMaxCachedBytes) {
    postfixes_.clear();
    postfixBytes_ = 0;
  }
  postfixes_.emplace(expr, postfix);
  postfixBytes_ += expr.size() + postfix.size();
  return EvaluatePostfix(postfix);
}

Variant TvrParser::Run(const Program& program) {
  // Arguments and conditions come back here through Calculate, so this limit stops an expression
  // that keeps leading to itself before the thread's stack runs out.
  if (depth_ >= kMaxNesting) CalcError(kSNestedTooDeeply);
  struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
  } guard(depth_);
  // Each nesting depth has its own value stack, kept for later runs. The arrays are held by
  // pointer, so they stay in place when stacks_ grows while outer runs still refer to theirs.
  if (stacks_.size() < static_cast<size_t>(depth_))
    stacks_.push_back(std::make_unique<std::array<Variant, kMaxStackValues>>());
  std::array<Variant, kMaxStackValues>& st = *stacks_[static_cast<size_t>(depth_ - 1)];
  // An expression without steps therefore evaluates to 0.
  st[0] = Variant(0);
  int top = -1;  // index of the last value pushed; -1: only the initial 0

  auto push = [&]() -> Variant& {
    if (top + 1 >= kMaxStackValues) CalcError(kSExpressionTooComplex);
    Variant& slot = st[static_cast<size_t>(++top)];
    // The slot may hold a value of an earlier run, which a handler that sets nothing would
    // otherwise hand on as its result.
    slot = Variant();
    return slot;
  };

  for (const Program::Step& step : program.steps) {
    switch (step.kind) {
      case Program::Push:
        push() = step.value;
        break;
      case Program::GetName: {
        Variant& slot = push();
        // The handler writes straight into the stack slot. If it evaluates another expression
        // meanwhile, that one runs a level deeper on another stack.
        if (OnGetValue) OnGetValue(step.text, slot);
        break;
      }
      case Program::GetArray: {
        Variant v = Calculate(step.text);
        push() = std::move(v);
        break;
      }
      case Program::Call: {
        Variant v;
        // The handler gets the argument texts, not their values; evaluating them is left to it.
        if (OnCallFunction) OnCallFunction(step.text, step.argValues[0], step.argValues[1], step.argValues[2], v);
        push() = std::move(v);
        break;
      }
      case Program::If: {
        AnsiString cond = Calculate(step.args[0]).AsString();
        // The condition is cut to a whole number: 0.5 counts as false, -1.2 as true. Only the
        // branch chosen is evaluated, so an error in the other is not raised.
        double d = std::trunc(StrToFloat(cond));
        Variant v = Calculate(d != 0 ? step.args[1] : step.args[2]);
        push() = std::move(v);
        break;
      }
      case Program::Copy: {
        AnsiString text = Calculate(step.args[0]).AsString();
        int from = StrToInt(Calculate(step.args[1]).AsString());
        int count = StrToInt(Calculate(step.args[2]).AsString());
        push() = Variant(Copy(text, from, count));
        break;
      }
      case Program::StrToDateCall: {
        TDateTime dt = StrToDate(Calculate(step.args[0]).AsString());
        push() = Variant::FromDateTime(dt);
        break;
      }
      case Program::StrToTimeCall: {
        TDateTime dt = StrToTime(Calculate(step.args[0]).AsString());
        push() = Variant::FromDateTime(dt);
        break;
      }
      case Program::Unary: {
        // With nothing pushed yet, the operator works on the initial 0.
        Variant& v = st[static_cast<size_t>(top < 0 ? 0 : top)];
        switch (step.code) {
          case PostfixOp::Negate: v = VarNeg(v); break;
          case PostfixOp::UnaryPlus: break;
          case PostfixOp::Not: v = VarNot(v); break;
          case PostfixOp::Int: v = VarIntPart(v); break;
          case PostfixOp::Frac: v = VarFracPart(v); break;
          case PostfixOp::Round: v = VarRound(v); break;
          case PostfixOp::Str: v = VarStr(v); break;
        }
        break;
      }
      case Program::Binary: {
        // Two pushed values are needed; the initial 0 does not stand in for a missing one.
        if (top < 1) CalcError(kSMissingOperand);
        // The result overwrites the left operand, and lowering top afterwards drops the right one.
        Variant& a = st[static_cast<size_t>(top - 1)];
        const Variant& b = st[static_cast<size_t>(top)];
        // Comparisons give the numbers 1 and 0, which AND can multiply and an IF condition can
        // convert.
        auto truth = [](bool t) { return Variant(t ? 1 : 0); };
        switch (step.code) {
          case '+': a = VarAdd(a, b); break;
          case '-': a = VarSub(a, b); break;
          // AND is a multiplication: 1 and 0 give 0, while 2 and 3 give 6, which still counts as
          // true. Both sides have been evaluated by now.
          case '*': case PostfixOp::And: a = VarMul(a, b); break;
          // Dividing by zero gives 0 instead of raising an error.
          case '/': a = VarEquals(b, Variant(0)) ? Variant(0) : VarDiv(a, b); break;
          case PostfixOp::Mod: a = VarMod(a, b); break;
          case PostfixOp::Or: a = VarOr(a, b); break;
          case '=': a = truth(VarCompare(a, b) == TVarCompare::Equal); break;
          case PostfixOp::NotEqual: a = truth(VarCompare(a, b) != TVarCompare::Equal); break;
          case '<': a = truth(VarCompare(a, b) == TVarCompare::Less); break;
          case '>': a = truth(VarCompare(a, b) == TVarCompare::Greater); break;
          case PostfixOp::LessEqual: {
            // Compared once and tested for both accepted outcomes, so a result that is neither of
            // them gives 0.
            TVarCompare c = VarCompare(a, b);
            a = truth(c == TVarCompare::Less || c == TVarCompare::Equal);
            break;
          }
          case PostfixOp::GreaterEqual: {
            TVarCompare c = VarCompare(a, b);
            a = truth(c == TVarCompare::Greater || c == TVarCompare::Equal);
            break;
          }
        }
        --top;
        break;
      }
      case Program::Fail:
        // The steps before the faulty place have already run, with their handler calls. The cached
        // program raises the same exception again at each evaluation that gets here.
        std::rethrow_exception(program.error);
    }
  }
  // The result is the bottom value, not the top one: for two operands without an operator, as in
  // "1 2", it is 1.
  return st[0];
}

}  // namespace vr
