// The filter-text parser and evaluator.
#include "platform/data/TFilterExpression.h"

#include <cctype>
#include <vector>

#include "platform/data/TDataSet.h"

namespace vr {

namespace {

// Limits: deeper or longer text is refused rather than risking the stack
// (evaluation and destruction recurse over the tree).
constexpr int kMaxFilterDepth = 200;
// Bounds what the depth check does not see: a chain such as a = 1 or b = 2 or c = 3 is built in a
// loop at constant depth, yet each further term makes the tree one level deeper. A comparison
// takes three nodes and its OR one, so 1250 comparisons make 4999 nodes and one more is refused.
constexpr int kMaxFilterNodes = 5000;

enum class Op { Or, And, Not, Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, IsNotNull, Field, Literal };

}  // namespace

// Binary kinds fill a and b, Not and the two null tests only a, Field and Literal neither. Test
// follows these pointers without a check, so a new kind must fill what its case there reads.
struct TFilterExpression::Node {
  Op op;
  std::unique_ptr<Node> a, b;
  AnsiString name;  // Field
  Variant value;    // Literal
};

namespace {

using Node = TFilterExpression::Node;

class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  std::unique_ptr<Node> ParseAll() {
    auto n = ParseOr(0);
    Skip();
    // Text left over after a complete expression is an error, so a = 1 b = 2 is refused rather
    // than cut to its first comparison.
    if (p_ < t_.size()) Fail("unexpected text");
    return n;
  }

 private:
  [[noreturn]] void Fail(const char* what) const {
    throw EDatabaseError(Format("Filter expression: %s at position %zu", what, p_ + 1));
  }
  void Skip() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\r' || t_[p_] == '\n')) ++p_;
  }
  static bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
  }
  bool Keyword(std::string_view kw) {
    Skip();
    if (t_.size() - p_ < kw.size() || !SameText(t_.substr(p_, kw.size()), kw)) return false;
    // The keyword must end where the word ends; otherwise a field called Notes would be read as
    // NOT followed by es.
    if (p_ + kw.size() < t_.size() && IsWordChar(t_[p_ + kw.size()])) return false;
    p_ += kw.size();
    return true;
  }
  std::unique_ptr<Node> Make(Op op, std::unique_ptr<Node> a = nullptr, std::unique_ptr<Node> b = nullptr) {
    if (++nodes_ > kMaxFilterNodes) Fail("expression too long");
    auto n = std::make_unique<Node>();
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }
  void Enter(int depth) const {
    // A pair of parentheses passes through three methods and so costs three levels: 66 nested
    // pairs parse, and the 67th calls ParseOr with depth 201 and fails.
    if (depth > kMaxFilterDepth) Fail("expression nested too deeply");
  }

  std::unique_ptr<Node> ParseOr(int depth) {
    Enter(depth);
    // ParseAnd takes in its ANDs before OR is looked for, so a = 1 or b = 2 and c = 3 groups as a
    // = 1 or (b = 2 and c = 3).
    auto n = ParseAnd(depth + 1);
    while (Keyword("or")) n = Make(Op::Or, std::move(n), ParseAnd(depth + 1));
    return n;
  }
  std::unique_ptr<Node> ParseAnd(int depth) {
    Enter(depth);
    auto n = ParseNot(depth + 1);
    while (Keyword("and")) n = Make(Op::And, std::move(n), ParseNot(depth + 1));
    return n;
  }
  std::unique_ptr<Node> ParseNot(int depth) {
    Enter(depth);
    // NOT covers the whole comparison after it but no AND: not a = 1 and b = 2 means (not a = 1)
    // and b = 2.
    if (Keyword("not")) return Make(Op::Not, ParseNot(depth + 1));
    Skip();
    if (p_ < t_.size() && t_[p_] == '(') {
      ++p_;
      auto n = ParseOr(depth + 1);
      Skip();
      if (p_ >= t_.size() || t_[p_] != ')') Fail("')' expected");
      ++p_;
      return n;
    }
    auto left = ParseOperand();
    if (Keyword("is")) {
      bool negate = Keyword("not");
      if (!Keyword("null")) Fail("NULL expected");
      return Make(negate ? Op::IsNotNull : Op::IsNull, std::move(left));
    }
    Op op;
    Skip();
    auto at = [&](std::string_view s) {
      if (t_.substr(p_, s.size()) == s) {
        p_ += s.size();
        return true;
      }
      return false;
    };
    // The two-character signs are tried first, since < would match the start of <= and leave the =
    // to fail as an operand.
    if (at("<>") || at("!=")) op = Op::Ne;
    else if (at("<=")) op = Op::Le;
    else if (at(">=")) op = Op::Ge;
    else if (at("=")) op = Op::Eq;
    else if (at("<")) op = Op::Lt;
    else if (at(">")) op = Op::Gt;
    else if (Keyword("like")) op = Op::Like;
    else Fail("comparison expected");
    return Make(op, std::move(left), ParseOperand());
  }
  std::unique_ptr<Node> ParseOperand() {
    Skip();
    if (p_ >= t_.size()) Fail("operand expected");
    char c = t_[p_];
    if (c == '\'') {
      AnsiString s;
      ++p_;
      for (;;) {
        if (p_ >= t_.size()) Fail("unterminated text");
        if (t_[p_] == '\'') {
          // A doubled quote adds one quote and the text goes on: 'it''s' is read as it's.
          if (p_ + 1 < t_.size() && t_[p_ + 1] == '\'') {
            s += '\'';
            p_ += 2;
            continue;
          }
          ++p_;
          break;
        }
        s += t_[p_++];
      }
      auto n = Make(Op::Literal);
      n->value = Variant(s);
      return n;
    }
    if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      size_t end = t_.find(close, p_ + 1);
      if (end == std::string_view::npos) Fail("unterminated field name");
      auto n = Make(Op::Field);
      n->name = AnsiString(t_.substr(p_ + 1, end - p_ - 1));
      p_ = end + 1;
      return n;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '.') && p_ + 1 < t_.size())) {
      size_t start = p_;
      if (c == '-') ++p_;
      while (p_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[p_])) || t_[p_] == '.')) ++p_;
      if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
        ++p_;
        if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
        while (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
      }
      std::string_view num = t_.substr(start, p_ - start);
      auto n = Make(Op::Literal);
      long long i;
      double d;
      // At most 18 characters, sign included, fit a 64-bit integer without a range check; longer
      // numbers and those with a point or an exponent are read as doubles.
      if (num.find_first_of(".eE") == std::string_view::npos && num.size() < 19) {
        i = StrToInt64(num);
        n->value = Variant(i);
      } else if (TryStrToFloat(num, d)) {
        n->value = Variant(d);
      } else {
        Fail("bad number");
      }
      return n;
    }
    if (IsWordChar(c)) {
      size_t start = p_;
      while (p_ < t_.size() && IsWordChar(t_[p_])) ++p_;
      std::string_view word = t_.substr(start, p_ - start);
      auto n = Make(Op::Literal);
      if (SameText(word, "null")) {
        n->value = Variant::Null();
      } else if (SameText(word, "true")) {
        n->value = Variant(true);
      } else if (SameText(word, "false")) {
        n->value = Variant(false);
      } else {
        n->op = Op::Field;
        n->name = AnsiString(word);
      }
      return n;
    }
    Fail("operand expected");
  }

  std::string_view t_;
  size_t p_ = 0;
  int nodes_ = 0;
};

// LIKE over bytes: '%'/'*' any run, '_'/'?' one character (a double-byte
// character counts as one).
bool LikeMatch(std::string_view s, std::string_view pat) {
  // On a mismatch only the last run sign is tried again, one character longer. For abcb against
  // %b, the b at offset 1 matches first but text is left over, so the run grows to abc and the
  // final b ends the pattern. Bytes must be equal, so case matters.
  size_t si = 0, pi = 0, starP = std::string_view::npos, starS = 0;
  auto step = [&](size_t i) { return CharLength(s, i); };
  while (si < s.size()) {
    if (pi < pat.size() && (pat[pi] == '%' || pat[pi] == '*')) {
      starP = pi++;
      starS = si;
    } else if (pi < pat.size() && (pat[pi] == '_' || pat[pi] == '?')) {
      si += step(si);
      ++pi;
    } else if (pi < pat.size() && pat[pi] == s[si]) {
      ++si;
      ++pi;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      starS += step(starS);
      si = starS;
    } else {
      return false;
    }
  }
  while (pi < pat.size() && (pat[pi] == '%' || pat[pi] == '*')) ++pi;
  return pi == pat.size();
}

struct Operand {
  Variant value;
  TFieldType type = ftUnknown;  // the field's kind for field operands
};

Operand Eval(const Node& n, const TDataSet& ds) {
  if (n.op == Op::Field) {
    // Looked up by name at each evaluation, so the tree holds no pointer into a data set.
    TField* f = ds.FieldByName(n.name);
    return Operand{f->Value(), f->DataType()};
  }
  return Operand{n.value, ftUnknown};
}

bool Test(const Node& n, const TDataSet& ds) {
  switch (n.op) {
    case Op::Or: return Test(*n.a, ds) || Test(*n.b, ds);
    case Op::And: return Test(*n.a, ds) && Test(*n.b, ds);
    // Comparisons know no third state for NULL: when Price is NULL, Price > 5 is false and not
    // Price > 5 is therefore true.
    case Op::Not: return !Test(*n.a, ds);
    case Op::IsNull: return Eval(*n.a, ds).value.IsNullOrEmpty();
    case Op::IsNotNull: return !Eval(*n.a, ds).value.IsNullOrEmpty();
    case Op::Field: case Op::Literal: {
      Operand v = Eval(n, ds);
      try {
        return !v.value.IsNullOrEmpty() && v.value.AsBoolean();
      } catch (const Exception&) {
        return false;
      }
    }
    default: break;
  }
  Operand l = Eval(*n.a, ds), r = Eval(*n.b, ds);
  // Holds for <> as well: Price <> NULL is false for every record, so only IS NULL and IS NOT NULL
  // can test for it.
  if (l.value.IsNullOrEmpty() || r.value.IsNullOrEmpty()) return false;
  try {
    // Only the side without a field kind is converted: in Qty = '10' with an integer Qty, the text
    // is brought to the integer kind before the comparison. Two fields are compared as stored.
    if (l.type != ftUnknown && r.type == ftUnknown) r.value = CoerceToFieldType(r.value, l.type);
    else if (r.type != ftUnknown && l.type == ftUnknown) l.value = CoerceToFieldType(l.value, r.type);
  } catch (const Exception&) {
    return false;
  }
  if (n.op == Op::Like) return LikeMatch(l.value.AsString(), r.value.AsString());
  int c = CompareFieldValues(l.value, r.value);
  switch (n.op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
    default: return false;
  }
}

}  // namespace

// Names and literals are copied into the nodes, so the tree does not need the caller's text
// afterwards. A text that does not parse throws, so root_ is never null in a finished object.
TFilterExpression::TFilterExpression(std::string_view text) : root_(Parser(text).ParseAll()) {}
// Defined here because unique_ptr needs the complete Node to delete it, and the header only
// declares it.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate(const TDataSet& ds) const { return Test(*root_, ds); }

}  // namespace vr
