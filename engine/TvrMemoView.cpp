// The text object: record, text preparation, wrapping, heights, drawing and
// printing into prepared pages.
#include "engine/TvrMemoView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/MemoTextClip.h"
#include "engine/FindBracketedExpression.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/BandTypes.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TOstraVisibleControlLst.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrParser.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReportLink.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntRange.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// Text ids of the designer menu.
constexpr int kTextDisplayFormat = 55191;
constexpr int kTextWordWrap = 55192;
constexpr int kTextWordBreak = 55193;
constexpr int kTextFont = 55334;
constexpr int kTextAutoWidth = 55335;
constexpr int kTextClearContents = 55347;
constexpr int kTextTextOnly = 55433;
constexpr int kTextSuppress = 55434;
constexpr int kTextHideZeros = 55438;
constexpr int kTextUnderlines = 55441;

constexpr const char* kDefaultFace = "\xCB\xCE\xCC\xE5";  // 宋体
constexpr int kDefaultSize = 9;
constexpr char kSpace = ' ';
constexpr unsigned char kHardSpace = 160;

uint8_t EngineCharset() { return static_cast<uint8_t>(EngineGlobals().DefaultCharset); }

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '-' || c == '.'; }
bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// Checks a count read from a record against the fixed limit and the bytes
// left: each entry takes at least `minEntryBytes`.
int CheckedCount(TStream& s, int32_t count, int limit, int minEntryBytes, const char* what) {
  if (count < 0 || count > limit || (count > 0 && static_cast<int64_t>(count) * minEntryBytes > s.Remaining()))
    throw EReadError(AnsiString("Corrupt text object record: ") + what + " count " + IntToStr(count) +
                     " is out of range");
  return count;
}

// Smallest string record: length word and trailer byte.
constexpr int kMinStringRecord = 3;

// The pixel height (negative: character height) of a font of `size` points
// drawn at `scale`, held to +-INT_MAX for the extreme sizes a record may hold.
int ScaledFontHeight(int size, double scale) {
  const double h = std::trunc(size * 96.0 / 72 * scale);
  constexpr int kMax = std::numeric_limits<int>::max();
  if (h >= -kMax && h <= kMax) return -static_cast<int>(h);
  return h > 0 ? -kMax : kMax;
}

}  // namespace

TCanvas* MeasureCanvas() { return &EngineGlobals().MeasureCanvas(); }

TStringList& MemoWrappedLines() { return EngineGlobals().WrappedLines; }

namespace {
// A line's width as MeasureMemoText gives it, measured anew.
int MeasureMemoTextAnew(const TFont& font, const AnsiString& text, int charSpacing, double fontScale) {
  if (text.empty()) return 0;
  // The metrics measure along the baseline whatever its turn: the font is
  // measured as it is, without a copy.
  int w = fontScale == 1.0 ? TTextMetrics::Instance().TextWidth(font, text)
                           : RoundToInt(TTextMetrics::Instance().Layout(font, text).Width * fontScale);
  if (charSpacing != 0)
    w = ClampToInt(w + int64_t{charSpacing} * static_cast<int64_t>(SplitCharacters(text).size()));
  return w;
}
}  // namespace

int MeasureMemoText(const TFont& font, const AnsiString& text, int charSpacing, double fontScale) {
  if (text.empty()) return 0;
  // A line is measured where it is wrapped and again where it is placed:
  // the last answer is kept for the second question.
  struct TLastMeasure {
    AnsiString Name, Text;
    int Size = 0, CharSpacing = 0, Width = 0;
    double FontScale = 1.0;  // a printer canvas measures the same line at its own size
    TFontStyles Style = 0;
    bool Valid = false;
  };
  thread_local TLastMeasure last;
  if (last.Valid && last.Size == font.Size && last.Style == font.Style && last.CharSpacing == charSpacing &&
      last.FontScale == fontScale && last.Text == text && last.Name == font.Name)
    return last.Width;
  const int w = MeasureMemoTextAnew(font, text, charSpacing, fontScale);
  if (last.Name != font.Name) last.Name = font.Name;
  last.Text = text;
  last.Size = font.Size;
  last.Style = font.Style;
  last.CharSpacing = charSpacing;
  last.FontScale = fontScale;
  last.Width = w;
  last.Valid = true;
  return w;
}


namespace {

// The blocks of freed text objects a thread keeps for the next ones. Kept
// out of a build with the address checker, which must see every object's
// own block come and go.
//
// A page reader makes and frees some hundreds of text objects at a time,
// all of them alive together: the blocks it frees serve the next page's
// objects, up to kKeptBytes of them, where the heap would merge them back
// and split them again for every page (and, asked for blocks of this size,
// first merges every small free block it holds). The free blocks are
// chained through their own first bytes.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESSA_ADDRESS_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VESSA_ADDRESS_CHECKER 1
#endif
struct TMemoBlocks {
#if defined(VESSA_ADDRESS_CHECKER)
  static constexpr size_t kKeptBytes = 0;
#else
  static constexpr size_t kKeptBytes = size_t{4} << 20;
#endif
  static constexpr size_t kKept = kKeptBytes / sizeof(TvrMemoView);
  struct TFree {
    TFree* Next;
  };
  TFree* First = nullptr;
  size_t Count = 0;
  bool Closed = false;  // the thread is ending: blocks go back to the heap
  ~TMemoBlocks() {
    Closed = true;
    while (First) {
      TFree* block = First;
      First = block->Next;
      ::operator delete(block);
    }
    Count = 0;
  }
};
thread_local TMemoBlocks memoBlocks;

}  // namespace

void* TvrMemoView::operator new(size_t size) {
  TMemoBlocks& kept = memoBlocks;
  if (size == sizeof(TvrMemoView) && kept.First) {
    TMemoBlocks::TFree* block = kept.First;
    kept.First = block->Next;
    --kept.Count;
    return block;
  }
  return ::operator new(size);
}

void TvrMemoView::operator delete(void* block, size_t size) noexcept {
  TMemoBlocks& kept = memoBlocks;
  if (size == sizeof(TvrMemoView) && kept.Count < TMemoBlocks::kKept && !kept.Closed) {
    kept.First = ::new (block) TMemoBlocks::TFree{kept.First};
    ++kept.Count;
    return;
  }
  // Unsized: not every compiler offers the sized global form by default.
  ::operator delete(block);
}

std::unique_ptr<TvrMemoView> TvrMemoView::StandingCopy() const {
  return std::unique_ptr<TvrMemoView>(new TvrMemoView(*this));
}

TvrMemoView::TvrMemoView() {
  ObjectType = gtMemo;
  // Short texts made in place and moved: assigned from their characters
  // they would go through the string's general replace, and every object
  // read from a page is made here.
  BaseName = AnsiString("Memo");
  Flags = flStretched | mfWordWrap;
  Font.Name = AnsiString(kDefaultFace);
  Font.Size = kDefaultSize;
  Font.Color = 0;
  Font.Charset = EngineCharset();
}

int TvrMemoView::FontLineStep() const { return ClampToInt(int64_t{LineSpacing} - Font.Height()); }

// ---- properties ----------------------------------------------------------------

namespace {

TvrMemoView& Text(TvrObject& o) { return static_cast<TvrMemoView&>(o); }

// The font's parts as scripts name them; a row's Arg picks one.
constexpr const char* kFontParts[] = {"FONT.NAME", "FONT.SIZE", "FONT.STYLE", "FONT.COLOR"};
Variant GetFontPart(TvrObject& o, int32_t part) { return TvrObject::GetFontProperty(Text(o).Font, kFontParts[part]); }
void SetFontPart(TvrObject& o, const Variant& v, int32_t part) { TvrObject::SetFontProperty(Text(o).Font, kFontParts[part], v); }

// A flag of the text object; a row's Arg is its bit. Clearing Suppress
// also clears MergeRepValues.
Variant GetFlag(TvrObject& o, int32_t bit) { return Variant((Text(o).Flags & bit) != 0); }
void SetFlag(TvrObject& o, const Variant& v, int32_t bit) {
  TvrMemoView& m = Text(o);
  if (v.AsBoolean()) m.Flags |= static_cast<uint16_t>(bit);
  else m.Flags &= static_cast<uint16_t>(~bit);
  if (bit == mfSuppress && !v.AsBoolean()) m.MergeRepValues = false;
}

// The format dialog for the object, applied to every selected object.
void EditDisplayFormat(TvrView& v) {
  TvrReportDesigner* d = Engine().CurDesigner;
  int32_t code = v.FormatCode;
  AnsiString text = v.FormatText;
  if (d && d->EditFormat(code, text))
    TvrView::ChangeSelectedViews(vrNoModify, [code, text](TvrView& w) {
      w.FormatCode = code;
      w.FormatText = text;
    }, false);
}

template <TvrEditorId Id>
bool HookEditor(TvrObject& o, TvrPropListing& l) {
  l.Editor = ViewEditor(o, Editor<Id>());
  return true;
}

const TvrPropertyDef kMemoProperties[] = {
    {.Name = "Font.Name", .Get = GetFontPart, .Set = SetFontPart, .Arg = 0},
    {.Name = "Font.Size", .Get = GetFontPart, .Set = SetFontPart, .Arg = 1},
    {.Name = "Font.Style", .Get = GetFontPart, .Set = SetFontPart, .Arg = 2},
    {.Name = "Font.Color", .Get = GetFontPart, .Set = SetFontPart, .Arg = 3},
    {.Name = "Font", .PropType = ptEditor, .List = HookEditor<TvrEditorId::Font>},
    {.Name = "Alignment", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(Text(o).Alignment); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Text(o).Alignment = v.AsInteger(); }},
    {.Name = "DisplayFormat", .PropType = ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) {
       TvrView* v = &Text(o);
       l.Editor = [v] { EditDisplayFormat(*v); };
       return true;
     }},
    {.Name = "Highlight", .PropType = ptEditor, .List = HookEditor<TvrEditorId::Highlight>},
    {.Name = "LineSpacing", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Variant(Text(o).LineSpacing); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Text(o).LineSpacing = v.AsInteger(); }},
    {.Name = "CharSpacing", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Variant(Text(o).CharSpacing); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Text(o).CharSpacing = v.AsInteger(); }},
    // Listed here again; the values are the view's.
    {.Name = "GapX", .PropType = ptInteger},
    {.Name = "GapY", .PropType = ptInteger},
    {.Name = "Stretched", .PropType = ptBoolean},
    {.Name = "WordWrap", .PropType = ptBoolean, .Get = GetFlag, .Set = SetFlag, .Arg = mfWordWrap},
    {.Name = "WordBreak", .PropType = ptBoolean, .Get = GetFlag, .Set = SetFlag, .Arg = mfWordBreak},
    {.Name = "AutoWidth", .PropType = ptBoolean, .Get = GetFlag, .Set = SetFlag, .Arg = mfAutoWidth},
    {.Name = "TextOnly", .PropType = ptBoolean, .Get = GetFlag, .Set = SetFlag, .Arg = mfTextOnly},
    {.Name = "Suppress", .PropType = ptBoolean, .Get = GetFlag, .Set = SetFlag, .Arg = mfSuppress},
    {.Name = "HideZeros", .PropType = ptBoolean, .Get = GetFlag, .Set = SetFlag, .Arg = mfHideZeros},
    {.Name = "Lines.Count", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(Text(o).Memo.Count()); }},
    {.Name = "Underlines", .PropType = ptBoolean, .Get = GetFlag, .Set = SetFlag, .Arg = mfUnderlines},
    {.Name = "RTLReading", .PropType = ptBoolean, .Get = GetFlag, .Set = SetFlag, .Arg = mfRTLReading},
    {.Name = "ReportLink", .PropType = ptEditor, .List = HookEditor<TvrEditorId::ReportLink>},
    // Taken only while Suppress is on.
    {.Name = "MergeRepValues", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Text(o).MergeRepValues); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       TvrMemoView& m = Text(o);
       if (m.Flags & mfSuppress) m.MergeRepValues = v.AsBoolean();
     }},
    {.Name = "SubmitInfo", .PropType = ptEditor, .List = HookEditor<TvrEditorId::SubmitInfo>},
};

}  // namespace

const TvrPropertyTable TvrMemoView::Properties =
    MakePropertyTable("TvrMemoView", &TvrView::Properties, kMemoProperties);

// A new name is also the submitted value's name while that followed the old one.
void TvrMemoView::SetPropertyValue(const AnsiString& name, const Variant& value) {
  const AnsiString oldName = Name;
  TvrStretcheable::SetPropertyValue(name, value);
  if (SameText(name, "NAME") && SubmitInfo.Enabled && (SubmitInfo.ValueName.empty() || SubmitInfo.ValueName == oldName))
    SubmitInfo.ValueName = Name;
}

Variant TvrMemoView::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                const Variant& p3) {
  Variant r = TvrStretcheable::CallMethod(methodName, p1, p2, p3);
  if (r.IsNull()) r = CallStringsMethod(Memo, methodName, "LINES", p1, p2, p3, r);
  return r;
}

void TvrMemoView::LoadFromBlob(const Variant& field) {
  EvaluatedText.SetText(field.IsNullOrEmpty() ? AnsiString() : field.AsString());
}

void TvrMemoView::SetLeft(int v) {
  Left = v;
  if (Engine().DocMode != dmDesigning || AlignXView.empty() || AlignXView == Name) return;
  TvrPageLink* page = Engine().DesignerPageLink ? Engine().DesignerPageLink : Engine().PageLink;
  TvrView* partner = page ? page->FindObject(AlignXView) : nullptr;
  if (!partner || partner == this || partner->GetLeft() == v) return;
  partner->SetLeft(v);
  partner->SetSelected(true);
  if (auto* d = Engine().CurDesigner) d->SetModified(true);
}

void TvrMemoView::SetWidth(int v) { TvrStretcheable::SetWidth(v); }

void TvrMemoView::ShowEditor() {
  if (auto& hook = Editor<TvrEditorId::Memo>()) hook(this);
}

void TvrMemoView::FillPopupMenu(TvrPopupMenu& menu) {
  menu.AddCommand(LoadLocaleStr(kTextDisplayFormat), [this] { EditDisplayFormat(*this); });
  menu.AddCommand(LoadLocaleStr(kTextFont), [this] {
    if (auto& hook = Editor<TvrEditorId::Font>()) hook(this);
  });
  menu.AddCommand(LoadLocaleStr(kTextClearContents), [] {
    ChangeSelectedViews(vrNoContentsEdit, [](TvrView& v) {
      v.Memo.Clear();
      v.Script.Clear();
    });
  });
  TvrStretcheable::FillPopupMenu(menu);
  auto check = [&menu, this](int textId, uint16_t bit, bool enabled) {
    menu.AddCheck(LoadLocaleStr(textId), (Flags & bit) != 0, enabled, [bit](bool checked) {
      ChangeSelectedViews(vrNoModify, [bit, checked](TvrView& v) {
        if (checked) v.Flags |= bit;
        else v.Flags &= static_cast<uint16_t>(~bit);
        if (bit == mfSuppress && !checked)
          if (auto* m = dynamic_cast<TvrMemoView*>(&v)) m->MergeRepValues = false;
      });
    });
  };
  check(kTextWordWrap, mfWordWrap, true);
  if (!LoadLocaleStr(kTextWordBreak).empty()) check(kTextWordBreak, mfWordBreak, (Flags & mfWordWrap) != 0);
  check(kTextAutoWidth, mfAutoWidth, true);
  check(kTextTextOnly, mfTextOnly, true);
  check(kTextSuppress, mfSuppress, true);
  check(kTextHideZeros, mfHideZeros, true);
  check(kTextUnderlines, mfUnderlines, true);
}

// ---- record --------------------------------------------------------------------

void TvrMemoView::SaveToStream(TStream& s) {
  // The common fields and the text object's own in one gathering.
  TRecordFields f(s);
  SaveMemoFields(f);
  f.Flush();
}

void TvrMemoView::SaveMemoFields(TRecordFields& f) {
  SaveViewFields(f);
  f.String(Font.Name);
  f.Fixed(int32_t{Font.Size}, static_cast<uint16_t>(FontStyleToInt(Font.Style)), int32_t{Font.Color}, Alignment,
          uint16_t{Font.Charset});
  if (!PreparedMode) {
    f.Fixed(Highlight.FontStyle, int32_t{Highlight.FontColor}, int32_t{Highlight.FillColor});
    f.String(HighlightStr);
  }
  const TOstraReportLink& l = ReportLink;
  if (l.IsDefault() && SubmitInfo.IsDefault() && OnlineWrite.IsDefault()) {
    // No link, submit or editing record, as nearly every text has: their
    // fields as written below, all zero or empty but the link's kind and
    // MergeRepValues.
    f.Fixed(LineSpacing, CharSpacing, uint8_t{0}, lkWebPage);
    f.Zeros(3 * 3 + 4);  // the link's texts and parameter count
    f.Fixed(uint8_t{MergeRepValues}, uint8_t{0});
    f.Zeros(2 * 3 + 5 + 3 * 3 + 4);  // the submit texts; the editing record's fields, texts and item count
    return;
  }
  const int linkPad = l.Enabled ? kLinkTextPad : 0;
  f.Fixed(LineSpacing, CharSpacing, l.Enabled, l.Kind);
  f.String(l.Condition, linkPad);
  f.String(l.Target, linkPad);
  f.String(l.Argument, linkPad);
  const int params = std::min<int>(static_cast<int>(l.Params.size()), kMaxLinkParams);
  f.Integer(params);
  for (int i = 0; i < params; ++i) {
    f.String(l.Params[static_cast<size_t>(i)][0], kLinkTextPad);
    f.String(l.Params[static_cast<size_t>(i)][1], kLinkTextPad);
  }
  const int submitPad = SubmitInfo.Enabled ? kLinkTextPad : 0;
  f.Fixed(uint8_t{MergeRepValues}, SubmitInfo.Enabled);
  f.String(SubmitInfo.ValueKey, submitPad);
  f.String(SubmitInfo.ValueName, submitPad);
  const TOnlineWriteInfo& w = OnlineWrite;
  f.Fixed(w.Enabled, uint16_t{w.DataType}, uint16_t{w.Bound});
  f.String(w.DataSource);
  f.String(w.DisplayField);
  f.String(w.ValueField);
  const int items = std::min<int>(static_cast<int>(w.Items.size()), kMaxEditItems);
  f.Integer(items);
  for (int i = 0; i < items; ++i) {
    f.String(w.Items[static_cast<size_t>(i)].Value);
    f.String(w.Items[static_cast<size_t>(i)].DisplayText);
  }
}

void TvrMemoView::LoadFromStream(TStream& s) {
  TvrStretcheable::LoadFromStream(s);
  const uint8_t v = Engine().StreamVersion;
  ReadTemplateString(s, Font.Name);
  Font.Size = ReadInteger(s);
  Font.Style = IntToFontStyle(static_cast<int16_t>(ReadWord(s)));
  Font.Color = ReadInteger(s);
  Alignment = ReadInteger(s);
  const uint16_t charset = ReadWord(s);
  Font.Charset = v < kVersionName23 ? EngineCharset() : static_cast<uint8_t>(charset & 0xFF);
  if (!PreparedMode) {
    Highlight.FontStyle = ReadWord(s);
    Highlight.FontColor = ReadInteger(s);
    Highlight.FillColor = ReadInteger(s);
    ReadTemplateString(s, HighlightStr);
  }
  if (v >= kVersionRecordHeader) {
    LineSpacing = ReadInteger(s);
    CharSpacing = ReadInteger(s);
  }
  if (v >= kMemoVersionLink) {
    TOstraReportLink& l = ReportLink;
    l.Enabled = ReadByte(s);
    l.Kind = ReadWord(s);
    ReadString(s, l.Condition);
    ReadString(s, l.Target);
    ReadString(s, l.Argument);
    const int n = CheckedCount(s, ReadInteger(s), kMaxLinkParams, 2 * kMinStringRecord, "link parameter");
    l.Params.assign(static_cast<size_t>(n), {});
    for (auto& p : l.Params) {
      ReadString(s, p[0]);
      ReadString(s, p[1]);
    }
  }
  MergeRepValues = v >= kMemoVersionMerge ? ReadBool(s) : false;
  if (v >= kMemoVersionSubmit) {
    SubmitInfo.Enabled = ReadByte(s);
    ReadString(s, SubmitInfo.ValueKey);
    ReadString(s, SubmitInfo.ValueName);
  }
  if (v >= kMemoVersionEdit) {
    TOnlineWriteInfo& w = OnlineWrite;
    w.Enabled = ReadByte(s);
    w.DataType = static_cast<uint8_t>(ReadWord(s) & 0xFF);
    w.Bound = static_cast<uint8_t>(ReadWord(s) & 0xFF);
    ReadString(s, w.DataSource);
    ReadString(s, w.DisplayField);
    ReadString(s, w.ValueField);
    const int m = CheckedCount(s, ReadInteger(s), kMaxEditItems, 2 * kMinStringRecord, "edit item");
    w.Items.assign(static_cast<size_t>(m), {});
    for (auto& it : w.Items) {
      ReadString(s, it.Value);
      ReadString(s, it.DisplayText);
    }
  }
  if (v == kMemoVersionWrapDefault) Flags |= mfWordWrap;
}

// ---- text preparation and wrapping -----------------------------------------------

namespace {

// Whether the text holds a line break, or (with `mark`) the paragraph mark:
// one pass over its bytes (find_first_of looks each byte up in the set
// apart, a call a byte).
bool HasLineBreak(std::string_view text, bool mark = false) {
  for (char c : text)
    if (c == '\r' || c == '\n' || (mark && c == kParagraphMark)) return true;
  return false;
}

}  // namespace

size_t MemoValueHash(const TStringList& lines) {
  // One line with no mark or break in it, as most values are, is hashed as
  // it stands.
  if (lines.Count() == 1 && !HasLineBreak(lines[0], true)) return std::hash<std::string_view>{}(lines[0]);
  AnsiString joined;
  for (int i = 0; i < lines.Count(); ++i)
    for (char c : lines[i])
      if (c != kParagraphMark && c != '\r' && c != '\n') joined += c;
  return std::hash<std::string_view>{}(joined);
}

namespace {

// Whether the line is one bracketed expression and nothing else.
bool IsOneExpression(const AnsiString& line) {
  if (line.size() < 2 || line.front() != '[') return false;
  int start = 1, pos = 1;
  FindBracketedExpression(line, start, pos);
  return start == 1 && pos == static_cast<int>(line.size()) && line.back() == ']';
}

}  // namespace

bool TvrMemoView::OneExpression() {
  if (Memo.Count() != 1 || (Flags & mfTextOnly)) return false;
  const AnsiString& line = Memo[0];
  if (line != oneExpressionLine_) {
    oneExpressionLine_ = line;
    oneExpression_ = IsOneExpression(line);
    oneExpressionName_ = oneExpression_ ? line.substr(1, line.size() - 2) : AnsiString();
  }
  return oneExpression_;
}

bool TvrMemoView::PageKeepsTypedValues() {
  TvrPageLink* page = Engine().PageLink;
  return page && page->KeepsTypedValues();
}

void TvrMemoView::ExpandMemoLines(bool keeps) {
  EvaluatedText.Clear();
  const bool oneExpression = OneExpression();
  // Typed values are worked out only for a page that keeps them.
  // A value given with the text by the code that set it (a cross-tab's
  // cell) stays while the text is still that text.
  const bool given = keeps && !oneExpression && TypedValue.Kind >= TvrTypedValue::tvNumber &&
                     MemoValueHash(Memo) == TypedValueHash;
  if (!given) {
    TypedValue = {};
    TypedValue.Kind = TvrTypedValue::tvText;
    TypedValueHash = 0;
  }
  for (int i = 0; i < Memo.Count(); ++i) {
    AnsiString line;
    if (oneExpression) {
      // The whole line gives way to the value of its one expression, as
      // ExpandExpressions would replace it, without scanning it again.
      if (TvrReportLink* report = ReportLinkOf(Engine().CurReport)) {
        const AnsiString name = oneExpressionName_;  // a copy: working it out may change the object's text
        line = report->CalcFormattedValue(name);
      } else {
        line = Memo[i];
      }
    } else {
      line = Memo[i];
      if (line.empty()) {
        EvaluatedText.Add(AnsiString());
        continue;
      }
      if (!(Flags & mfTextOnly)) ExpandExpressions(line);
    }
    if (line.empty()) {
      EvaluatedText.Add(AnsiString());
      continue;
    }
    if (!HasLineBreak(line)) {
      EvaluatedText.Add(std::move(line));  // no line break: the line as it is
      continue;
    }
    TStringList parts;
    parts.SetText(line);
    if (parts.Count() == 0) EvaluatedText.Add(AnsiString());
    EvaluatedText.AddStrings(parts);
  }
  if (given && MemoValueHash(EvaluatedText) != TypedValueHash) {
    TypedValue = {};
    TypedValue.Kind = TvrTypedValue::tvText;
    TypedValueHash = 0;
  }
  if (keeps && oneExpression && !Engine().CollectingAggregates) {
    const TvrNameState& names = NameState();
    TypedValue = TypedValueOf(names.CurValue, names.CurFormatCode, names.CurFormatText);
    if (TypedValue.Kind >= TvrTypedValue::tvNumber) {
      TypedValueHash = MemoValueHash(EvaluatedText);
      if (EvaluatedText.Count() == 1) {
        typedLine_ = EvaluatedText[0];
        typedLineHash_ = TypedValueHash;
      }
    }
  }
}

std::vector<int> FindWordBreaks(const AnsiString& word) {
  std::vector<int> breaks;
  const AnsiString w = UpperCase(word);
  const int n = static_cast<int>(w.size());
  if (n < 4) return breaks;
  auto byte = [&w](int i) { return static_cast<unsigned char>(w[static_cast<size_t>(i - 1)]); };
  auto vowel = [](unsigned char c) {
    return c == 168 || c == 192 || c == 197 || c == 200 || c == 206 || c == 211 || c == 219 || c == 221 ||
           c == 222 || c == 223;
  };
  auto sign = [](unsigned char c) { return c == 218 || c == 220; };
  auto sep = [](unsigned char c) { return IsSeparator(static_cast<char>(c)); };
  // Bytes inside a four-byte character are never a break position.
  std::vector<bool> inside(static_cast<size_t>(n) + 2, false);
  for (size_t k = 0; k < w.size();) {
    const size_t len = CharLength(w, k);
    if (len == 4)
      for (size_t m = k + 1; m < k + len; ++m) inside[m + 1] = true;
    k += len;
  }
  for (int i = 2; i <= n - 2; ++i) {
    if (inside[static_cast<size_t>(i)]) continue;
    const unsigned char a = byte(i), b = byte(i + 1), c = byte(i + 2);
    const bool lead = IsLeadByte(a);
    const bool allowed = (vowel(a) && vowel(b)) || (sign(a) && !sep(c)) || (vowel(a) && !vowel(b) && vowel(c)) ||
                         (!vowel(a) && !sign(a) && !vowel(b) && !sign(b) && vowel(c)) || lead;
    if (!allowed) continue;
    if (lead) {
      const int len = static_cast<int>(CharLength(w, static_cast<size_t>(i - 1)));
      breaks.push_back(i + len - 1);
      i += len - 1;  // the double-byte or four-byte character is skipped
    } else {
      breaks.push_back(i);
    }
  }
  return breaks;
}

void TvrMemoView::WrapLine(const AnsiString& s, int width, TStringList& out) {
  const int n = static_cast<int>(s.size());
  auto at = [&s](int i) { return s[static_cast<size_t>(i - 1)]; };
  auto part = [&s](int from, int to) {  // s[from .. to], 1-based, inclusive
    return to < from ? AnsiString() : s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
  };
  auto fits = [this, width](const AnsiString& t) { return MeasureMemoText(Font, t, CharSpacing) <= width; };
  const bool wordBreak = (Flags & mfWordBreak) != 0;
  if (!HasLineBreak(s)) {
    // A line that fits is one line: measured once, for the drawing too.
    // Measured anew, the line is not kept as the last one measured (a copy).
    const int w = n < 2 ? -1 : MeasureMemoTextAnew(Font, s, CharSpacing, 1.0);
    if (n < 2 || w <= width) {
      if (n >= 2) fitted_ = {&out, out.Count(), w};
      out.Add(s + kParagraphMark);
      return;
    }
  }
  const int firstLine = out.Count();
  int start = 1, brk = 1, i = 1;
  bool prevDouble = false;  // the character before i is double-byte or four-byte
  int stuckAt = -1;         // a hyphenation attempt that made no progress at i
  int stuckLine = -1;       // a line start from which a pass with hyphenation made no progress
  while (i <= n) {
    const char c = at(i);
    if (IsLineBreak(c)) {
      out.Add(part(start, i - 1) + kParagraphMark);
      while (i < n && IsLineBreak(at(i))) ++i;
      start = brk = i;
      prevDouble = false;
      if (IsLineBreak(at(i))) return;  // the line ends with its breaks
      continue;
    }
    const int len = static_cast<int>(CharLength(s, static_cast<size_t>(i - 1)));
    const bool lead = len > 1;
    if (c != kSpace) {
      const AnsiString piece = part(start, i + len - 1);
      if (fits(piece)) {
        if (!lead && prevDouble) brk = i;  // break after a double-byte character
      } else {
        bool hyph = false;
        bool handled = false;
        const int lineStart = start;
        if (wordBreak) {
          int j = i;
          while (j <= n && !IsSeparator(at(j))) ++j;
          const std::vector<int> breaks = FindWordBreaks(part(brk + 1, j - 1));
          if (!breaks.empty()) {
            i = brk;
            for (int p : breaks) {
              if (fits(part(start, brk + p) + "-")) {
                hyph = true;
                i = brk + p;
              } else {
                break;
              }
            }
            brk = i;
          }
          if (!hyph && i - 1 == brk) {
            if (stuckAt == i) {
              // No progress twice at the same place: the rest is one line.
              out.Add(part(start, n) + kParagraphMark);
              return;
            }
            stuckAt = i;
          }
          if (hyph) {
            out.Add(part(start, brk) + "-");
            handled = true;
          }
        } else if (lead) {
          hyph = true;
          // Break before the double-byte character; one that is wider than
          // the whole width stands on a line of its own.
          brk = i > start ? i - 1 : i + len - 1;
          out.Add(part(start, brk));
          handled = true;
        } else if (brk == start) {
          brk = i;
        }
        if (!handled) {
          if (brk >= 1 && brk <= n && at(brk) == kSpace) {
            out.Add(part(start, brk - 1));
          } else {
            if (brk == start) brk = i;
            out.Add(part(start, brk - 1));
            brk = brk - 1;
          }
        }
        start = brk + 1;
        brk = start;
        if (wordBreak && start <= lineStart) {
          // Hyphenation goes back to the line's start and nothing fits
          // there (an object narrower than its characters). The second time
          // from the same start, its empty line goes and the rest is one line.
          if (stuckLine == lineStart) {
            if (!handled && out.Count() > firstLine && out[out.Count() - 1].empty()) out.Delete(out.Count() - 1);
            out.Add(part(lineStart, n) + kParagraphMark);
            return;
          }
          stuckLine = lineStart;
        }
        if (wordBreak && i < start - 1) {
          // Hyphenation moved back: continue from the new line's start.
          i = start;
          prevDouble = false;
          continue;
        }
      }
    }
    if (IsSeparator(at(i))) brk = i;
    prevDouble = lead;
    i += len;
  }
  if (i != start && start <= n) {
    out.Add(part(start, n) + kParagraphMark);
  } else if (start > n && out.Count() > firstLine) {
    // The last character filled the last line: it ends the paragraph.
    AnsiString last = out[out.Count() - 1];
    if (last.empty() || last.back() != kParagraphMark) out.SetString(out.Count() - 1, last + kParagraphMark);
  }
}

void TvrMemoView::WrapMemoLines(const TStringList& source, int count, TStringList& wrapped) {
  wrapped.Clear();
  fitted_ = {};
  const bool turned = (Alignment & alTurned) != 0;
  const int step = FontLineStep();
  int64_t pos = turned ? int64_t{Left} + GapX : int64_t{Top} + GapY;
  const int avail = ClampToInt(turned ? Height - 2 * int64_t{GapY} : Width - 2 * int64_t{GapX});
  auto take = [&](const AnsiString& line) {
    wrapped.Add(line);
    pos += step;
  };
  const bool designerField = Engine().DocMode == dmDesigning && count == 1 && !source[0].empty() &&
                             source[0][0] == '[' && MeasureMemoText(Font, source[0], CharSpacing) > avail;
  if (designerField) {
    take(source[0]);
  } else {
    for (int k = 0; k < count; ++k) {
      const AnsiString& line = source[k];
      if (AlreadyWrapped) {
        take(line);
      } else if (Flags & mfWordWrap) {
        // The wrapped lines go straight into the shared buffer.
        const int before = wrapped.Count();
        WrapLine(line, avail, wrapped);
        pos += int64_t{step} * (wrapped.Count() - before);
      } else {
        take(line + kParagraphMark);
      }
    }
  }
  TextHeight = ClampToInt(turned ? pos - Left + GapX : pos - Top + GapY);
  LineHeight = step;
}

// ---- heights ---------------------------------------------------------------------

int TvrMemoView::CalcMinHeight() {
  LineHeight = FontLineStep();
  return ClampToInt(RoundToEven(FrameWidth * 2.0) + 2 * int64_t{GapY} + LineHeight);
}

int TvrMemoView::CalcSlackHeight() {
  LineHeight = FontLineStep();
  if (LineHeight <= 0) return 0;  // lines that take no height leave no slack
  const int frame = RoundToEven(FrameWidth * 2.0);
  return ClampToInt(((int64_t{Height} - frame - 2 * int64_t{GapY}) % LineHeight) + 2 * int64_t{GapY} + frame);
}

void TvrMemoView::RunScript() {
  TvrInterpretator* interpreter = Engine().GlobalInterpreter;
  if (runningScript_ || !interpreter || Script.Count() == 0) return;
  TRestore<bool> running(runningScript_, true);
  interpreter->DoScript(Script);
}

int TvrMemoView::CalcHeight() {
  // Measuring evaluates what printing evaluates; the object keeps its own.
  TRestore<TOstraReportLink> link(ReportLink);
  TRestore<TOstraSubmitInfo> submit(SubmitInfo);
  int result = 0;
  // Asked by the object's own script, the height is measured and the object
  // prints afterwards as it would have: its print mode stays.
  const bool fromOwnScript = runningScript_;
  const uint8_t savedMode = DrawMode;
  DrawMode = dmHeightCalculated;
  auto& e = Engine();
  ApplyBandAlign(MeasureCanvas());
  RunScript();
  if (IsVisible()) {
    EvaluatedText = Memo;
    const AnsiString before = EvaluatedText.Text();
    if (TvrReportLink* report = ReportLinkOf(e.CurReport)) report->DoBeforePrint(EvaluatedText, this);
    if (EvaluatedText.Text() == before) ExpandMemoLines();
  }
  TRestore<TFont> font(Font);
  TRestore<TColor> fill(FillColor);
  EvaluateHighlight();
  EvaluateLink();
  EvaluateSubmit();
  BeginDraw();
  if (EvaluatedText.Count() > 0) {
    WrapMemoLines();
    EvaluatedText = MemoWrappedLines();
    if (!((Flags & mfSuppress) && EvaluatedText.Text() == LastValue)) result = TextHeight;
  }
  EndDraw();
  if (fromOwnScript) DrawMode = savedMode;
  return result;
}

int TvrMemoView::CalcTextWidth(const TStringList& lines) {
  TFont f = Font;
  if (ScaleY != 1) f.SetHeight(ScaledFontHeight(Font.Size, ScaleY));
  const int cs = RoundToEven(CharSpacing * ScaleX);
  int widest = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    AnsiString line = lines[i];
    line.erase(std::remove(line.begin(), line.end(), kParagraphMark), line.end());
    TStringList parts;
    parts.SetText(line);
    for (int k = 0; k < parts.Count(); ++k) widest = std::max(widest, MeasureMemoText(f, parts[k], cs));
  }
  return RoundToEven(widest / ScaleX + FrameWidth + 2.0 * GapX + 1);
}

int TvrMemoView::PreparedTextWidth() {
  TRestore<TStringList> text(EvaluatedText);
  ExpandMemoLines();
  return CalcTextWidth(EvaluatedText);
}

// ---- evaluations while printing ------------------------------------------------------

void TvrMemoView::EvaluateHighlight() {
  TvrParser* parser = Engine().GlobalParser;
  if (HighlightStr.empty() || !parser) return;
  try {
    Variant v = parser->EvaluatePostfix(HighlightStr);
    if (v.AsFloat() != 0) {
      Font.Style = IntToFontStyle(Highlight.FontStyle);
      Font.Color = Highlight.FontColor;
      FillColor = Highlight.FillColor;
    }
  } catch (...) {
    // a failing condition leaves the normal font and fill
  }
}

void TvrMemoView::EvaluateLink() {
  TvrParser* parser = Engine().GlobalParser;
  if (!ReportLink.Enabled || !parser) return;
  try {
    if (!ReportLink.Condition.empty())
      ReportLink.Enabled = parser->EvaluatePostfix(ReportLink.Condition).AsFloat() != 0 ? 1 : 0;
    if (!ReportLink.Enabled) return;
    if (!(ReportLink.Kind & lkWebPage)) ReportLink.Argument = parser->Calculate(ReportLink.Argument).AsString();
    for (auto& p : ReportLink.Params) p[1] = parser->Calculate(p[1]).AsString();
  } catch (...) {
    // what was evaluated so far stays
  }
}

void TvrMemoView::EvaluateSubmit() {
  TvrParser* parser = Engine().GlobalParser;
  if (!SubmitInfo.Enabled || SubmitInfo.ValueKey.empty() || !parser) return;
  try {
    SubmitInfo.ValueKey = parser->Calculate(SubmitInfo.ValueKey).AsString();
  } catch (...) {
  }
}

void TvrMemoView::EvaluateEditItems() {
  auto& getValues = Engine().GetFieldValues;
  if (!OnlineWrite.Enabled || OnlineWrite.DataType != owChoice || OnlineWrite.Bound != 0 || !getValues) return;
  try {
    const AnsiString base = OnlineWrite.DataSource + ".\"";
    TStringList values, displays;
    getValues(base + OnlineWrite.ValueField + "\"", values);
    OnlineWrite.Items.clear();
    for (int i = 0; i < values.Count(); ++i) OnlineWrite.Items.push_back({values[i], AnsiString()});
    getValues(base + OnlineWrite.DisplayField + "\"", displays);
    for (int i = 0; i < values.Count() && i < displays.Count(); ++i)
      OnlineWrite.Items[static_cast<size_t>(i)].DisplayText = displays[i];
  } catch (...) {
  }
}

// ---- drawing -------------------------------------------------------------------------

void TvrMemoView::Draw(TCanvas& canvas) {
  auto& e = Engine();
  // The widths the wrapping below measures serve this drawing only.
  struct TForget {
    TFittedLine& Line;
    ~TForget() { Line = {}; }
  } forget{fitted_};
  Canvas = &canvas;
  if ((Flags & mfAutoWidth) && Memo.Count() > 0 && e.DocMode == dmPrinting) {
    const int w = CalcTextWidth(Memo);
    if (Alignment & alTurned) {
      SetHeight(w);
    } else {
      if (Alignment & 1) SetLeft(ClampToInt(int64_t{Left} + Width - w));
      SetWidth(w);
    }
  }
  ApplyBandAlign(&canvas);
  PrintMode = false;
  // Whether the text is wrapped in a state other than the one it is drawn
  // in: at full size the wrapping's place and size serve the drawing too.
  bool redo = true;
  if (Memo.Count() > 0) {
    // The text is wrapped from Memo itself (without a last line that is
    // only a paragraph mark) straight into the lines drawn.
    AlreadyWrapped = false;
    for (int k = 0; k < Memo.Count() && !AlreadyWrapped; ++k)
      AlreadyWrapped = Memo[k].find(kParagraphMark) != AnsiString::npos;
    const AnsiString& lastLine = Memo[Memo.Count() - 1];
    const int count = Memo.Count() - (lastLine.size() == 1 && lastLine[0] == kParagraphMark ? 1 : 0);
    const double sx = ScaleX, sy = ScaleY;
    ScaleX = ScaleY = 1;
    BeginDraw();
    const bool widened = (Flags & mfAutoWidth) && e.DocMode == dmPrinting;
    if (widened) SetWidth(ClampToInt(int64_t{Width} + 100));
    WrapMemoLines(Memo, count, EvaluatedText);
    ScaleX = sx;
    ScaleY = sy;
    redo = widened || sx != 1 || sy != 1;
    if (redo) EndDraw();
  } else {
    EvaluatedText.Clear();
  }
  if (redo) BeginDraw();
  if (!Exporting) {
    DrawBackground();
    DrawFrame();
    if (Flags & mfUnderlines) DrawUnderlines();
  }
  if (EvaluatedText.Count() > 0) DrawText();
  EndDraw();
}

namespace {
// The font of the text output at the object's scale.
TFont ScaledFont(const TFont& font, double scaleY, bool printing) {
  TFont f = font;
  if (!printing && scaleY != 1) f.SetHeight(ScaledFontHeight(font.Size, scaleY));
  return f;
}

// A printer canvas sizes the font by its own resolution (the printing font
// above stays unscaled): the text is measured at the canvas's size, so that
// line steps, alignment and advances agree with the glyphs it draws.
double CanvasFontScale(const TCanvas* canvas) { return canvas ? canvas->FontScale() : 1.0; }
int64_t CanvasFontHeight(const TFont& font, double fontScale) {
  return fontScale == 1.0 ? font.Height() : RoundToInt(font.Height() * fontScale);
}
}  // namespace

void TvrMemoView::DrawUnderlines() {
  if (!Canvas) return;
  const TFont f = ScaledFont(Font, ScaleY, IsPrinting);
  TCanvas& c = *Canvas;
  c.Pen.Color = FrameColor;
  c.Pen.Width = RoundToEven(FrameWidth);
  c.Pen.Style = TPenStyle::psSolid;
  const int64_t fh = CanvasFontHeight(f, CanvasFontScale(Canvas));
  const int64_t step = int64_t{RoundToEven(LineSpacing * ScaleY)} - fh;
  const int64_t offset = int64_t{RoundToEven(2 * ScaleY)} - fh;
  if (step <= 0) return;
  // Line k (from 1 to Height / step) lies at base + (k - 1) * step. Only the
  // lines that can show on the canvas are drawn: a huge object on ruled
  // paper costs no more than the part of it on the page.
  const int64_t base = int64_t{Top} + GapY + offset;
  const TRect shown = c.ClipBounds();
  const int64_t reach = std::max(1, c.Pen.Width) / 2 + 1;  // of the pen from the line's centre
  const int64_t lo = shown.Top - reach, hi = shown.Bottom + reach;
  const int64_t first = lo > base ? (lo - base + step - 1) / step + 1 : 1;
  const int64_t last = std::min<int64_t>(Height / step, hi >= base ? (hi - base) / step + 1 : 0);
  // A pen wider than the spacing overlaps its neighbours: of the lines that
  // reach the canvas from farther than one step away, the first and the last
  // cover all that the others would show.
  const int64_t nearLo = shown.Top - step, nearHi = shown.Bottom + step;
  const int64_t midFirst = std::max(first + 1, nearLo > base ? (nearLo - base + step - 1) / step + 1 : 1);
  const int64_t midLast = std::min(last - 1, nearHi >= base ? (nearHi - base) / step + 1 : 0);
  const int right = ClampToInt(int64_t{Left} + Width - 1);
  auto rule = [&](int64_t k) {
    const int y = ClampToInt(base + (k - 1) * step);
    c.MoveTo(Left, y);
    c.LineTo(right, y);
  };
  if (first <= last) rule(first);
  for (int64_t k = midFirst; k <= midLast; ++k) rule(k);
  if (last > first) rule(last);
}

namespace {

// Per-character advances of a line: the measured ones plus the character
// spacing, with `extra` pixels spread over the blanks (justification).
std::vector<int> Advances(const TFont& font, const AnsiString& s, int charSpacing, int extra, double fontScale) {
  TTextLayout layout = TTextMetrics::Instance().Layout(font, s);
  std::vector<int> dx;
  dx.reserve(layout.Glyphs.size());
  int blanks = 0;
  for (const auto& g : layout.Glyphs)
    if (g.Code == U' ' || g.Code == 0xA0) ++blanks;
  double pen = 0;
  int64_t placed = 0;
  int blankNo = 0;
  for (const auto& g : layout.Glyphs) {
    pen += g.Advance * fontScale;
    int64_t next = static_cast<int64_t>(std::llround(pen)) - placed + charSpacing;
    if (extra > 0 && blanks > 0 && (g.Code == U' ' || g.Code == 0xA0)) {
      // Spread evenly; the first blanks take the remainder.
      next += extra / blanks + (blankNo < extra % blanks ? 1 : 0);
      ++blankNo;
    }
    dx.push_back(ClampToInt(next));
    placed = std::llround(pen);
  }
  return dx;
}

bool HasBlanks(const AnsiString& s) {
  for (char c : s)
    if (c == kSpace || static_cast<unsigned char>(c) == kHardSpace) return true;
  return false;
}

}  // namespace

void TvrMemoView::DrawText() {
  // The object's own font unless the drawing scales it.
  std::optional<TFont> scaled;  // made only when the drawing scales the font
  const bool fontScaled = !IsPrinting && ScaleY != 1;
  if (fontScaled) scaled = ScaledFont(Font, ScaleY, IsPrinting);
  const TFont& f = fontScaled ? *scaled : Font;
  const int cs = RoundToEven(CharSpacing * ScaleX);
  if (Canvas) {
    Canvas->Brush.Style = TBrushStyle::bsClear;
    Canvas->Font = f;
  }
  const TRect clip = MemoTextClipRect(DrawRect);
  TextHeight = RoundToEven(TextHeight * ScaleY);
  // The vertical alignment moves the object for the drawing only.
  TRestore<int32_t> left(Left), top(Top), alignment(Alignment);
  const bool turned = (Alignment & alTurned) != 0;
  if (Alignment & (alMiddle | alBottom)) {
    const bool middle = (Alignment & alMiddle) != 0;
    if (turned) {
      if (middle) Left = ClampToInt(Left + (int64_t{DrawRect.Width()} - TextHeight) / 2);
      else Left = ClampToInt(int64_t{DrawRect.Right} - TextHeight);
    } else if (!PrintMode) {
      if (middle) Top = ClampToInt(Top + (int64_t{DrawRect.Height()} - TextHeight) / 2);
      else Top = ClampToInt(int64_t{DrawRect.Bottom} - TextHeight - 1);
    }
    Alignment &= 7;
  }
  LineNo = 0;
  // Straight lines go down the object from its top, turned ones across it
  // from its left; both step by the font's height plus the line spacing.
  int pos;
  int lh;
  if (!turned) {
    pos = ClampToInt(int64_t{Top} + GapY);
    lh = ClampToInt(int64_t{RoundToEven(LineSpacing * ScaleY)} - CanvasFontHeight(f, CanvasFontScale(Canvas)));
    if (Engine().DocMode == dmDesigning && EvaluatedText.Count() == 1 && !EvaluatedText[0].empty() &&
        EvaluatedText[0][0] == '[' && MeasureMemoText(f, EvaluatedText[0], cs) > clip.Width())
      Alignment = (Alignment & ~alHorizontalMask) | alRight;
  } else {
    TFont rf = CreateRotatedFont(f);
    if (Canvas) Canvas->Font = rf;
    pos = ClampToInt(int64_t{Left} + GapX);
    lh = ClampToInt(int64_t{RoundToEven(LineSpacing * ScaleX)} - CanvasFontHeight(f, CanvasFontScale(Canvas)));
  }
  for (int k = 0; k < EvaluatedText.Count(); ++k)
    if (!OutputLine(EvaluatedText[k], pos, lh, clip, f, cs)) break;
  exportedLineWidth_ = -1;
}

bool TvrMemoView::OutputLine(const AnsiString& line, int& pos, int lineHeight, const TRect& clip, const TFont& f,
                             int cs) {
  const bool turned = (Alignment & alTurned) != 0;
  if (!turned && PrintMode && int64_t{pos} + lineHeight > clip.Bottom) {
    pos = ClampToInt(int64_t{pos} + lineHeight);
    return false;
  }
  // The line without its paragraph mark; a line without one is used as it is.
  thread_local AnsiString unmarked;
  const bool paragraphEnd = line.empty() || line.back() == kParagraphMark;
  if (!line.empty() && line.back() == kParagraphMark) unmarked.assign(line, 0, line.size() - 1);
  const AnsiString& s = !line.empty() && line.back() == kParagraphMark ? unmarked : line;
  const double fontScale = CanvasFontScale(Canvas);
  // A line the wrapping made whole was measured there in the same font.
  const bool fitted = fitted_.List == &EvaluatedText && fitted_.Index == LineNo && &f == &Font &&
                      cs == CharSpacing && fontScale == 1.0;
  const int textWidth = fitted ? fitted_.Width : MeasureMemoText(f, s, cs, fontScale);
  // The room along the line: the object's width for straight text, its
  // height for turned text.
  const int64_t room = turned ? int64_t{DrawRect.Bottom} - DrawRect.Top : int64_t{DrawRect.Right} - DrawRect.Left;
  const int64_t gap = turned ? GapY : GapX;
  const int align = Alignment & alHorizontalMask;
  int x = pos, y = pos;
  if (!turned) {
    switch (align) {
      case alLeft: x = ClampToInt(int64_t{Left} + GapX); break;
      case alRight: x = ClampToInt(Left + room - 1 - GapX - textWidth); break;
      case alJustify: x = ClampToInt(int64_t{Left} + GapX); break;
      default: x = ClampToInt(int64_t{Left} + GapX + (room - 2 * gap - textWidth) / 2); break;
    }
  } else {
    // Turned text reads upwards: a line starts at its bottom end.
    switch (align) {
      case alRight: y = ClampToInt(int64_t{Top} + GapY + textWidth); break;
      case alCenter: y = ClampToInt(int64_t{DrawRect.Bottom} - 1 - GapY - (room - 2 * gap - textWidth) / 2); break;
      case alJustify: y = ClampToInt(Top + room - GapY); break;
      default: y = ClampToInt(int64_t{DrawRect.Bottom} - GapY); break;
    }
  }
  if (!Exporting) {
    if (Canvas && !s.empty()) {
      int extra = 0;
      if (align == alJustify && HasBlanks(s) && !paragraphEnd)
        extra = ClampToInt(std::max<int64_t>(0, room - 2 * gap - textWidth));
      std::vector<int> dx;
      const bool custom = extra > 0 || cs != 0;
      if (custom) dx = Advances(f, s, cs, extra, fontScale);
      // A line in a right-to-left script is drawn in visual order; with
      // right-to-left reading (mfRTLReading) its paragraph direction is
      // right to left. Turned lines are not clipped.
      const unsigned reading = (Flags & mfRTLReading) ? ETO_RTLREADING : 0;
      if (turned) Canvas->ExtTextOut(x, y, reading, nullptr, s, custom ? &dx : nullptr);
      else Canvas->ExtTextOut(x, y, ETO_CLIPPED | reading, &clip, s, custom ? &dx : nullptr);
    }
  } else if (TvrReportLink* r = ReportLinkOf(Engine().CurReport)) {
    // A straight line of several shows only the frame sides at its own end
    // of the text; turned lines are exported without a frame.
    int sides = turned ? 0 : FrameTyp;
    const int count = EvaluatedText.Count();
    if (!turned && count > 1) {
      if (LineNo == 0) sides &= ~frBottom;
      else if (LineNo == count - 1) sides &= ~frTop;
      else sides &= ~(frTop | frBottom);
    }
    // The width just measured serves the export's own check of the line
    // while the line is placed in the object's own font and spacing.
    exportedLineWidth_ = &f == &Font && cs == CharSpacing && fontScale == 1.0 ? textWidth : -1;
    r->ExportTextLine(DrawRect, x, y, s, sides, this);
  }
  ++LineNo;
  pos = ClampToInt(int64_t{pos} + lineHeight);
  return true;
}

void TvrMemoView::ExportData() {
  TvrStretcheable::ExportData();
  TRestore<bool> exporting(Exporting, true);
  Draw(*MeasureCanvas());
}

// ---- printing ------------------------------------------------------------------------

void TvrMemoView::WriteCopy(TStream& stream, bool replaceEarlier, bool keepsTypedValues) {
  // The typed value goes beside the page when it is still the value of the
  // text being written (a before-print handler or a cut may have changed it).
  TvrPageLink* page = keepsTypedValues ? Engine().PageLink : nullptr;  // none: nothing to note
  // The plain text object's header and record in one gathering; a kind
  // derived from it writes its record its own way.
  const bool plain = typeid(*this) == typeid(TvrMemoView);
  auto writeRecord = [this, plain](TStream& to) {
    if (!plain) {
      WriteObjectHeader(to);
      SaveToStream(to);
      return;
    }
    TRecordFields f(to);
    f.Byte(ObjectType);
    if (ObjectType == gtAddIn) f.String(ClassName());
    SaveMemoFields(f);
    f.Flush();
  };
  const TvrTypedValue* typed = nullptr;
  if (page && TypedValue.Kind >= TvrTypedValue::tvNumber) {
    // The one line last hashed for a value, when it is the text, tells the
    // hash without hashing it again.
    const bool known =
        typedLineHash_ == TypedValueHash && EvaluatedText.Count() == 1 && EvaluatedText[0] == typedLine_;
    if (known || MemoValueHash(EvaluatedText) == TypedValueHash) typed = &TypedValue;
  }
  const int64_t at = stream.Position();
  if (!replaceEarlier && at == stream.Size()) {
    // A new copy at the end of the page is written in place; one that
    // fails on the way leaves the page as it was.
    try {
      writeRecord(stream);
    } catch (...) {
      stream.SetSize(at);
      throw;
    }
    const int64_t size = stream.Position() - at;
    LastStreamPos = static_cast<int32_t>(at);
    lastRecordSize_ = static_cast<int32_t>(size);
    if (page) page->NoteTypedValue(stream, LastStreamPos, 0, size, typed, TypedValueHash);
    return;
  }
  TMemoryStream record;
  writeRecord(record);
  const std::string& bytes = record.Bytes();
  if (!replaceEarlier) {
    LastStreamPos = static_cast<int32_t>(stream.Position());
    lastRecordSize_ = static_cast<int32_t>(bytes.size());
    stream.WriteBuffer(bytes.data(), bytes.size());
    if (page) page->NoteTypedValue(stream, LastStreamPos, 0, static_cast<int64_t>(bytes.size()), typed, TypedValueHash);
    return;
  }
  // Splice: the earlier copy's bytes give way to the new record and what
  // followed it moves to fit, so a record of another length keeps the page
  // stream sound.
  const int64_t end = stream.Size();
  const int64_t tailFrom = std::min<int64_t>(end, LastStreamPos + static_cast<int64_t>(lastRecordSize_));
  stream.SetPosition(tailFrom);
  std::string tail = stream.ReadBytes(static_cast<size_t>(end - tailFrom));
  stream.SetPosition(LastStreamPos);
  stream.WriteBuffer(bytes.data(), bytes.size());
  stream.WriteBuffer(tail.data(), tail.size());
  stream.SetSize(stream.Position());
  if (page)
    page->NoteTypedValue(stream, LastStreamPos, lastRecordSize_, static_cast<int64_t>(bytes.size()), typed,
                         TypedValueHash);
  lastRecordSize_ = static_cast<int32_t>(bytes.size());
  stream.Seek(0, TSeekOrigin::soEnd);
}

namespace {

// A part of a text object that printing may change (its link, submit or
// editing record) and that goes back once the record is written. Most
// objects have none of them: a part at its default is not copied, and the
// default is put back only when something set the part meanwhile.
template <class T>
class TKeptPart {
 public:
  explicit TKeptPart(T& part) : part_(part) {
    if (!part.IsDefault()) saved_.emplace(part);
  }
  void Restore() {
    if (saved_) part_ = std::move(*saved_);
    else if (!part_.IsDefault()) part_ = T{};
  }

 private:
  T& part_;
  std::optional<T> saved_;  // none: the part was at its default
};

}  // namespace

void TvrMemoView::PrintToStream(TStream& stream) {
  auto& e = Engine();
  auto& links = Engine();
  // What the printing changes for this record goes back once it is
  // written (restore, run once, hands the saved values back).
  TKeptPart<TOstraReportLink> savedLink(ReportLink);
  TKeptPart<TOstraSubmitInfo> savedSubmit(SubmitInfo);
  TKeptPart<TOnlineWriteInfo> savedEdit(OnlineWrite);
  ApplyBandAlign(MeasureCanvas());
  PrintMode = true;
  if (DrawMode == dmPrintWhole) RunScript();
  bool prepare = DrawMode == dmPrintWhole;
  if (DrawMode == dmPrintWhole && e.CurReport && ReportLinkOf(e.CurReport)->HasBeforePrintHandler()) {
    EvaluatedText = Memo;
    const AnsiString before = EvaluatedText.Text();
    ReportLinkOf(e.CurReport)->DoBeforePrint(EvaluatedText, this);
    if (EvaluatedText.Text() != before) prepare = false;
  }
  const bool keepsTypedValues = PageKeepsTypedValues();
  if (prepare) ExpandMemoLines(keepsTypedValues);
  if (!IsVisible()) {
    DrawMode = dmPrintWhole;
    PrintMode = false;
    return;
  }
  TFont savedFont = Font;
  const TColor savedFill = FillColor;
  AnsiString savedTag = Tag;
  const uint8_t savedAlign = BandAlign;
  const int32_t savedRow = DataRowIndex;
  auto restore = [&] {
    Font = std::move(savedFont);
    FillColor = savedFill;
    Tag = std::move(savedTag);
    BandAlign = savedAlign;
    DataRowIndex = savedRow;
    savedLink.Restore();
    savedSubmit.Restore();
    savedEdit.Restore();
    DrawMode = dmPrintWhole;
    PrintMode = false;
  };
  try {
    EvaluateHighlight();
    EvaluateLink();
    EvaluateSubmit();
    EvaluateEditItems();
    DataRowIndex = (ParentBand && ParentBand->HasDataSource()) ? ParentBand->RecordNo() : -1;
    if (HasControlSubReport && e.CurReport)
      if (auto* states = links.DrillDownStates) states->Register(this, false);
    std::optional<TStringList> allLines;  // the whole text of one cut over pages
    if (DrawMode == dmCutOverPages) {
      BeginDraw();
      {
        TRestore<TCanvas*> canvas(Canvas, nullptr);  // count the lines that fit without drawing them
        DrawText();
      }
      allLines.emplace(EvaluatedText);
      TStringList first;
      bool hasMark = false;
      for (int k = 0; k < LineNo && k < allLines->Count(); ++k) {
        first.Add((*allLines)[k]);
        if ((*allLines)[k].find(kParagraphMark) != AnsiString::npos) hasMark = true;
      }
      if (!hasMark) first.Add(AnsiString(1, kParagraphMark));
      EvaluatedText = first;
      EndDraw();
    }
    if (Tag.find('[') != AnsiString::npos) {
      TRestore<int32_t> code(FormatCode, 0);
      ExpandExpressions(Tag);
    }
    TvrBandLink* band = links.BandLink;
    const bool cross = band && IsCrossBandType(band->BandType());
    if (BandAlign == baBottom) BandAlign = baNone;
    else if (BandAlign == baTop && band) SetTop(band->Top());
    else if (BandAlign == baWidth && cross) {
      SetWidth(band->Width());
      BandAlign = baNone;
    }
    // The text a suppressed repeat is compared by.
    const AnsiString text = (Flags & mfSuppress) ? EvaluatedText.Text() : AnsiString();
    if ((Flags & mfSuppress) && text == LastValue) {
      if (MergeRepValues) {
        const int p0 = cross ? Left : Top, s0 = cross ? Width : Height;
        MergedSize = ClampToInt(int64_t{MergedSize} + s0);
        bool newRun = false;
        if (LastPageNo != links.PreparedPageNo) {  // one run per prepared page (cross-tab columns return to earlier pages)
          LastPageNo = links.PreparedPageNo;
          MergedPos = p0;
          MergedSize = s0;
          newRun = true;
        }
        const int oldPos = cross ? Left : Top, oldSize = cross ? Width : Height;
        if (cross) {
          SetLeft(MergedPos);
          SetWidth(MergedSize);
        } else {
          SetTop(MergedPos);
          SetHeight(MergedSize);
        }
        WriteCopy(stream, !newRun, keepsTypedValues);
        if (cross) {
          SetLeft(oldPos);
          SetWidth(oldSize);
        } else {
          SetTop(oldPos);
          SetHeight(oldSize);
        }
      }
    } else {
      WriteCopy(stream, false, keepsTypedValues);
      if (Flags & mfSuppress) {
        LastPageNo = links.PreparedPageNo;
        MergedPos = cross ? Left : Top;
        MergedSize = cross ? Width : Height;
        LastValue = text;
      }
    }
    if (DrawMode == dmCutOverPages) {
      TStringList rest;
      if (allLines)
        for (int k = LineNo; k < allLines->Count(); ++k) rest.Add((*allLines)[k]);
      EvaluatedText = rest;
    }
  } catch (...) {
    restore();  // the text stays as the drawing left it
    throw;
  }
  restore();
}

}  // namespace vr
