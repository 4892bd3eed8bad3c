// TSyntaxMemo: the designer's own control for code (report scripts, SQL).
//
// The text is a list of lines of the system's text (CP936 widened to
// GB18030), shown in a grid of cells: one byte is one cell, so a
// double-byte character takes two cells and a four-byte one four, and a
// column is a byte position in its line (1-based). Keywords, comments and
// strings get their own colour and style; the control keeps its own caret
// (blinking on a timer), selection, scroll bar, smart indentation and a
// snapshot undo, and shows an optional red message bar at its bottom.
//
// Every caret position and both ends of a selection stand at the start of a
// character, or beyond the end of their line (virtual blanks, filled with
// real blanks once something is typed there); moving and deleting step over
// whole characters, so no edit ever splits one. Positions compare as (line,
// column) pairs.
//
// Keys and input-method text arrive as Unicode and become the system's text
// here; a character it cannot hold is refused. The clipboard is the one of
// platform/ui.
//
// StyleMap, parallel to the text joined with CR LF and followed by 11 NULs,
// holds per byte: CR and LF (and other codes below 32) as they are, else the
// style number: 0 plain, 2 comment, 3 keyword, 4 string. Every byte of a
// character carries the character's style.
#pragma once

#include <QWidget>
#include <compare>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TSyntaxMemo;

// Syntaxes.
inline constexpr int kSyntaxScript = 0;
inline constexpr int kSyntaxSql = 1;
inline constexpr int kSyntaxNone = 2;  // any other value: no language
// Style numbers of StyleMap.
inline constexpr char kStylePlain = 0;
inline constexpr char kStyleComment = 2;
inline constexpr char kStyleKeyword = 3;
inline constexpr char kStyleString = 4;
// The largest caret column.
inline constexpr int kMaxLineLength = 1024;
// Undo snapshots kept; the oldest goes when one more is taken.
inline constexpr int kMaxUndoSnapshots = 32;
// NULs after the text in StyleMap.
inline constexpr int kStyleMapPadding = 11;

extern const char* const kScriptKeywords;
extern const char* const kSqlKeywords;

// A place in the text: column X and line Y, both 1-based; X 0 as a
// selection end means "no selection". Ordered by line, then column.
struct TMemoPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TMemoPoint&, const TMemoPoint&) = default;
  friend std::strong_ordering operator<=>(const TMemoPoint& a, const TMemoPoint& b) {
    if (auto c = a.Y <=> b.Y; c != 0) return c;
    return a.X <=> b.X;
  }
};

// The colour and style a kind of token is drawn with; the face, size and
// character set are always the control's.
struct TMemoFontStyle {
  QColor Color;
  bool Bold = false;
  bool Italic = false;
};

// The memo's lines as callers see them (GetLines). Reading is free; every
// change made here is an outside change: the memo empties its undo list,
// puts the caret at (1, 1), scrolls home, drops the selection and restyles.
// The list never ends up empty (one empty line at least).
class TSyntaxMemoLines {
 public:
  const TStringList& List() const { return list_; }
  operator const TStringList&() const { return list_; }
  int Count() const { return list_.Count(); }
  const AnsiString& operator[](int i) const { return list_[i]; }
  // The lines joined, each followed by CR LF.
  AnsiString Text() const { return list_.Text(); }

  void SetText(std::string_view text);
  void Assign(const TStringList& lines);
  void Add(const AnsiString& line);
  void SetString(int i, const AnsiString& line);
  void Clear();

 private:
  friend class TSyntaxMemo;
  explicit TSyntaxMemoLines(TSyntaxMemo& memo) : memo_(memo) {}
  TSyntaxMemo& memo_;
  TStringList list_;  // the memo's text; the memo edits it directly
};

class TSyntaxMemo : public QWidget {
 public:
  explicit TSyntaxMemo(QWidget* owner = nullptr);
  ~TSyntaxMemo() override;

  // Trims trailing blanks from every line and hands out the lines.
  TSyntaxMemoLines& GetLines();
  int LineCount() const { return lines_.list_.Count(); }
  const AnsiString& Line(int y) const { return lines_.list_[y - 1]; }  // 1-based

  int Syntax() const { return syntax_; }
  void SetSyntax(int value);
  const AnsiString& Keywords() const { return keywords_; }

  const AnsiString& MessageText() const { return messageText_; }
  void SetMessage(const AnsiString& text);

  // Replaces the selection (or inserts at the caret) with the text, whose
  // lines may be separated by CR LF, CR or LF; the caret goes after it.
  // Nothing when read-only.
  void InsertText(const AnsiString& text);
  // Moves the caret (limited to the text, and to the start of the character
  // under it) and scrolls it into view; a message bar goes.
  void SetCaret(int x, int y);
  int CaretX() const { return caret_.X; }
  int CaretY() const { return caret_.Y; }

  bool HasSelection() const { return selStart_.X != 0; }
  TMemoPoint SelStart() const { return selStart_; }
  TMemoPoint SelEnd() const { return selEnd_; }
  // Selects from `start` to `end` (either order); both are limited and
  // snapped like the caret, which goes to `end`.
  void SetSelection(TMemoPoint start, TMemoPoint end);
  // The selected text, line breaks as CR LF; empty without a selection.
  AnsiString SelText() const;

  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  int UndoCount() const { return static_cast<int>(undoList_.size()); }

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

  // The control's font: a face name as templates and settings store it
  // (mapped through the font substitution table) and its size in points.
  void SetFontFace(const AnsiString& name, int size);
  const AnsiString& FontFace() const { return fontFace_; }
  int FontSize() const { return fontSize_; }
  bool FixedFont() const { return fixedFont_; }

  const AnsiString& StyleMap() const { return styleMap_; }
  // The style of the character at (x, y); plain beyond a line's end.
  char StyleAt(int x, int y) const;

  int CharWidth() const { return charWidth_; }
  int CharHeight() const { return charHeight_; }
  int LeftOffset() const { return leftOffset_; }
  int TopOffset() const { return topOffset_; }
  int VisibleCols() const { return visibleCols_; }
  int VisibleRows() const { return visibleRows_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  // The client area: inside the 2-pixel border, without the scroll bar
  // while it is shown.
  QRect ClientRect() const;
  // Where the caret is drawn, in the control's coordinates.
  QRect CaretRect() const;

  TMemoFontStyle TextFont{QColor(0, 0, 0), false, false};
  TMemoFontStyle CommentFont{QColor(0, 0, 128), false, true};  // navy, italic
  TMemoFontStyle KeywordFont{QColor(0, 0, 0), true, false};
  TMemoFontStyle StringFont{QColor(0, 0, 0), false, false};
  QColor SelColor, SelTextColor;  // the palette's highlight colours at creation

  // Called when the control takes the focus.
  std::function<void()> OnEnter;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;

 private:
  friend class TSyntaxMemoLines;
  // A snapshot: the caret and the whole text, its lines joined with their
  // lengths beside them (so that a line holding a CR or LF byte of its own
  // comes back as the one line it was).
  struct TUndoSnapshot {
    TMemoPoint Caret;
    AnsiString Text;
    std::vector<size_t> Lengths;
  };

  TStringList& Lines() { return lines_.list_; }
  void OutsideChange();
  void MeasureFont();
  void UpdateBounds();
  void UpdateScrollBar();
  void ScrollBarMoved(int value);
  // What a line's start is inside of: a comment of the script's braces or
  // a block comment, which go on over line breaks.
  enum class TCarry : uint8_t { None, BraceComment, BlockComment };
  TCarry StyleLine(std::string_view line, char* out, TCarry carry, std::string& lower) const;
  void Restyle(bool whole = false);
  // The end of an edit of the text: restyled, the bounds and the caret
  // (at `caretX`, `caretY`) set anew, repainted.
  void EditDone(int caretX, int caretY);
  void TrimLines();
  void TakeUndoSnapshot();
  void ClearSelection();
  bool NavigationKey(QKeyEvent* event);
  bool EditingKey(QKeyEvent* event);
  bool ControlCharacter(QKeyEvent* event);
  void TypeText(const QString& text);
  void Backspace();
  void DeleteKey();
  void Enter();
  void SmartTab();
  void IndentBlock(bool indent);
  void DeleteRange(TMemoPoint from, TMemoPoint to);
  TMemoPoint PointAt(const QPoint& pos) const;
  TMemoPoint Limited(TMemoPoint p) const;
  void PaintLine(class QPainter& painter, int y, int top, TMemoPoint lo, TMemoPoint hi, bool selected);
  const QString& Glyph(std::string_view character);

  TSyntaxMemoLines lines_{*this};
  std::deque<TUndoSnapshot> undoList_;  // oldest first, at most kMaxUndoSnapshots
  QScrollBar* scrollBar_ = nullptr;     // child
  QTimer* caretTimer_ = nullptr;        // child: blinks the caret while focused
  AnsiString fontFace_ = "Courier New";
  int fontSize_ = 10;
  QFont cellFont_;  // the control's font, from fontFace_ and fontSize_
  int charHeight_ = 0, charWidth_ = 0, ascent_ = 0;
  // The font of each style (indexed by the style number) and whether a run
  // of ASCII text in it may be drawn at once: a fixed font whose cells are
  // the grid's, so that the result equals the cell-by-cell layout.
  QFont styleFonts_[5];
  bool wholeRuns_[5] = {};
  bool fixedFont_ = false;
  int syntax_ = kSyntaxScript;
  AnsiString keywords_;
  std::unordered_set<std::string_view> keywordSet_;  // keywords_ split at "," (views into it)
  TMemoPoint caret_{1, 1};
  int leftOffset_ = 0, topOffset_ = 0;
  int visibleCols_ = 0, visibleRows_ = 0;
  TMemoPoint selStart_, selEnd_;  // selStart_.X 0: none
  TMemoPoint anchor_;             // the caret before the current key or mouse move
  bool readOnly_ = false;
  AnsiString messageText_;
  AnsiString styleMap_;
  std::vector<size_t> lineStarts_;  // offset of each line in styleMap_
  // The text that styleMap_ was made from (lines joined with CR LF), the
  // offset of each line in it (and its end), and the state at each line's
  // start (and at the text's end): what the next restyle compares with.
  std::string styledText_;
  std::vector<size_t> styledStarts_;
  std::vector<TCarry> lineCarries_;
  size_t maxKeyword_ = 0;  // the longest keyword's length
  bool startUndoStep_ = true;
  bool linesHandedOut_ = false;
  bool mouseDown_ = false;
  bool mouseMoved_ = false;       // since the press
  bool updatingScrollBar_ = false;
  bool caretOn_ = false;          // blink phase
  std::unordered_map<AnsiString, QString> glyphs_;  // characters of more than one byte, converted
};

}  // namespace vr
