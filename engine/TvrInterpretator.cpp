// The script compiler (a recursive-descent check that copies each
// expression's source text into the compiled lines, then turns them into
// postfix texts) and the runner of compiled scripts.
#include "engine/TvrInterpretator.h"

#include "engine/FindBracketedExpression.h"
#include "engine/TvrFunctionSplitter.h"
#include "engine/TvrVariables.h"
#include "platform/rtl/VariantOps.h"

namespace vr {

namespace {

// Control characters count as blanks, including the '\r' that joins the lines, so a statement may
// run over several lines. The unsigned cast keeps bytes from 0x80 up out of this range.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Letters of names; the bytes of double-byte characters count as letters.
inline bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}
// The dot belongs to names, so a name such as Memo1.Text is read as one piece.
inline bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '.' || c == '_'; }

bool StartsWith(std::string_view s, const char* prefix) { return s.substr(0, std::char_traits<char>::length(prefix)) == prefix; }
bool StartsWith(std::string_view s, char c) { return !s.empty() && s[0] == c; }
// The upper-cased start of a token, enough for every keyword and the byte after it.
AnsiString Head(std::string_view t) { return UpperCase(t.substr(0, 8)); }

// The keyword kw (upper case) at the start of the upper-cased token t, not
// followed by a character that would continue a name.
bool IsKeyword(std::string_view t, const char* kw) {
  size_t n = std::char_traits<char>::length(kw);
  // "END;" matches END, but "ENDING" does not, because the byte after the keyword would continue a
  // name. A token shorter than the keyword simply compares unequal.
  return t.compare(0, n, kw) == 0 && (t.size() == n || !IsNameChar(t[n]));
}

// Length of the name at the start of a token (a letter, then name characters).
size_t NameLength(std::string_view t) {
  // Zero means that no name starts here; callers use it as a false condition.
  if (t.empty() || !IsLetter(t[0])) return 0;
  size_t k = 1;
  while (k < t.size() && IsNameChar(t[k])) ++k;
  return k;
}

size_t DigitsLength(std::string_view t) {
  size_t k = 0;
  while (k < t.size() && IsDigit(t[k])) ++k;
  return k;
}

// One compilation: the buffer, the position, the last token, the removed
// comments, the labels and the emitted lines.
class ScriptCompiler {
 public:
  ScriptCompiler(const TStringList& source, TStringList& errors) : errors_(errors) {
    // Every source line gets its own '\r', which both separates tokens and lets Error count lines.
    for (int i = 0; i < source.Count(); ++i) {
      buf_ += source[i];
      buf_ += '\r';
    }
    // Tabs are replaced one byte for one byte, so positions still match the source. The copy into
    // original_ must come before parsing, which cuts comments out of buf_.
    for (char& c : buf_)
      if (c == '\t') c = ' ';
    original_ = buf_;
  }

  // Two passes: Statement emits lines holding source text, then SecondPass resolves labels and
  // converts expressions. Both steps after parsing run even when an error was found, so the errors
  // list, not the presence of lines, tells whether compilation succeeded.
  void Compile(const TvrParser& parser, TStringList& compiled) {
    if (buf_.size() > kMaxScriptBytes) {
      tokenPos_ = kMaxScriptBytes;
      Error("Script is longer than 32000 bytes");
    } else if (!buf_.empty()) {
      // A script is one statement, so several statements need begin and end around them; text
      // after that statement is not read.
      Statement();
    }
    SecondPass(parser);
    compiled.Clear();
    for (const Line& l : lines_) compiled.Add(l.text);
  }

 private:
  struct Line {
    AnsiString text;
    size_t pos;  // where its statement began, for errors of the second pass
  };
  struct Label {
    // The colon is kept so that the name can be compared with a goto's digits plus ":".
    AnsiString name;  // digits and ":"
    int line;
  };
  // Counts nesting on entry and leaves on every return.
  struct Nest {
    ScriptCompiler& c;
    explicit Nest(ScriptCompiler& compiler) : c(compiler) {
      // The destructor runs even when this raises the error, so the count stays balanced while the
      // calls unwind.
      if (++c.nesting_ > kMaxScriptNesting) c.Error("Script is nested too deeply");
    }
    ~Nest() { --c.nesting_; }
  };

  // Reading past the end gives '\0', so code may look one or two bytes ahead without checking the
  // length.
  char At(size_t p) const { return p < buf_.size() ? buf_[p] : '\0'; }
  bool CommentAt(size_t p) const { return At(p) == '{' || (At(p) == '/' && At(p + 1) == '/'); }

  // Cuts the comment at p out of the buffer and records it.
  void CutComment(size_t p) {
    size_t end;
    // A brace comment may span lines, and an unclosed one takes the rest of the script. A //
    // comment stops before the '\r', which remains as a blank between the tokens around it.
    if (buf_[p] == '{') {
      end = buf_.find('}', p);
      end = end == AnsiString::npos ? buf_.size() : end + 1;
    } else {
      end = buf_.find('\r', p);
      if (end == AnsiString::npos) end = buf_.size();
    }
    buf_.erase(p, end - p);
    // The position is the one in the buffer at the time of this cut, after earlier cuts; Error
    // depends on that order to map back.
    comments_.push_back({p, end - p});
    // Removing text before the end of the remembered token shifts its bytes, so the remembered
    // range is dropped and the next read scans again.
    if (p < scanEnd_) scanStart_ = AnsiString::npos, scanEnd_ = 0;
  }

  void SkipBlanks() {
    for (;;) {
      while (pos_ < buf_.size() && IsBlank(buf_[pos_])) ++pos_;
      if (pos_ < buf_.size() && CommentAt(pos_)) {
        // The text after the comment has moved to pos_, so the loop looks at the same position
        // again for more blanks or comments.
        CutComment(pos_);
        continue;
      }
      return;
    }
  }

  // The next space-delimited token; a comment inside it (outside quotes, and
  // unless the token begins with a quote) is cut out and ends the token.
  // The view is valid until the buffer next changes (the next ReadToken or
  // SkipBlanks). Reading again inside a token already scanned reuses its end,
  // so stepping back through a long token costs nothing.
  std::string_view ReadToken() {
    SkipBlanks();
    tokenPos_ = pos_;
    // After "a+b" is read and Back(1) steps to the plus sign, this answers "+b" without scanning
    // the bytes again.
    if (pos_ >= scanStart_ && pos_ < scanEnd_) {
      pos_ = scanEnd_;
      return std::string_view(buf_).substr(tokenPos_, pos_ - tokenPos_);
    }
    // A token that begins with a quote is scanned to the next blank with comment marks left alone;
    // Factor finds the real end of the literal itself.
    bool literal = At(pos_) == '\'', quoted = false;
    while (pos_ < buf_.size() && !IsBlank(buf_[pos_])) {
      char c = buf_[pos_];
      if (!literal) {
        if (c == '\'') {
          quoted = !quoted;
        } else if (!quoted && CommentAt(pos_)) {
          CutComment(pos_);
          break;
        }
      }
      // Stepping by whole characters keeps the second byte of a double-byte character from being
      // taken for a quote or a comment mark.
      pos_ += CharLength(buf_, pos_);
    }
    scanStart_ = tokenPos_;
    scanEnd_ = pos_;
    return std::string_view(buf_).substr(tokenPos_, pos_ - tokenPos_);
  }

  // Tokens end at blanks, so one may hold several symbols. A caller takes what it needs and gives
  // back the rest: after reading ")*2", Back(1) leaves "*2". It refers to the last token read, so
  // it must come before the next ReadToken.
  void Back(size_t consumed = 0) { pos_ = tokenPos_ + consumed; }

  void Error(const char* message) {
    // The first error is kept and later ones are ignored, since they would mostly follow from it.
    // Parsing methods test error_ after nested calls and return.
    if (error_) return;
    error_ = true;
    size_t p = tokenPos_;
    // Cuts are undone from the last to the first. With cuts (5, 4) and then (7, 3), position 8
    // becomes 11 and then 15, its place in the original text.
    for (auto it = comments_.rbegin(); it != comments_.rend(); ++it)
      if (p >= it->first) p += it->second;
    // The end of the script counts as the end of its last line.
    if (p >= original_.size()) p = original_.empty() ? 0 : original_.size() - 1;
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < p; ++i)
      if (original_[i] == '\r') {
        ++line;
        lineStart = i + 1;
      }
    // Line and column both count from 1, the column in bytes.
    errors_.Add("Line " + IntToStr(line) + "/" + IntToStr(static_cast<long long>(p - lineStart + 1)) + ": " +
                message);
  }

  int Count() const { return static_cast<int>(lines_.size()); }

  // Answers the index of the new line, or -1 at the limit; Patch accepts the -1, so callers need
  // not test it.
  int Emit(AnsiString text) {
    if (Count() >= kMaxScriptLines) {
      Error("Script has too many lines");
      return -1;
    }
    lines_.push_back({std::move(text), statementPos_});
    return Count() - 1;
  }
  // The target takes two bytes, low byte first: 300 is stored as 0x2C, 0x01. JumpTarget reads them
  // back in the same order.
  static AnsiString Target(int target) {
    return AnsiString(1, static_cast<char>(target & 0xFF)) + static_cast<char>((target >> 8) & 0xFF);
  }
  int EmitJump(char kind, int target, const AnsiString& text) {
    // A jump line is the kind byte, two target bytes, then its text from index 3 on. SecondPass,
    // LineExpression and DoScript all rely on this layout.
    return Emit(AnsiString(1, kind) + Target(target) + text);
  }
  // Fills in the target of a forward jump, emitted with 0 before its destination was known.
  void Patch(int line, int target) {
    if (line < 0) return;
    AnsiString& t = lines_[static_cast<size_t>(line)].text;
    t[1] = static_cast<char>(target & 0xFF);
    t[2] = static_cast<char>((target >> 8) & 0xFF);
  }

  // Checks an expression and returns its source text.
  AnsiString ExpressionText() {
    // Blanks and comments ahead of the expression go first, so start is its first byte. Comments
    // inside it are cut while Expression reads, so the copied text does not contain them.
    SkipBlanks();
    size_t start = pos_;
    Expression();
    return Trim(buf_.substr(start, pos_ > start ? pos_ - start : 0));
  }

  void Expression() {
    Term1();
    if (error_) return;
    std::string_view t = ReadToken();
    // Two-character operators are tested first; otherwise ">=" would be taken as ">" and leave "="
    // where an operand must stand. One comparison is read at most, so a second one needs brackets.
    if (StartsWith(t, ">=") || StartsWith(t, "<=") || StartsWith(t, "<>")) {
      Back(2);
      Term1();
    } else if (!t.empty() && (t[0] == '<' || t[0] == '>' || t[0] == '=')) {
      Back(1);
      Term1();
    } else {
      Back();
    }
  }

  // Reads operands joined by +, - or OR. Term2 handles *, /, AND and MOD below it, so those bind
  // tighter. The token that is no operator is given back to the caller.
  void Term1() {
    for (;;) {
      Term2();
      if (error_) return;
      std::string_view t = ReadToken();
      if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        Back(1);
      } else if (StartsWith(Head(t), "OR")) {
        Back(2);
      } else {
        Back();
        return;
      }
    }
  }

  void Term2() {
    for (;;) {
      Factor();
      if (error_) return;
      std::string_view t = ReadToken();
      AnsiString u = Head(t).substr(0, 3);
      if (!t.empty() && (t[0] == '*' || t[0] == '/')) {
        Back(1);
      } else if (u == "AND" || u == "MOD") {
        Back(3);
      } else {
        Back();
        return;
      }
    }
  }

  void Factor() {
    // Brackets, signs, NOT, indexes and arguments all recurse through here, so this count limits
    // how deep an expression can drive the stack.
    Nest nest(*this);
    if (error_) return;
    std::string_view t = ReadToken();
    if (t.empty()) return Error("Need an expression here");
    size_t start = tokenPos_;
    char c = t[0];
    if (c == '(') {
      Back(1);
      Expression();
      if (error_) return;
      if (ReadToken().substr(0, 1) != ")") return Error("Need \")\" here");
      Back(1);
    } else if (c == '[') {
      // FindBracketedExpression counts from 1, so start goes in as start + 1. The closing
      // position, counted from 1, equals the index just past the bracket counted from 0, and so
      // becomes pos_ unchanged.
      int open = static_cast<int>(start) + 1, close = 0;
      FindBracketedExpression(buf_, open, close);
      if (static_cast<size_t>(close) > buf_.size()) return Error("Need \"]\" here");
      pos_ = static_cast<size_t>(close);
    } else if (c == '+' || c == '-') {
      Back(1);
      // A sign accepts a whole expression after it, as NOT does below. This pass checks the form
      // and copies the text; the postfix conversion works on that text later.
      Expression();
    } else if (c == '\'') {
      // The literal is searched in the buffer, not in the token, because it may contain blanks. A
      // doubled quote stands for a quote inside the text, so 'it''s' ends at its last quote.
      size_t p = start + 1;
      for (;;) {
        size_t q = buf_.find('\'', p);
        if (q == AnsiString::npos) return Error("Need \"'\" here");
        if (At(q + 1) == '\'') {
          p = q + 2;
          continue;
        }
        pos_ = q + 1;
        break;
      }
    } else if (IsDigit(c)) {
      size_t k = DigitsLength(t);
      // The dot counts as part of the number when a digit follows: "1.5" takes three bytes, while
      // "1." takes one and leaves the dot.
      if (k + 1 < t.size() && t[k] == '.' && IsDigit(t[k + 1])) k += 1 + DigitsLength(t.substr(k + 1));
      Back(k);
    } else if (StartsWith(Head(t), "NOT")) {
      Back(3);
      Expression();
    } else if (size_t k = NameLength(t)) {
      // The bracket must touch the name to make an index or a call; after a blank it belongs to
      // the next token.
      char next = k < t.size() ? t[k] : '\0';
      if (next == '[') {
        Back(k + 1);
        Expression();
        if (error_) return;
        if (ReadToken().substr(0, 1) != "]") return Error("Need \"]\" here");
        Back(1);
      } else if (next == '(') {
        Back(k + 1);
        // An empty argument list is accepted here, because the loop below demands an expression
        // before each comma or closing bracket.
        if (ReadToken().substr(0, 1) == ")") return Back(1);
        Back();
        for (;;) {
          Expression();
          if (error_) return;
          std::string_view s = ReadToken();
          if (StartsWith(s, ',')) {
            Back(1);
          } else if (s.substr(0, 1) == ")") {
            Back(1);
            return;
          } else {
            return Error("Need \",\" or \")\" here");
          }
        }
      } else {
        Back(k);
      }
    } else {
      Error("Need an expression here");
    }
  }

  // variable := expression, variable[index] := expression, or a bare name
  // (a procedure call without arguments). Returns the variable's text.
  AnsiString Assignment() {
    SkipBlanks();
    size_t start = pos_;
    std::string_view t = ReadToken();
    size_t k = NameLength(t);
    // The name is copied, as the token view does not survive the reading of the index.
    AnsiString name(t.substr(0, k)), index;
    bool indexed = k < t.size() && t[k] == '[';
    if (indexed) {
      Back(k + 1);
      index = ExpressionText();
      if (error_) return {};
      if (ReadToken().substr(0, 1) != "]") {
        Error("Need \"]\" here");
        return {};
      }
      Back(1);
    } else {
      Back(k);
    }
    // Holds the name with its index, if it has one; the for statement builds its test and its step
    // from this text.
    AnsiString variable = Trim(buf_.substr(start, pos_ - start));
    t = ReadToken();
    AnsiString u = Head(t);
    // A name that ends the statement is a call without arguments and is given a dummy one: Beep
    // becomes Beep(0).
    if (t.empty() || t[0] == ';' || IsKeyword(u, "END") || IsKeyword(u, "ELSE") || IsKeyword(u, "UNTIL")) {
      Emit(AnsiString(1, kScriptCall) + variable + "(0)");
      Back();
    } else if (StartsWith(t, ":=")) {
      Back(2);
      AnsiString value = ExpressionText();
      if (error_) return variable;
      // For an element, a[i] := 5 becomes the call SETARRAY(a, i, 5). A plain x := y+1 becomes "x
      // y+1"; names hold no blanks, so the first space separates name and expression.
      if (indexed)
        Emit(AnsiString(1, kScriptCall) + "SETARRAY(" + name + ", " + index + ", " + value + ")");
      else
        Emit(variable + " " + value);
    } else {
      Error("Need \":=\" here");
    }
    return variable;
  }

  void Statement() {
    Nest nest(*this);
    if (error_) return;
    std::string_view t = ReadToken();
    // Emit stores this position in its lines. A nested statement overwrites it, so lines emitted
    // after the body carry the position of the body's last statement.
    statementPos_ = tokenPos_;
    AnsiString u = Head(t);
    if (t.empty()) return;  // the end of the script: an empty statement
    if (IsKeyword(u, "BEGIN")) {
      Back(5);
      for (;;) {
        Statement();
        if (error_) return;
        t = ReadToken();
        // A semicolon before "end" is allowed: the next Statement sees END, gives it back and
        // emits nothing.
        if (!StartsWith(t, ';')) break;
        Back(1);
      }
      if (IsKeyword(Head(t), "END"))
        Back(3);
      else
        Error("Need \";\" or \"end\" here");
    } else if (IsKeyword(u, "IF")) {
      Back(2);
      AnsiString cond = ExpressionText();
      if (error_) return;
      int jump = EmitJump(kScriptCondJump, 0, cond);
      if (!Keyword("THEN")) return Error("Need \"then\" here");
      Statement();
      if (error_) return;
      if (!Keyword("ELSE")) {
        Patch(jump, Count());
        return;
      }
      int skip = EmitJump(kScriptJump, 0, "");
      Patch(jump, Count());
      Statement();
      if (error_) return;
      Patch(skip, Count());
    } else if (IsKeyword(u, "REPEAT")) {
      Back(6);
      // The body's first line is remembered, and the closing test jumps back to it as long as the
      // condition is 0, so the body runs at least once.
      int mark = Count();
      for (;;) {
        Statement();
        if (error_) return;
        t = ReadToken();
        if (IsKeyword(Head(t), "UNTIL")) {
          Back(5);
          AnsiString cond = ExpressionText();
          if (!error_) EmitJump(kScriptCondJump, mark, cond);
          return;
        }
        if (!StartsWith(t, ';')) return Error("Need \";\" or \"until\" here");
        Back(1);
      }
    } else if (IsKeyword(u, "WHILE")) {
      Back(5);
      // The mark is taken before the test, so the jump after the body evaluates the condition
      // again. "while a do x := 1" gives a test jumping to 3, the assignment, and a jump to 0.
      int mark = Count();
      AnsiString cond = ExpressionText();
      if (error_) return;
      int jump = EmitJump(kScriptCondJump, 0, cond);
      if (!Keyword("DO")) return Error("Need \"do\" here");
      Statement();
      if (error_) return;
      EmitJump(kScriptJump, mark, "");
      Patch(jump, Count());
    } else if (IsKeyword(u, "FOR")) {
      Back(3);
      // Assignment emits the start value, and its text is reused. "for i := 1 to 3 do x := i"
      // gives "i 1", the test "i<=3" jumping to 5, "x i", "i i+1" and a jump to 1. The limit is
      // evaluated on each round, and i ends at 4.
      AnsiString variable = Assignment();
      if (error_) return;
      if (!Keyword("TO")) return Error("Need \"to\" here");
      AnsiString last = ExpressionText();
      if (error_) return;
      int test = EmitJump(kScriptCondJump, 0, variable + "<=" + last);
      if (!Keyword("DO")) return Error("Need \"do\" here");
      Statement();
      if (error_) return;
      Emit(variable + " " + variable + "+1");
      EmitJump(kScriptJump, test, "");
      Patch(test, Count());
    } else if (IsKeyword(u, "GOTO")) {
      Back(4);
      std::string_view label = ReadToken();
      size_t k = DigitsLength(label);
      if (k == 0) return Error("\"goto\" label must be a number");
      Back(k);
      // The label may stand further down, so its digits are kept as the line's text until
      // SecondPass looks them up.
      EmitJump(kScriptJump, kNoScriptTarget, AnsiString(label.substr(0, k)));
    } else if (IsKeyword(u, "END") || IsKeyword(u, "UNTIL")) {
      // The word is left for the enclosing block or repeat, which needs it to finish.
      Back();  // an empty statement
    } else if (size_t k = DigitsLength(t); k > 0 && k < t.size() && t[k] == ':' && At(tokenPos_ + k + 1) != '=') {
      AnsiString name(t.substr(0, k + 1));
      if (name.size() > kMaxScriptLabelName) return Error("Label name is too long");
      bool known = false;
      for (const Label& l : labels_) known = known || l.name == name;
      if (!known) {
        if (static_cast<int>(labels_.size()) >= kMaxScriptLabels) return Error("Too many labels");
        // The label points at the next line to be emitted. When a label is repeated, the first one
        // counts.
        labels_.push_back({name, Count()});
      }
      Back(k + 1);
      Statement();
    } else if (size_t n = NameLength(t); n > 0 && (n == t.size() || t[n] != '(')) {
      // The statement goes back to its start because Assignment reads the name itself; a name
      // directly followed by "(" goes to the call branch instead.
      Back();
      Assignment();
    } else {
      Back();
      AnsiString call = ExpressionText();
      if (!error_) Emit(AnsiString(1, kScriptCall) + call);
    }
  }

  // Reads a token that must be the keyword kw; steps just past the keyword.
  bool Keyword(const char* kw) {
    std::string_view t = ReadToken();
    if (!IsKeyword(Head(t), kw)) {
      // Giving the token back lets a caller treat the keyword as optional, as the if statement
      // does with ELSE.
      Back();
      return false;
    }
    Back(std::char_traits<char>::length(kw));
    return true;
  }

  // Resolves goto labels and turns every expression into its postfix text.
  void SecondPass(const TvrParser& parser) {
    for (Line& line : lines_) {
      AnsiString& t = line.text;
      try {
        if (t[0] == kScriptJump) {
          // A goto line alone has text after the target; jumps made by if, while and for were
          // patched earlier and stay as they are. A label that is not found leaves kNoScriptTarget
          // in place.
          if (t.size() > 3) {
            AnsiString name = t.substr(3) + ":";
            int target = kNoScriptTarget;
            for (const Label& l : labels_)
              if (l.name == name) {
                target = l.line;
                break;
              }
            t = t.substr(0, 1) + Target(target);
          }
        } else if (t[0] == kScriptCondJump) {
          t = t.substr(0, 3) + parser.ToPostfix(t.substr(3));
        } else if (t[0] == kScriptCall) {
          t = t.substr(0, 1) + parser.ToPostfix(t.substr(1));
        } else {
          // An assignment line has no kind byte; it starts with the variable, which is kept as
          // text for SetValue while the part after the space is converted.
          size_t space = t.find(' ');
          if (space != AnsiString::npos) t = t.substr(0, space + 1) + parser.ToPostfix(t.substr(space + 1));
        }
      } catch (const std::exception&) {
        // No token is current in this pass, so the error is placed at the position stored with the
        // line.
        tokenPos_ = line.pos;
        Error("Need \")\" here");
      }
    }
  }

  TStringList& errors_;
  AnsiString buf_;       // the joined source, comments cut out as they are met
  AnsiString original_;  // the joined source as it came, for error positions
  size_t pos_ = 0;       // current position in buf_
  size_t tokenPos_ = 0;  // where the last token began (after blanks)
  size_t statementPos_ = 0;
  size_t scanStart_ = AnsiString::npos, scanEnd_ = 0;  // the last token scanned in full
  bool error_ = false;
  int nesting_ = 0;
  std::vector<std::pair<size_t, size_t>> comments_;  // (position in buf_ when cut, length)
  std::vector<Label> labels_;                        // this compilation's labels
  std::vector<Line> lines_;
};

// The expression of a compiled line, for the splitter.
AnsiString LineExpression(const AnsiString& line) {
  if (line.empty()) return {};
  if (line[0] == kScriptCondJump || line[0] == kScriptJump) return line.size() > 3 ? line.substr(3) : AnsiString();
  if (line[0] == kScriptCall) return line.substr(1);
  size_t space = line.find(' ');
  return space == AnsiString::npos ? AnsiString() : line.substr(space + 1);
}

int JumpTarget(const AnsiString& line) {
  // The line must have at least three bytes. The unsigned casts stop bytes from 0x80 up from
  // turning the target negative.
  return static_cast<unsigned char>(line[1]) | (static_cast<unsigned char>(line[2]) << 8);
}

}  // namespace

TvrInterpretator::TvrInterpretator() {
  // The callbacks hold this object's address, so it must stay in place as long as its parser can
  // call them.
  parser_.OnGetValue = [this](const AnsiString& name, Variant& value) { GetValue(name, value); };
  parser_.OnCallFunction = [this](const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                  Variant& value) { CallFunction(name, p1, p2, p3, value); };
}

TvrInterpretator::~TvrInterpretator() = default;

// The base knows no variables or functions: value stays as it was passed in, and assignments have
// no effect.
void TvrInterpretator::GetValue(const AnsiString&, Variant&) {}
void TvrInterpretator::SetValue(const AnsiString&, const Variant&) {}
void TvrInterpretator::CallFunction(const AnsiString&, const Variant&, const Variant&, const Variant&, Variant&) {}

void TvrInterpretator::PrepareScript(const TStringList& source, TStringList& compiled, TStringList& errors) {
  ScriptCompiler compiler(source, errors);  // copies the source first: it may be Compiled
  errors.Clear();
  compiled.Clear();
  compiler.Compile(parser_, compiled);
}

void TvrInterpretator::DoScript(const TStringList& compiled) {
  int i = 0;
  // The index is a line number that jumps may set freely; a target at or past the last line ends
  // the script.
  while (i >= 0 && i < compiled.Count()) {
    const AnsiString& line = compiled[i];
    if (line.empty()) {
      ++i;
      continue;
    }
    char kind = line[0];
    if (kind == kScriptCondJump || kind == kScriptJump) {
      if (line.size() < 3) return;  // not a line this compiler writes
      int target = JumpTarget(line);
      if (kind == kScriptJump) {
        i = target;
        continue;
      }
      Variant v = parser_.EvaluatePostfix(line.substr(3));
      // A result equal to 0 takes the jump, which skips a then part or a while body and repeats a
      // repeat body.
      i = VarEquals(v, Variant(0)) ? target : i + 1;
    } else if (kind == kScriptCall) {
      AnsiString expr = line.substr(1);
      // A bare exit was compiled as a call with the dummy argument 0, which is the text matched
      // here. The script stops before the call is evaluated.
      if (SameText(expr, "EXIT(0)")) return;
      // The result of a procedure call is dropped; the call is made for its effect.
      parser_.EvaluatePostfix(expr);
      ++i;
    } else {
      size_t space = line.find(' ');
      AnsiString name = line.substr(0, space);
      Variant v = parser_.EvaluatePostfix(space == AnsiString::npos ? AnsiString() : line.substr(space + 1));
      SetValue(name, v);
      ++i;
    }
  }
}

void TvrInterpretator::SplitExpressions(const TStringList& compiled, TStringList* matchFuncs, TStringList* splitTo,
                                        TvrVariables* variables) {
  TvrFunctionSplitter splitter(matchFuncs, splitTo, variables);
  // Lines are scanned in order into the same splitTo, and those without an expression, such as
  // plain jumps, add nothing.
  for (int i = 0; i < compiled.Count(); ++i) splitter.Split(LineExpression(compiled[i]));
}

}  // namespace vr
