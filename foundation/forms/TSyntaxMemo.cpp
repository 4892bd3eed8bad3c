// The syntax-highlighting memo: its text model, styling, editing, painting
// and input.
#include "foundation/forms/TSyntaxMemo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "platform/graphics/FontSubstitution.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/QtText.h"

namespace vr {

// Entries are lower case and separated by single commas without blanks: SetSyntax splits at the
// commas, and StyleLine lowers a word before it looks it up, so an entry with a capital would
// never match. The string pieces join, so each but the last must end in a comma.
const char* const kScriptKeywords =
    "and,array,as,begin,case,class,const,constructor,destructor,div,do,downto,else,end,except,finally,for,"
    "forward,function,goto,if,is,in,inherited,label,mod,nil,not,object,of,on,or,override,private,procedure,"
    "program,property,protected,public,raise,record,repeat,set,shl,shr,string,then,to,try,type,until,uses,"
    "var,virtual,while,with,xor";

// Entries such as base_name work because IsWordChar counts the underscore as part of a word.
const char* const kSqlKeywords =
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,cast,"
    "check,column,commit,committed,computed,conditional,constraint,containing,count,create,current,cursor,"
    "database,debug,declare,default,delete,desc,descending,distinct,do,domain,drop,else,end,entry_point,"
    "escape,exception,execute,exists,exit,external,extract,filter,for,foreign,from,full,function,generator,"
    "grant,group,having,if,in,inactive,index,inner,insert,into,is,isolation,join,key,left,level,like,merge,"
    "names,no,not,null,of,on,only,or,order,outer,parameter,password,plan,position,primary,privileges,"
    "procedure,protected,read,retain,returns,revoke,right,rollback,schema,select,set,shadow,shared,snapshot,"
    "some,suspend,table,then,to,transaction,trigger,uncommitted,union,unique,update,user,using,view,wait,"
    "when,where,while,with,work";

namespace {

constexpr int kBorder = 2;          // the client edge around the text
constexpr int kTextLeft = 2;        // x of the first cell in the client area
constexpr int kCaretWidth = 2;
constexpr int kMessagePadding = 6;  // the message bar is the text height of "|" plus this
constexpr int kIndentStep = 2;      // blanks of a block indent
constexpr const char* kMessageFace = "MS Sans Serif";

// Plain ASCII ranges do not depend on the locale, and bytes from 128 up, the lead bytes of Chinese
// characters, are not letters.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordChar(unsigned char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }
// A tab is no blank here, so it survives trimming. Code page 936 has no trail byte 0x20, so a
// blank found at a line's end is a real one and not half a character.
bool IsBlank(char c) { return c == ' '; }

AnsiString TrimRightBlanks(const AnsiString& s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

size_t TrimmedLength(const AnsiString& s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return n;
}

// 1-based column of the first non-blank character; 0 for a blank line.
int FirstNonBlank(const AnsiString& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (!IsBlank(s[i])) return static_cast<int>(i) + 1;
  return 0;
}

// The column of the character start at or before column x of a line (x
// itself beyond the line's end, where only virtual blanks are).
int SnapColumn(const AnsiString& line, int x) {
  // A trail byte cannot be told from its value alone, so the walk starts at the line's first byte.
  // With a one-byte character in column 1 and a double-byte one in columns 2 and 3, column 3 gives
  // 2.
  const size_t target = static_cast<size_t>(x - 1);
  if (target >= line.size()) return x;
  size_t i = 0;
  while (i < line.size()) {
    const size_t n = CharLength(line, i);
    if (i + n > target) break;
    i += n;
  }
  return static_cast<int>(i) + 1;
}

// The column of the character before column x (x > 1).
int PreviousColumn(const AnsiString& line, int x) {
  // Beyond the text each virtual blank is one column wide. Directly after the last character x - 1
  // equals the size, and SnapColumn finds that character's start.
  if (static_cast<size_t>(x - 1) > line.size()) return x - 1;
  return SnapColumn(line, x - 1);
}

// The column after the character at column x.
int NextColumn(const AnsiString& line, int x) {
  const size_t i = static_cast<size_t>(x - 1);
  if (i >= line.size()) return x + 1;
  return x + static_cast<int>(CharLength(line, i));
}

// The text split into lines at CR LF, CR or LF (an empty text is one empty
// line; a break at the end gives an empty last line).
std::vector<AnsiString> SplitLines(const AnsiString& text) {
  std::vector<AnsiString> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out.push_back(text.substr(start, i - start));
      // CR LF is one break: "a", CR LF, "b" gives two lines, not three.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Pushed even when nothing is left, so the result has at least one element; InsertText relies on
  // that for parts[0] and parts.back().
  out.push_back(text.substr(start));
  return out;
}

}  // namespace

// ---- the lines as callers change them ------------------------------------------

void TSyntaxMemoLines::SetText(std::string_view text) {
  // Like the other changes callers make through this class, this cannot be undone: OutsideChange
  // drops the undo steps, the selection and the caret position.
  list_.SetText(text);
  memo_.OutsideChange();
}

void TSyntaxMemoLines::Assign(const TStringList& lines) {
  list_.Assign(lines);
  memo_.OutsideChange();
}

void TSyntaxMemoLines::Add(const AnsiString& line) {
  // OutsideChange rebuilds the memo's whole text and style map on every call, so many lines are
  // cheaper through SetText or Assign than one by one.
  list_.Add(line);
  memo_.OutsideChange();
}

void TSyntaxMemoLines::SetString(int i, const AnsiString& line) {
  list_.SetString(i, line);
  memo_.OutsideChange();
}

void TSyntaxMemoLines::Clear() {
  // The list does not stay empty: OutsideChange puts one empty line back.
  list_.Clear();
  memo_.OutsideChange();
}

// ---- construction ------------------------------------------------------------------

TSyntaxMemo::TSyntaxMemo(QWidget* owner) : QWidget(owner) {
  setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Qt does not erase the background with this set, so paintEvent has to fill the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SelColor = palette().color(QPalette::Active, QPalette::Highlight);
  SelTextColor = palette().color(QPalette::Active, QPalette::HighlightedText);
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setFocusPolicy(Qt::NoFocus);  // the focus stays with the memo
  scrollBar_->hide();
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarMoved(v); });
  caretTimer_ = new QTimer(this);
  // cursorFlashTime is a full on-and-off cycle, so half of it passes between toggles: 1000 ms
  // gives 500 ms on and 500 ms off.
  caretTimer_->setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
  connect(caretTimer_, &QTimer::timeout, this, [this] {
    caretOn_ = !caretOn_;
    update(CaretRect());
  });
  // The memo holds at least one line at all times, since the caret's row starts at 1 and Limited
  // clamps to 1 .. LineCount. It is added before the two calls below, which measure and style the
  // lines.
  Lines().Add("");
  SetFontFace(fontFace_, fontSize_);
  SetSyntax(kSyntaxScript);
}

TSyntaxMemo::~TSyntaxMemo() = default;

void TSyntaxMemo::SetFontFace(const AnsiString& name, int size) {
  fontFace_ = name;
  fontSize_ = size > 0 ? size : 10;
  QFont f(QString::fromStdString(SubstituteFontFamily(name)));
  f.setPointSize(fontSize_);
  f.setStyleHint(QFont::TypeWriter);
  cellFont_ = f;
  // The name asked for decides this, not the substitute family; MeasureFont still checks the real
  // font's widths before it relies on it.
  fixedFont_ = UpperCase(name).find("COURIER NEW") != AnsiString::npos;
  // Comes before UpdateBounds, which divides by the cell size measured here.
  MeasureFont();
  UpdateBounds();
  update();
}

// Sets the one character grid that all styles share. Bold is measured because it is usually the
// widest, so switching a word to a bold style does not move the text after it. Bold and italic
// flags are put into styleFonts_ here, while PaintLine reads the colours at each paint, so changed
// flags need another run.
void TSyntaxMemo::MeasureFont() {
  QFont bold = cellFont_;
  bold.setBold(true);
  const QFontMetrics m(bold);
  charHeight_ = std::max(1, m.boundingRect("Wg").height());
  charHeight_ = std::max(charHeight_, m.height());
  // At least 1, like the height, because UpdateBounds and PointAt divide by both.
  charWidth_ = std::max(1, m.horizontalAdvance('W'));
  ascent_ = QFontMetrics(cellFont_).ascent();
  for (char style : {kStylePlain, kStyleComment, kStyleKeyword, kStyleString}) {
    const TMemoFontStyle& fs = style == kStyleComment   ? CommentFont
                               : style == kStyleKeyword ? KeywordFont
                               : style == kStyleString  ? StringFont
                                                        : TextFont;
    QFont f = cellFont_;
    f.setBold(fs.Bold);
    f.setItalic(fs.Italic);
    styleFonts_[static_cast<int>(style)] = f;
    const QFontMetrics fm(f);
    // A run may be drawn with one call only if the font's own advance equals the cell. A wide and
    // a narrow letter are both measured, as a proportional font can match the cell with one of
    // them; otherwise PaintLine places each character by itself.
    wholeRuns_[static_cast<int>(style)] = fixedFont_ && QFontInfo(f).fixedPitch() &&
                                          fm.horizontalAdvance('W') == charWidth_ && fm.horizontalAdvance('i') == charWidth_;
  }
}

void TSyntaxMemo::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    MeasureFont();
    UpdateBounds();
  }
  QWidget::changeEvent(event);
}

QRect TSyntaxMemo::ClientRect() const {
  int w = width() - 2 * kBorder;
  // isHidden rather than isVisible: a bar that is due to show is still not visible while the
  // memo's window is closed, yet its width must be taken off.
  if (!scrollBar_->isHidden()) w -= scrollBar_->width();
  return QRect(kBorder, kBorder, std::max(0, w), std::max(0, height() - 2 * kBorder));
}

void TSyntaxMemo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateBounds();
}

// Derives the visible rows and columns from the size, the cell and the line count. It must run
// after a change of any of these, and before SetCaret, which scrolls by the result.
void TSyntaxMemo::UpdateBounds() {
  const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  scrollBar_->setGeometry(width() - barWidth - kBorder, kBorder, barWidth, std::max(0, height() - 2 * kBorder));
  // Whole rows only: a height of 104 with 16-pixel cells gives (104 - 4) / 16 = 6. The row cut off
  // below them is painted but does not count as visible.
  visibleRows_ = std::max(0, (height() - 2 * kBorder) / charHeight_);
  // The bar shows while the lines do not fit; the columns follow the width
  // that is left.
  const bool bar = LineCount() > visibleRows_;
  // Uses the bar's coming state, not its present one, as UpdateScrollBar switches it only at the
  // end.
  const int clientWidth = width() - 2 * kBorder - (bar ? barWidth : 0);
  visibleCols_ = std::max(0, (clientWidth - kTextLeft) / charWidth_);
  UpdateScrollBar();
}

void TSyntaxMemo::UpdateScrollBar() {
  // setRange and setValue emit valueChanged, which leads to ScrollBarMoved. The flag keeps that
  // echo from overwriting topOffset_ with a value the bar has clamped.
  if (updatingScrollBar_) return;
  updatingScrollBar_ = true;
  const int count = LineCount();
  const bool show = count > visibleRows_;
  if (show) {
    // Positions 0 .. count - rows + 1, as a bar over count + 1 lines with a
    // page of `rows` lines allows.
    scrollBar_->setRange(0, std::max(0, count - visibleRows_ + 1));
    scrollBar_->setPageStep(std::max(1, visibleRows_));
    scrollBar_->setSingleStep(1);
    scrollBar_->setValue(topOffset_);
  }
  if (show != !scrollBar_->isHidden()) scrollBar_->setVisible(show);
  updatingScrollBar_ = false;
}

void TSyntaxMemo::ScrollBarMoved(int value) {
  if (updatingScrollBar_) return;
  // Only the view moves. The caret may leave the window and is brought back by the next SetCaret.
  topOffset_ = std::clamp(value, 0, LineCount());
  update();
}

// ---- text, syntax and styling -----------------------------------------------------

TSyntaxMemoLines& TSyntaxMemo::GetLines() {
  TrimLines();
  linesHandedOut_ = true;
  return lines_;
}

// Trailing blanks are not stored; the caret may stand in virtual blanks beyond the text instead.
// Typing "ab" and a blank stores "ab" with the caret at column 4, and typing "c" then pads the
// line through DeleteRange to "ab c".
void TSyntaxMemo::TrimLines() {
  TStringList& lines = Lines();
  for (int i = 0; i < lines.Count(); ++i) {
    const AnsiString& s = lines[i];
    // Written only when there is something to cut, so unchanged lines are left alone.
    if (!s.empty() && IsBlank(s.back())) lines.SetString(i, TrimRightBlanks(s));
  }
}

// Brings the memo back in step after a caller replaced lines. Caret, offsets and selection may
// point past the new text, so they are reset before Restyle and UpdateBounds read the lines.
void TSyntaxMemo::OutsideChange() {
  linesHandedOut_ = false;
  if (Lines().Empty()) Lines().Add("");
  startUndoStep_ = true;
  // The snapshots hold the text before the caller's change, so Undo cannot go back across it.
  undoList_.clear();
  caret_ = {1, 1};
  leftOffset_ = topOffset_ = 0;
  ClearSelection();
  Restyle();
  UpdateBounds();
  update();
}

void TSyntaxMemo::SetSyntax(int value) {
  syntax_ = value;
  // With any other value the list is empty and no word is a keyword; quoted strings are still
  // styled.
  keywords_ = value == kSyntaxScript ? kScriptKeywords : value == kSyntaxSql ? kSqlKeywords : "";
  keywordSet_.clear();
  maxKeyword_ = 0;
  size_t start = 0;
  while (start < keywords_.size()) {
    size_t end = keywords_.find(',', start);
    if (end == AnsiString::npos) end = keywords_.size();
    if (end > start) keywordSet_.insert(std::string_view(keywords_).substr(start, end - start));
    // The longest keyword, 11 for the script list (constructor), lets StyleLine skip the lookup
    // for longer words.
    maxKeyword_ = std::max(maxKeyword_, end - start);
    start = end + 1;
  }
  // The text is the same as before, so without the flag Restyle would find every line unchanged
  // and keep the old styles.
  Restyle(true);
  update();
}

// Styles one line (without its line break) from the state its start is in;
// answers the state at its end. Each style goes to `out` for the bytes of
// code 32 or more; a character is styled whole, so the trail bytes of a
// double-byte character (which may look like letters, "_" or "}") never
// start a word or end a comment.
TSyntaxMemo::TCarry TSyntaxMemo::StyleLine(std::string_view line, char* out, TCarry carry, std::string& lower) const {
  const size_t n = line.size();
  auto paint = [&](size_t from, size_t to, char style) {
    // Control codes stay in the map as they are, since Restyle starts it as a copy of the text;
    // readers take any value that is not a style as plain.
    for (size_t k = from; k < to && k < n; ++k)
      if (static_cast<unsigned char>(line[k]) >= 32) out[k] = style;
  };
  const bool script = syntax_ == kSyntaxScript, sql = syntax_ == kSyntaxSql;
  const char lineComment = script ? '/' : sql ? '-' : 0;
  const char blockOpen = script ? '(' : sql ? '/' : 0;
  const char blockClose = script ? ')' : '/';
  const char secondQuote = sql ? '"' : '\'';
  // The end (exclusive) of what a comment or a string covers from `from`:
  // past the closing byte (after a "*" when `star`), or the line's end.
  auto scanTo = [&](size_t from, char close, bool star, bool& closed) -> size_t {
    for (size_t k = from; k < n; k += CharLength(line, k)) {
      const char c = line[k];
      if (star ? (c == '*' && k + 1 < n && line[k + 1] == close) : (c == close || (close == '\'' && c == secondQuote))) {
        closed = true;
        return k + (star ? 2 : 1);
      }
    }
    closed = false;
    return n;
  };
  size_t i = 0;
  bool closed = true;
  // The line begins inside a comment that an earlier line opened, so it is searched from its first
  // byte. An empty line finds no closing and hands the same state on, which keeps a comment open
  // across blank lines.
  if (carry == TCarry::BraceComment) {
    i = scanTo(0, '}', false, closed);
    paint(0, i, kStyleComment);
    if (!closed) return carry;
  } else if (carry == TCarry::BlockComment) {
    i = scanTo(0, blockClose, true, closed);
    paint(0, i, kStyleComment);
    if (!closed) return carry;
  }
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 32) {  // control codes keep their codes
      ++i;
      continue;
    }
    if (c >= 128) {  // every character above 127, so all Chinese text, is plain
      const size_t len = CharLength(line, i);
      paint(i, i + len, kStylePlain);
      i += len;
      continue;
    }
    if (IsLetter(c) || c == '_') {
      // The word is taken whole before the lookup, so "ending" does not have its "end" styled.
      size_t j = i;
      while (j < n && IsWordChar(static_cast<unsigned char>(line[j]))) ++j;
      bool keyword = false;
      if (j - i <= maxKeyword_) {
        // The caller owns this buffer and passes it for each line, which saves an allocation per
        // word.
        lower.assign(line.data() + i, j - i);
        for (char& ch : lower)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        keyword = keywordSet_.count(std::string_view(lower)) > 0;
      }
      paint(i, j, keyword ? kStyleKeyword : kStylePlain);
      i = j;
      continue;
    }
    const char next = i + 1 < n ? line[i + 1] : '\0';
    size_t end = i + 1;
    char style = kStylePlain;
    // Tested before the block forms: what follows // up to the line's end is comment, so an
    // opening brace there starts nothing and no state is carried on.
    if (lineComment && c == lineComment && next == lineComment) {
      end = n;
      style = kStyleComment;
    } else if (script && c == '{') {
      end = scanTo(i + 1, '}', false, closed);
      style = kStyleComment;
      if (!closed) {
        paint(i, end, style);
        return TCarry::BraceComment;
      }
    } else if (blockOpen && c == blockOpen && next == '*') {
      // The search starts after the star, so in "(*)" the same star does not also close the
      // comment.
      end = scanTo(i + 2, blockClose, true, closed);
      style = kStyleComment;
      if (!closed) {
        paint(i, end, style);
        return TCarry::BlockComment;
      }
    } else if (c == '\'' || (sql && c == '"')) {
      // A doubled quote needs no case of its own: 'it''s' is read as the strings 'it' and 's' side
      // by side, and both get the same style.
      end = scanTo(i + 1, '\'', false, closed);  // a string that meets the line's end ends there
      style = kStyleString;
    }
    paint(i, end, style);
    i = std::max(end, i + 1);
  }
  return TCarry::None;
}

// Restyles the text after a change. The styles are those of one pass over
// the whole text; only the lines from the first changed one on are styled
// again, up to where the state at a line's start is again what it was
// before the change (the rest of the styles, like the text, only moves).
void TSyntaxMemo::Restyle(bool whole) {
  // Trimming comes first, because the offsets below and the columns of StyleAt and PaintLine have
  // to match the lines as stored.
  TrimLines();
  linesHandedOut_ = false;
  const TStringList& lines = Lines();
  const size_t count = static_cast<size_t>(lines.Count());
  size_t total = kStyleMapPadding;
  for (size_t i = 0; i < count; ++i) total += lines[static_cast<int>(i)].size() + 2;
  std::string text;
  text.reserve(total);
  // One entry more than lines, the last being the end of the text, so line i without its CR LF is
  // starts[i + 1] - starts[i] - 2 bytes long.
  std::vector<size_t> starts(count + 1);
  for (size_t i = 0; i < count; ++i) {
    starts[i] = text.size();
    text += lines[static_cast<int>(i)];
    text += "\r\n";
  }
  starts[count] = text.size();
  // The unchanged lines at the start and at the end.
  const size_t oldCount = styledStarts_.empty() ? 0 : styledStarts_.size() - 1;
  // Compares line breaks along with the text; equal lengths are checked first, so memcmp stays
  // inside both buffers.
  auto same = [&](size_t oldLine, size_t newLine) {
    const size_t a = styledStarts_[oldLine], an = styledStarts_[oldLine + 1] - a;
    const size_t b = starts[newLine], bn = starts[newLine + 1] - b;
    return an == bn && std::memcmp(styledText_.data() + a, text.data() + b, an) == 0;
  };
  size_t prefix = 0, suffix = 0;
  if (!whole && oldCount > 0) {
    while (prefix < oldCount && prefix < count && same(prefix, prefix)) ++prefix;
    // The suffix may not reach into the prefix in either text. When two equal lines become three,
    // the prefix takes two and the suffix none, so just the third is styled.
    while (suffix < oldCount - prefix && suffix < count - prefix && same(oldCount - 1 - suffix, count - 1 - suffix))
      ++suffix;
  }
  // Begins as the text itself, with CR LF and control codes in place; StyleLine then overwrites
  // the bytes of code 32 or more.
  std::string map = text;
  map.append(kStyleMapPadding, '\0');
  std::vector<TCarry> carries(count + 1, TCarry::None);
  // The prefix keeps its styles and states.
  std::memcpy(map.data(), styleMap_.data(), starts[prefix]);
  std::copy(lineCarries_.begin(), lineCarries_.begin() + static_cast<std::ptrdiff_t>(prefix), carries.begin());
  // The state at the first changed line depends only on the lines above it, which are the same, so
  // the stored one still holds.
  TCarry carry = prefix < lineCarries_.size() ? lineCarries_[prefix] : TCarry::None;
  std::string lower;
  size_t k = prefix;
  for (; k < count; ++k) {
    // With 5 lines before and 6 now, line index 4 was index 3. Outside the suffix the unsigned
    // result can wrap, so it is used only after the check on k.
    const size_t oldLine = k + oldCount - count;  // the same line before the change, in the suffix
    // Equal text is not enough. A "{" typed above turns unchanged lines into comment, so they are
    // styled again until the state at a line's start agrees with the old one.
    if (k >= count - suffix && carry == lineCarries_[oldLine]) {
      // From here on the text and the state are as before: the styles too.
      const size_t from = styledStarts_[oldLine];
      // Copies everything from this line to the end at once; the bytes are the same, only their
      // offset differs by what the change added or removed.
      std::memcpy(map.data() + starts[k], styleMap_.data() + from, styledStarts_[oldCount] - from);
      std::copy(lineCarries_.begin() + static_cast<std::ptrdiff_t>(oldLine), lineCarries_.end(),
                carries.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
    carries[k] = carry;
    const std::string_view line(text.data() + starts[k], starts[k + 1] - starts[k] - 2);
    carry = StyleLine(line, map.data() + starts[k], carry, lower);
  }
  // When the loop did not stop early, the state after the last line is new and has to be stored;
  // otherwise it was copied above.
  if (k == count) carries[count] = carry;
  // The old arrays are replaced only here, as the comparison and the copies above read them.
  styleMap_ = std::move(map);
  styledText_ = std::move(text);
  styledStarts_ = std::move(starts);
  lineCarries_ = std::move(carries);
  // Without the end entry, so there is exactly one start per line.
  lineStarts_.assign(styledStarts_.begin(), styledStarts_.end() - 1);
}

char TSyntaxMemo::StyleAt(int x, int y) const {
  // Virtual blanks beyond a line's end, and positions outside the text, count as plain.
  if (y < 1 || y > LineCount() || x < 1 || static_cast<size_t>(x) > Line(y).size()) return kStylePlain;
  const char s = styleMap_[lineStarts_[static_cast<size_t>(y - 1)] + static_cast<size_t>(x - 1)];
  return (s == kStyleComment || s == kStyleKeyword || s == kStyleString) ? s : kStylePlain;
}

void TSyntaxMemo::SetMessage(const AnsiString& text) {
  // The bar stays until the next SetCaret clears it, so a caller that also moves the caret or the
  // selection has to do that first and set the message last.
  messageText_ = text;
  update();
}

// ---- caret and selection -----------------------------------------------------------

TMemoPoint TSyntaxMemo::Limited(TMemoPoint p) const {
  // The row is settled first, because the column is snapped against that row's text. A column
  // beyond the text is kept, up to kMaxLineLength, so the caret can stand in virtual blanks.
  p.Y = std::clamp(p.Y, 1, LineCount());
  p.X = std::clamp(p.X, 1, kMaxLineLength);
  p.X = SnapColumn(Line(p.Y), p.X);
  return p;
}

// The common path for caret moves: it clears the message, limits the position and scrolls it into
// view. It leaves the selection alone, so callers set or clear that themselves.
void TSyntaxMemo::SetCaret(int x, int y) {
  if (!messageText_.empty()) {
    messageText_.clear();
    update();
  }
  // Must run while caret_ and the offsets are still the old ones, or the old caret image would
  // stay on the screen.
  update(CaretRect());  // where the caret was
  caret_ = Limited({x, y});
  // Before the memo has a size there is no window to scroll.
  if (visibleCols_ > 0 && visibleRows_ > 0) {
    const int oldLeft = leftOffset_, oldTop = topOffset_;
    // After lines were deleted the view may start below the text.
    if (topOffset_ >= LineCount()) topOffset_ = LineCount() - 1;
    // Both directions are checked, so a caret that moves far in both (Ctrl+
    // End on a long last line, an error position) is always shown.
    if (caret_.X > leftOffset_ + visibleCols_)
      leftOffset_ = caret_.X - visibleCols_;
    else if (caret_.X <= leftOffset_)
      leftOffset_ = caret_.X - 1;
    // With 10 rows and the view at 0, row 30 gives an offset of 20: the caret lands on the bottom
    // row. Coming from below, it lands on the top row.
    if (caret_.Y > topOffset_ + visibleRows_) topOffset_ = caret_.Y - visibleRows_;
    if (caret_.Y <= topOffset_) topOffset_ = caret_.Y - 1;
    if (leftOffset_ != oldLeft || topOffset_ != oldTop) update();
  }
  // The caret is shown at once after a move, whatever phase the blinking is in.
  caretOn_ = true;
  update(CaretRect());
  UpdateScrollBar();
}

QRect TSyntaxMemo::CaretRect() const {
  // The two-pixel caret sits across the cell's left edge: for column 1 it covers pixels 3 and 4,
  // and the first cell starts at 4.
  return QRect(kBorder + (caret_.X - 1 - leftOffset_) * charWidth_ + 1, kBorder + (caret_.Y - 1 - topOffset_) * charHeight_,
               kCaretWidth, charHeight_);
}

void TSyntaxMemo::ClearSelection() {
  // Columns start at 1, so an X of 0 marks that there is no selection.
  if (selStart_.X != 0) update();
  selStart_ = selEnd_ = {};
}

void TSyntaxMemo::SetSelection(TMemoPoint start, TMemoPoint end) {
  start = Limited(start);
  end = Limited(end);
  // The caret goes to the end point, and start may lie after end for a selection made backwards;
  // readers order the two with min and max.
  SetCaret(end.X, end.Y);
  selStart_ = start;
  selEnd_ = end;
  update();
}

AnsiString TSyntaxMemo::SelText() const {
  if (!HasSelection()) return {};
  TMemoPoint lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
  // A start in the virtual blanks moves to the next line, so no line break leads the text. From
  // column 6 after "ab" to the end of a next line "cd" gives "cd"; from column 3 it gives CR LF
  // and "cd".
  if (static_cast<size_t>(lo.X - 1) > Line(lo.Y).size() && lo.Y < LineCount()) lo = {1, lo.Y + 1};
  hi.X = std::min(hi.X, static_cast<int>(Line(hi.Y).size()) + 1);
  // Can happen after the clipping, when both ends lay in virtual blanks of one line.
  if (hi <= lo) return {};
  AnsiString out;
  for (int y = lo.Y; y <= hi.Y; ++y) {
    const AnsiString& s = Line(y);
    const size_t from = y == lo.Y ? std::min(s.size(), static_cast<size_t>(lo.X - 1)) : 0;
    const size_t to = y == hi.Y ? static_cast<size_t>(hi.X - 1) : s.size();
    if (to > from) out += s.substr(from, to - from);
    if (y < hi.Y) out += "\r\n";
  }
  return out;
}

// ---- editing -------------------------------------------------------------------------

void TSyntaxMemo::TakeUndoSnapshot() {
  // The flag stays false while edits follow each other, so "abc" typed in one go makes one
  // snapshot, taken before the "a". Moving the caret by key or mouse sets it again.
  if (!startUndoStep_) return;
  TUndoSnapshot s{caret_, {}, {}};
  const TStringList& lines = Lines();
  s.Lengths.resize(static_cast<size_t>(lines.Count()));
  size_t total = 0;
  for (int i = 0; i < lines.Count(); ++i) total += lines[i].size();
  s.Text.reserve(total);
  for (int i = 0; i < lines.Count(); ++i) {
    s.Text += lines[i];
    s.Lengths[static_cast<size_t>(i)] = lines[i].size();
  }
  // The whole text is kept as one string with the line lengths, which cuts it up again in Undo.
  // The oldest snapshots go first when the limit is passed.
  undoList_.push_back(std::move(s));
  while (static_cast<int>(undoList_.size()) > kMaxUndoSnapshots) undoList_.pop_front();
}

void TSyntaxMemo::Undo() {
  // Set even when there is nothing to undo, so the next edit gets a snapshot of its own.
  startUndoStep_ = true;
  if (undoList_.empty()) return;
  TUndoSnapshot s = std::move(undoList_.back());
  undoList_.pop_back();
  TStringList& lines = Lines();
  lines.Clear();
  size_t at = 0;
  for (size_t n : s.Lengths) {
    lines.Add(s.Text.substr(at, n));
    at += n;
  }
  if (lines.Empty()) lines.Add("");
  // The selection refers to the text just replaced; it goes before EditDone repaints.
  ClearSelection();
  EditDone(s.Caret.X, s.Caret.Y);
}

// Deletes the text from `from` to `to` (exclusive, from <= to); `from` may
// lie beyond its line's end (the line is padded up to it), `to` is pulled
// back to its line's end.
void TSyntaxMemo::DeleteRange(TMemoPoint from, TMemoPoint to) {
  TStringList& lines = Lines();
  AnsiString first = lines[from.Y - 1];
  const size_t headLength = static_cast<size_t>(from.X - 1);
  // Turns virtual blanks into real ones. With from equal to to this padding is the whole effect,
  // and InsertText uses it to insert beyond a line's end.
  if (first.size() < headLength) first.append(headLength - first.size(), ' ');
  const AnsiString& last = from.Y == to.Y ? first : lines[to.Y - 1];
  size_t tail = std::min(last.size(), static_cast<size_t>(to.X - 1));
  if (from.Y == to.Y) tail = std::max(tail, headLength);
  // For "abc" from column 2 to 3 the head is "a" and the tail starts at offset 2, giving "ac". It
  // is built before any line is deleted, as last may refer into the list.
  const AnsiString joined = first.substr(0, headLength) + (tail < last.size() ? last.substr(tail) : AnsiString());
  // From the bottom up, so a deletion does not shift the lines still to go.
  for (int y = to.Y; y > from.Y; --y) lines.Delete(y - 1);
  lines.SetString(from.Y - 1, joined);
}

// The edit most others come down to: the text replaces the selection, or goes in at the caret. An
// empty text deletes the selection.
void TSyntaxMemo::InsertText(const AnsiString& text) {
  if (readOnly_) return;
  TakeUndoSnapshot();
  TMemoPoint lo = caret_, hi = caret_;
  if (HasSelection()) {
    lo = std::min(selStart_, selEnd_);
    hi = std::max(selStart_, selEnd_);
  }
  // Afterwards the line reaches at least to lo.X - 1, so the substr calls below stay in range.
  DeleteRange(lo, hi);
  TStringList& lines = Lines();
  const AnsiString line = lines[lo.Y - 1];
  const AnsiString head = line.substr(0, static_cast<size_t>(lo.X - 1));
  const AnsiString rest = line.substr(static_cast<size_t>(lo.X - 1));
  const std::vector<AnsiString> parts = SplitLines(text);
  TMemoPoint after;
  if (parts.size() == 1) {
    lines.SetString(lo.Y - 1, head + parts[0] + rest);
    after = {lo.X + static_cast<int>(parts[0].size()), lo.Y};
  } else {
    lines.SetString(lo.Y - 1, head + parts[0]);
    // Three parts inserted at row 3: the first ends row 3, the second is inserted at index 3 as
    // row 4, and the third becomes row 5 with the rest of the old line behind it.
    for (size_t k = 1; k + 1 < parts.size(); ++k) lines.Insert(lo.Y - 1 + static_cast<int>(k), parts[k]);
    const int lastY = lo.Y + static_cast<int>(parts.size()) - 1;
    lines.Insert(lastY - 1, parts.back() + rest);
    after = {static_cast<int>(parts.back().size()) + 1, lastY};
  }
  ClearSelection();
  EditDone(after.X, after.Y);
}

// The order matters: Restyle trims and styles the lines, UpdateBounds then fits rows, columns and
// the bar to their new number, and SetCaret scrolls by those.
void TSyntaxMemo::EditDone(int caretX, int caretY) {
  Restyle();
  UpdateBounds();
  SetCaret(caretX, caretY);
  update();
}

void TSyntaxMemo::Backspace() {
  if (readOnly_) return;
  if (HasSelection()) {
    InsertText("");
    return;
  }
  if (caret_.X == 1 && caret_.Y == 1) {
    SetCaret(1, 1);  // clears a message bar
    return;
  }
  TakeUndoSnapshot();
  TStringList& lines = Lines();
  const AnsiString line = lines[caret_.Y - 1];
  TMemoPoint to = caret_;
  if (caret_.X == 1) {
    // Joins the line to the one above, whose trailing blanks go.
    const AnsiString prev = TrimRightBlanks(lines[caret_.Y - 2]);
    lines.SetString(caret_.Y - 2, prev + line);
    lines.Delete(caret_.Y - 1);
    // The column where the two texts meet, so the caret stays in front of the same character.
    to = {static_cast<int>(prev.size()) + 1, caret_.Y - 1};
  } else {
    const int first = FirstNonBlank(line);
    if (first != 0 && caret_.X != first) {
      // The whole character before the caret goes.
      const int from = PreviousColumn(line, caret_.X);
      // In virtual blanks there is nothing to erase, and just the caret goes back by one.
      if (static_cast<size_t>(from - 1) < line.size()) {
        AnsiString s = line;
        s.erase(static_cast<size_t>(from - 1), static_cast<size_t>(caret_.X - from));
        lines.SetString(caret_.Y - 1, s);
      }
      to = {from, caret_.Y};
    } else {
      // Back-unindent to the indentation of the nearest less indented line
      // above, or by one column when there is none.
      int target = caret_.X - 1;
      for (int y = caret_.Y - 1; y >= 1; --y) {
        const int f = FirstNonBlank(lines[y - 1]);
        // Before a word at column 5, with lines starting at 5 and then 3 above it, the first is
        // passed over and the second gives 3: two blanks are erased. On a blank line only the
        // caret moves.
        if (f != 0 && f < caret_.X) {
          target = f;
          break;
        }
      }
      AnsiString s = line;
      if (static_cast<size_t>(target - 1) < s.size())
        s.erase(static_cast<size_t>(target - 1),
                std::min(s.size(), static_cast<size_t>(caret_.X - 1)) - static_cast<size_t>(target - 1));
      lines.SetString(caret_.Y - 1, s);
      to = {target, caret_.Y};
    }
  }
  EditDone(to.X, to.Y);
}

void TSyntaxMemo::DeleteKey() {
  if (readOnly_) return;
  if (HasSelection()) {
    InsertText("");
    return;
  }
  TStringList& lines = Lines();
  const AnsiString line = lines[caret_.Y - 1];
  const size_t used = TrimmedLength(line);
  // Measured without trailing blanks, so a caret behind the last visible character joins the next
  // line instead of deleting a blank.
  if (static_cast<size_t>(caret_.X - 1) < used) {
    TakeUndoSnapshot();
    AnsiString s = line;
    s.erase(static_cast<size_t>(caret_.X - 1), CharLength(line, static_cast<size_t>(caret_.X - 1)));
    lines.SetString(caret_.Y - 1, s);
  } else if (caret_.Y < LineCount()) {
    TakeUndoSnapshot();
    AnsiString s = line.substr(0, std::min(line.size(), static_cast<size_t>(caret_.X - 1)));
    // The next line is attached at the caret, not at the text's end: after "ab" with the caret at
    // column 6, three blanks go in between. On the last line nothing is changed.
    s.append(static_cast<size_t>(caret_.X - 1) - s.size(), ' ');
    lines.SetString(caret_.Y - 1, s + TrimRightBlanks(lines[caret_.Y]));
    lines.Delete(caret_.Y);
  }
  EditDone(caret_.X, caret_.Y);  // clears a message bar
}

void TSyntaxMemo::Enter() {
  if (readOnly_) return;
  TakeUndoSnapshot();
  if (HasSelection()) {
    // The selection is replaced by the line break.
    const TMemoPoint lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
    DeleteRange(lo, hi);
    // DeleteRange has joined the selected lines, so the caret must be on the remaining one before
    // it is read below.
    caret_ = lo;
    ClearSelection();
  }
  TStringList& lines = Lines();
  const AnsiString line = TrimRightBlanks(lines[caret_.Y - 1]);
  const size_t at = std::min(line.size(), static_cast<size_t>(caret_.X - 1));
  const int first = FirstNonBlank(line);
  // The new line takes the indentation of this one. At the end of a line with four blanks before
  // its word, the caret goes to column 5. A blank line has no word to go by, so the caret's own
  // column is used.
  const int indent = first != 0 ? first - 1 : caret_.X - 1;
  lines.SetString(caret_.Y - 1, line.substr(0, at));
  lines.Insert(caret_.Y, AnsiString(static_cast<size_t>(indent), ' ') + line.substr(at));
  EditDone(indent + 1, caret_.Y + 1);
}

void TSyntaxMemo::SmartTab() {
  if (readOnly_) return;
  const TStringList& lines = Lines();
  int target = 0;
  for (int y = caret_.Y - 1; y >= 1 && target == 0; --y) {
    const AnsiString& guide = lines[y - 1];
    const size_t used = TrimmedLength(guide);
    // A line that ends before the caret column offers no place to align to; the search goes on
    // upwards.
    if (used < static_cast<size_t>(caret_.X)) continue;
    // The rest of the word under the caret column, then the blanks after it.
    size_t i = static_cast<size_t>(SnapColumn(guide, caret_.X) - 1);
    if (i < static_cast<size_t>(caret_.X - 1)) i += CharLength(guide, i);  // a character begun before the column
    while (i < guide.size() && !IsBlank(guide[i])) i += CharLength(guide, i);
    while (i < guide.size() && IsBlank(guide[i])) ++i;
    // Under "foo   bar" with the caret at column 2, the rest of "foo" and the three blanks are
    // skipped, so the target is column 7 and five blanks go in.
    target = static_cast<int>(i) + 1;
  }
  // Reached when no line above was long enough and target is still 0. The empty insertion deletes
  // a selection and clears a message bar.
  if (target <= caret_.X) {
    InsertText("");
    return;
  }
  InsertText(AnsiString(static_cast<size_t>(target - caret_.X), ' '));
}

void TSyntaxMemo::IndentBlock(bool indent) {
  if (readOnly_ || !HasSelection()) return;
  TakeUndoSnapshot();
  const TMemoPoint lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
  // A selection that ends at column 1 takes nothing from that line: from row 2 to column 1 of row
  // 5, rows 2 to 4 are moved.
  const int lastY = hi.X == 1 ? hi.Y - 1 : hi.Y;
  TStringList& lines = Lines();
  if (indent) {
    for (int y = lo.Y; y <= lastY; ++y) lines.SetString(y - 1, AnsiString(kIndentStep, ' ') + lines[y - 1]);
  } else {
    int remove = kIndentStep;
    for (int y = lo.Y; y <= lastY; ++y) {
      const int f = FirstNonBlank(lines[y - 1]);
      // All lines lose the same number of blanks, so their indentation relative to each other
      // stays: with 4 and 1 blanks, one goes from each. Blank lines do not limit it.
      if (f != 0) remove = std::min(remove, f - 1);
    }
    if (remove > 0)
      for (int y = lo.Y; y <= lastY; ++y)
        if (FirstNonBlank(lines[y - 1]) != 0) lines.SetString(y - 1, lines[y - 1].substr(static_cast<size_t>(remove)));
  }
  // The selection stays where it was; its ends, like the caret, go to the
  // start of the character now under them (the text moved by a blank or
  // two, which may have put a trail byte there).
  selStart_ = Limited(selStart_);
  selEnd_ = Limited(selEnd_);
  caret_ = Limited(caret_);
  // The number of lines is the same, so UpdateBounds is not needed.
  Restyle();
  update();
}

void TSyntaxMemo::CopyToClipboard() {
  // Without a selection the clipboard keeps what it has.
  if (HasSelection()) SetClipboardText(SelText());
}

void TSyntaxMemo::CutToClipboard() {
  if (readOnly_ || !HasSelection()) return;
  CopyToClipboard();
  InsertText("");
}

void TSyntaxMemo::PasteFromClipboard() {
  if (readOnly_) return;
  InsertText(ClipboardText());
}

// ---- keys, input methods and the mouse ------------------------------------------------

bool TSyntaxMemo::event(QEvent* event) {
  // The keys the memo handles itself are not shortcuts of its window.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting this event makes Qt deliver the key to the memo as a normal key press instead of
    // triggering a shortcut.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
      case Qt::Key_C: case Qt::Key_V: case Qt::Key_X: case Qt::Key_Z: case Qt::Key_I: case Qt::Key_U:
        if (ctrl) event->accept();
        break;
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home:
      case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Backspace:
      case Qt::Key_Delete: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Insert:
        event->accept();
        break;
      default:
        break;
    }
  }
  return QWidget::event(event);
}

bool TSyntaxMemo::focusNextPrevChild(bool) { return false; }  // Tab is a key of the memo

bool TSyntaxMemo::NavigationKey(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  TMemoPoint to = caret_;
  const AnsiString& line = Line(caret_.Y);
  switch (event->key()) {
    case Qt::Key_Left:
      if (to.X > 1) to.X = PreviousColumn(line, to.X);
      break;
    case Qt::Key_Right:
      // The caret may go on to the right past the text, into virtual blanks.
      to.X = std::min(kMaxLineLength, NextColumn(line, to.X));
      break;
    case Qt::Key_Up:
      to.Y = std::max(1, to.Y - 1);
      break;
    case Qt::Key_Down:
      to.Y = std::min(LineCount(), to.Y + 1);
      break;
    case Qt::Key_Home:
      to.X = 1;
      if (ctrl) to.Y = 1;
      break;
    case Qt::Key_End:
      if (ctrl) to.Y = LineCount();
      // Comes after the row is set, so Ctrl+End goes to the end of the last line and not to a
      // column of the present one.
      to.X = static_cast<int>(TrimmedLength(Line(to.Y))) + 1;
      break;
    case Qt::Key_PageUp:
      // Paging keeps one row of the old page: with 10 rows the offset 25 becomes 16 and the caret
      // goes up 9. From an offset of 5 both go up 5, to the top of the text.
      if (topOffset_ > visibleRows_) {
        topOffset_ -= visibleRows_ - 1;
        to.Y -= visibleRows_ - 1;
      } else if (topOffset_ > 0) {
        to.Y -= topOffset_;
        topOffset_ = 0;
      } else {
        to.Y = 1;
      }
      update();
      break;
    case Qt::Key_PageDown:
      if (topOffset_ + visibleRows_ < LineCount()) {
        topOffset_ += visibleRows_ - 1;
        to.Y += visibleRows_ - 1;
      } else {
        // SetCaret then lowers the offset to LineCount - 1, which puts the last line at the top of
        // the window.
        topOffset_ = to.Y = LineCount();
      }
      update();
      break;
    default:
      return false;
  }
  SetCaret(to.X, to.Y);
  // A move ends the undo step, so what is typed after it is undone separately.
  startUndoStep_ = true;
  if (shift) {
    // The anchor is the caret before this key. A selection that exists keeps its start, and only
    // its end follows the caret.
    if (!HasSelection()) selStart_ = anchor_;
    // caret_ and not to, as SetCaret may have limited or snapped the position.
    selEnd_ = caret_;
    update();
  } else {
    ClearSelection();
  }
  return true;
}

bool TSyntaxMemo::EditingKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  switch (event->key()) {
    case Qt::Key_Backspace:
      Backspace();
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      SmartTab();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (mods != Qt::NoModifier) return false;
      Enter();
      break;
    case Qt::Key_Delete:
      if (mods & Qt::ShiftModifier)
        CutToClipboard();
      else
        DeleteKey();
      break;
    case Qt::Key_Insert:
      if (mods & Qt::ControlModifier)
        CopyToClipboard();
      else if (mods & Qt::ShiftModifier)
        PasteFromClipboard();
      break;
    default:
      return false;
  }
  // Set after the edit has taken its snapshot, so repeated deletions and the typing that follows
  // them are undone together.
  startUndoStep_ = false;
  return true;
}

bool TSyntaxMemo::ControlCharacter(QKeyEvent* event) {
  // Ctrl with Alt is left alone, because AltGr, which types characters on many keyboards, can
  // arrive as that pair.
  if (!(event->modifiers() & Qt::ControlModifier) || (event->modifiers() & Qt::AltModifier)) return false;
  switch (event->key()) {
    case Qt::Key_C:
      CopyToClipboard();
      return true;
    case Qt::Key_V:
      PasteFromClipboard();
      return true;
    case Qt::Key_X:
      CutToClipboard();
      return true;
    case Qt::Key_Z:
      Undo();
      return true;
    case Qt::Key_I:
      IndentBlock(true);
      return true;
    case Qt::Key_U:
      IndentBlock(false);
      return true;
    default:
      return false;
  }
}

void TSyntaxMemo::TypeText(const QString& text) {
  AnsiString bytes;
  FromQStringRefusing(text, bytes);
  // Only characters of code 32 or more are typed.
  AnsiString typed;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 32) typed += c;
  // Nothing typable is left, so the selection is not deleted and no undo step begins.
  if (typed.empty()) return;
  InsertText(typed);
  // Cleared only after InsertText, which needs the flag for the snapshot before the first
  // character.
  startUndoStep_ = false;
}

void TSyntaxMemo::keyPressEvent(QKeyEvent* event) {
  linesHandedOut_ = false;
  // Must be taken before a handler moves the caret, as NavigationKey starts a Shift selection
  // here.
  anchor_ = caret_;
  if (NavigationKey(event) || EditingKey(event) || ControlCharacter(event)) {
    event->accept();
    return;
  }
  if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !event->text().isEmpty() &&
      event->text().at(0).unicode() >= 32) {
    TypeText(event->text());
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);  // passed on unchanged
}

void TSyntaxMemo::inputMethodEvent(QInputMethodEvent* event) {
  linesHandedOut_ = false;
  // Only finished text is inserted; what the input method is still composing is not drawn.
  if (!event->commitString().isEmpty()) TypeText(event->commitString());
  event->accept();
}

QVariant TSyntaxMemo::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return !readOnly_;
    case Qt::ImCursorRectangle:
      return CaretRect();
    case Qt::ImFont:
      return cellFont_;
    default:
      return QWidget::inputMethodQuery(query);
  }
}

TMemoPoint TSyntaxMemo::PointAt(const QPoint& pos) const {
  // Points above or left of the text count as the first visible row or column, so a drag upwards
  // stops there. Points below give rows past the window, and SetCaret scrolls to them. With
  // 8-pixel cells, x = 30 is (30 - 2) / 8 + 1 = column 4.
  const int x = std::max(0, pos.x() - kBorder), y = std::max(0, pos.y() - kBorder);
  return {x / charWidth_ + 1 + leftOffset_, y / charHeight_ + 1 + topOffset_};
}

void TSyntaxMemo::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  startUndoStep_ = true;
  setFocus(Qt::MouseFocusReason);
  const TMemoPoint p = PointAt(event->position().toPoint());
  SetCaret(p.X, p.Y);
  ClearSelection();
  mouseDown_ = true;
  mouseMoved_ = false;
  // Read back after SetCaret, so a drag starts at a character's first column.
  anchor_ = caret_;
}

void TSyntaxMemo::mouseMoveEvent(QMouseEvent* event) {
  if (!mouseDown_) return;
  const TMemoPoint p = PointAt(event->position().toPoint());
  // The selection begins with the first move, so a plain click leaves none.
  if (!mouseMoved_) {
    selStart_ = anchor_;
    mouseMoved_ = true;
  }
  SetCaret(p.X, p.Y);
  selEnd_ = caret_;
  update();
}

void TSyntaxMemo::mouseReleaseEvent(QMouseEvent*) { mouseDown_ = false; }

void TSyntaxMemo::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  caretOn_ = true;
  caretTimer_->start();
  update(CaretRect());
  if (OnEnter) OnEnter();
}

void TSyntaxMemo::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  caretTimer_->stop();
  caretOn_ = false;
  update(CaretRect());
}

// ---- painting ------------------------------------------------------------------------------

const QString& TSyntaxMemo::Glyph(std::string_view character) {
  // Converted characters are kept by their bytes, so repainting a text does not convert them
  // again.
  auto it = glyphs_.find(AnsiString(character));
  if (it == glyphs_.end()) {
    const std::u16string u = Cp936ToUtf16Lossy(character);
    it = glyphs_.emplace(AnsiString(character), QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()))).first;
  }
  return it->second;
}

void TSyntaxMemo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor window = palette().color(QPalette::Base);
  p.fillRect(rect(), window);
  // A sunken client edge, two pixels wide.
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(1, 1, width() - 2, 1);
  p.drawLine(1, 1, 1, height() - 2);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  p.setPen(palette().color(QPalette::Midlight));
  p.drawLine(1, height() - 2, width() - 2, height() - 2);
  p.drawLine(width() - 2, 1, width() - 2, height() - 2);

  const QRect client = ClientRect();
  p.setClipRect(client);
  // PaintLine draws relative to the client area; the clip was set before this, in the widget's own
  // coordinates.
  p.translate(client.topLeft());
  TMemoPoint lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
  const bool selected = HasSelection() && lo != hi;
  // One row more than the whole ones, for the row cut off at the bottom edge.
  for (int row = 0; row <= visibleRows_; ++row) {
    const int y = topOffset_ + row + 1;
    if (y > LineCount()) break;
    PaintLine(p, y, row * charHeight_, lo, hi, selected);
  }
  if (!messageText_.empty()) {
    QFont mf(QString::fromStdString(SubstituteFontFamily(kMessageFace)));
    mf.setPointSize(fontSize_);
    const QFontMetrics m(mf);
    const int textHeight = m.boundingRect('|').height();
    const int barHeight = textHeight + kMessagePadding;
    // Drawn after the lines, so it covers the lowest of them instead of moving the text.
    p.fillRect(0, client.height() - barHeight, client.width(), barHeight, QColor(255, 0, 0));
    p.setFont(mf);
    p.setPen(Qt::white);
    p.drawText(6, client.height() - 5 - textHeight + m.ascent(), ToQString(messageText_));
  }
  if (hasFocus() && caretOn_) {
    // CaretRect is in widget coordinates, so the shift has to go. The intersection keeps a caret
    // that is scrolled out of view off the edge and the scroll bar.
    p.resetTransform();
    p.setClipping(false);
    p.fillRect(CaretRect().intersected(client), palette().color(QPalette::Text));
  }
}

void TSyntaxMemo::PaintLine(QPainter& p, int y, int top, TMemoPoint lo, TMemoPoint hi, bool selected) {
  const AnsiString& line = Line(y);
  const int firstCol = leftOffset_ + 1, lastCol = leftOffset_ + visibleCols_;
  const size_t base = lineStarts_[static_cast<size_t>(y - 1)];
  auto appearance = [&](int x) {
    const char s = styleMap_[base + static_cast<size_t>(x - 1)];
    // The end is exclusive: a selection from column 2 to 4 covers columns 2 and 3.
    const bool sel = selected && TMemoPoint{x, y} >= lo && TMemoPoint{x, y} < hi;
    return std::pair<char, bool>((s == kStyleComment || s == kStyleKeyword || s == kStyleString) ? s : kStylePlain,
                                 sel);
  };
  // The first character shown: one that begins left of the window is drawn
  // from its start, partly hidden.
  int x = line.empty() ? 1 : SnapColumn(line, firstCol);
  const int ascent = ascent_;
  while (x <= lastCol && static_cast<size_t>(x - 1) < line.size()) {
    // A run of equal appearance.
    const std::pair<char, bool> look = appearance(x);
    int end = x;
    while (end <= lastCol && static_cast<size_t>(end - 1) < line.size() && appearance(end) == look)
      end += static_cast<int>(CharLength(line, static_cast<size_t>(end - 1)));
    const TMemoFontStyle& fs = look.first == kStyleComment   ? CommentFont
                               : look.first == kStyleKeyword ? KeywordFont
                               : look.first == kStyleString  ? StringFont
                                                             : TextFont;
    const int left = kTextLeft + (x - 1 - leftOffset_) * charWidth_;
    p.fillRect(left, top, (end - x) * charWidth_, charHeight_, look.second ? SelColor : palette().color(QPalette::Base));
    p.setFont(styleFonts_[static_cast<int>(look.first)]);
    p.setPen(look.second ? SelTextColor : fs.Color);
    const bool wholeRuns = wholeRuns_[static_cast<int>(look.first)];
    // Each character in its cells: ASCII runs at once when the face's cells
    // are the grid's, other characters one by one.
    int c = x;
    while (c < end) {
      const size_t i = static_cast<size_t>(c - 1);
      const size_t n = CharLength(line, i);
      // Placed by column and not by the width drawn so far, so differences between font and grid
      // do not add up. Column 5 with 8-pixel cells is at 2 + 4 * 8 = 34, and a double-byte
      // character takes two cells.
      const int cx = kTextLeft + (c - 1 - leftOffset_) * charWidth_;
      if (n == 1 && static_cast<unsigned char>(line[i]) < 128) {
        int k = c;
        if (wholeRuns) {
          while (k < end && static_cast<unsigned char>(line[static_cast<size_t>(k - 1)]) < 128) ++k;
          QString run = QString::fromLatin1(line.data() + i, k - c);
          for (QChar& ch : run)
            if (ch.unicode() < 32) ch = QChar(' ');
          p.drawText(cx, top + ascent, run);
          c = k;
          continue;
        }
        const char ch = line[i];
        // A control code draws nothing but still takes its cell, so the columns after it stay in
        // place.
        if (static_cast<unsigned char>(ch) >= 32) p.drawText(cx, top + ascent, QString(QChar(ch)));
        ++c;
        continue;
      }
      p.drawText(cx, top + ascent, Glyph(std::string_view(line).substr(i, n)));
      c += static_cast<int>(n);
    }
    x = end;
  }
  // A selection that goes on past the line's end (column 0 of the next line
  // is selected) fills the rest of the row.
  if (selected && TMemoPoint{0, y + 1} >= lo && TMemoPoint{0, y + 1} < hi) {
    // A line scrolled out to the left is filled from the first cell. The width may reach under the
    // scroll bar, as the clip cuts it at the client area.
    const int from = kTextLeft + std::max(0, static_cast<int>(line.size()) - leftOffset_) * charWidth_;
    p.fillRect(from, top, std::max(0, width() - from), charHeight_, SelColor);
  }
}

}  // namespace vr
