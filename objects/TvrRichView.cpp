// TvrRichView.
#include "objects/TvrRichView.h"

#include <algorithm>
#include <cstdlib>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/FindBracketedExpression.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TRichLayout.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {

TvrRichView::TvrRichView() { BaseName = "Rich"; }

namespace {
TvrRichView& Rich(TvrObject& o) { return static_cast<TvrRichView&>(o); }
const TvrPropertyDef kRichProperties[] = {
    // Listed here; the values are the view's.
    {.Name = "GapX", .PropType = ptInteger},
    {.Name = "GapY", .PropType = ptInteger},
    {.Name = "Lines", .PropType = ptOneObject | ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) {
       TvrRichView* v = &Rich(o);
       l.Editor = [v] { v->ShowEditor(); };
       return true;
     }},
    {.Name = "Stretched", .PropType = ptBoolean},
    {.Name = "TextOnly", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Rich(o).TextOnly()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       if (v.AsBoolean()) Rich(o).Flags |= rfTextOnly;
       else Rich(o).Flags &= static_cast<uint16_t>(~rfTextOnly);
     }},
    {.Name = "DataField", .PropType = ptOneObject | ptEditor | ptString,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::DataField>(), true);
       return true;
     }},
};
}  // namespace

const TvrPropertyTable TvrRichView::Properties = MakePropertyTable("TvrRichView", &TvrView::Properties, kRichProperties);

void TvrRichView::LoadFromBlob(const Variant& field) {
  if (field.IsNullOrEmpty()) {
    Rich = TRichDocument{};
    SetStoredRtf(std::string(), Rich);
    return;
  }
  const AnsiString bytes = field.AsString();
  size_t end = 0;
  Rich = ReadRtf(bytes, &end);
  SetStoredRtf(bytes.substr(bytes.find('{'), end - bytes.find('{')), Rich);
}

// ---- expressions ----------------------------------------------------------------

namespace {

int CharsIn(const AnsiString& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from; i < to && i < s.size(); i += CharLength(s, i)) ++n;
  return n;
}

}  // namespace

void TvrRichView::ExpandRichExpressions(TRichDocument& doc) {
  TvrReport* report = Engine().CurReport;
  if (!report) return;
  // The plain text with one byte for each paragraph mark, as the document
  // counts its characters.
  AnsiString text = doc.Text("\r");
  int i = 1;
  for (;;) {
    while (i <= static_cast<int>(text.size()) && text[static_cast<size_t>(i - 1)] != '[')
      i += static_cast<int>(CharLength(text, static_cast<size_t>(i - 1)));
    if (i > static_cast<int>(text.size())) return;
    int start = i, pos = i;
    const AnsiString expr = FindBracketedExpression(text, start, pos);
    if (pos > static_cast<int>(text.size()) || text[static_cast<size_t>(pos - 1)] != ']') return;
    const AnsiString value = report->CalcFormattedValue(expr);
    const int charStart = CharsIn(text, 0, static_cast<size_t>(start - 1));
    const int charCount = CharsIn(text, static_cast<size_t>(start - 1), static_cast<size_t>(pos));
    doc.Replace(charStart, charCount, value);
    text = doc.Text("\r");
    i = start + static_cast<int>(value.size());
  }
}

// ---- measuring ------------------------------------------------------------------

int TvrRichView::TextWidth() const { return std::max(Width - 2 * GapX, 1); }

void TvrRichView::PrepareMeasured() {
  measured_ = Rich;
  if (!TextOnly()) {
    Engine().CurView = this;
    ExpandRichExpressions(measured_);
  }
}

int TvrRichView::MeasureRichHeight() const {
  int h = 0;
  if (!measured_.Empty()) h = TRichLayout(measured_, TextWidth()).HeightFrom(FirstChar);
  if (h < 2) h = kRichEmptyHeight;
  return ClampToInt(int64_t{2} * GapY + h);
}

void TvrRichView::RunScript() {
  if (TvrInterpretator* interpreter = Engine().GlobalInterpreter; interpreter && Script.Count() > 0)
    interpreter->DoScript(Script);
}

int TvrRichView::CalcHeight() {
  NextChar = PrintedChars = 0;
  RunScript();
  if (!IsVisible()) return 0;
  EvaluatedText = Memo;
  if (TvrReport* r = Engine().CurReport) r->DoBeforePrint(EvaluatedText, this);
  PrepareMeasured();
  FirstChar = 0;
  return MeasureRichHeight();
}

int TvrRichView::CalcSlackHeight() {
  PrepareMeasured();
  TRestore<int32_t> printed(PrintedChars), next(NextChar);  // measuring moves neither
  FirstChar = 0;
  measured_ = measured_.Part(NextChar, measured_.CharCount());  // the part printed already left out
  const int fits = TRichLayout(measured_, TextWidth()).FitRange(0, Height - 2 * GapY);
  measured_ = measured_.Part(0, fits);
  // The room this part leaves unused below its last whole line moves the
  // rest down, so that the rest still has the height its lines need.
  const int h = MeasureRichHeight();
  const int d = std::abs(Height - h);
  return ClampToInt(int64_t{d} + 2 * int64_t{GapY} + RoundToEven(FrameWidth * 2.0));
}

// ---- printing -------------------------------------------------------------------

void TvrRichView::PrintToStream(TStream& stream) {
  const uint8_t mode = DrawMode;
  DrawMode = dmPrintWhole;
  ApplyBandAlign(MeasureCanvas());
  EvaluatedText = Memo;
  auto& e = Engine();
  if (e.CurReport) e.CurReport->DoBeforePrint(EvaluatedText, this);
  RunScript();
  if (!IsVisible()) return;
  TRestore<AnsiString> tag(Tag);  // printed expanded; the template keeps its expressions
  if (Tag.find('[') != AnsiString::npos) ExpandExpressions(Tag);
  PrepareMeasured();
  if (mode == dmCutOverPages) {
    // This part: the whole lines from the end of the previous part that
    // fit the height the band gives.
    FirstChar = NextChar;
    NextChar = TRichLayout(measured_, TextWidth()).FitRange(FirstChar, Height - 2 * GapY);
    measured_ = measured_.Part(PrintedChars, NextChar);
    PrintedChars = NextChar;
  }
  TRestore<bool> measured(SaveMeasured, true);
  WriteObjectHeader(stream);
  SaveToStream(stream);
}

// ---- drawing and export ------------------------------------------------------------

void TvrRichView::Draw(TCanvas& canvas) {
  Canvas = &canvas;
  ApplyBandAlign(&canvas);
  BeginDraw();
  DrawBackground();
  const TSavedCoords& sc = SavedCoords;
  const TRect r{DrawRect.Left + GapX, DrawRect.Top + GapY, DrawRect.Right - GapX, DrawRect.Bottom - GapY};
  const int w = sc.Width - 2 * sc.GapX, h = sc.Height - 2 * sc.GapY;
  FirstChar = 0;
  if (w > 0 && h > 0 && r.Right > r.Left && r.Bottom > r.Top) {
    // Laid out at the unscaled size and drawn scaled into the rectangle.
    const TTransform saved = canvas.Transform();
    canvas.SetClipRect(r);
    canvas.SetTransform(saved.Compose(TTransform{ScaleX, ScaleY, double(r.Left), double(r.Top)}));
    try {
      TRichLayout(Rich, w).Draw(canvas, 0, 0, 0, h);
    } catch (...) {
      canvas.SetTransform(saved);
      canvas.SetClipRegion(nullptr);
      throw;
    }
    canvas.SetTransform(saved);
    canvas.SetClipRegion(nullptr);
  }
  DrawFrame();
  EndDraw();
}

bool TvrRichView::ExportLineFont(TFont& font) {
  font = exportFont_;
  return true;
}

void TvrRichView::ExportRules(std::vector<TExportRule>& rules) {
  const int w = Width - 2 * GapX, h = Height - 2 * GapY;
  if (w <= 0 || h <= 0) return;
  const TRichLayout layout(Rich, w);
  for (const TRichLine& line : layout.Lines()) {
    if (line.Top + line.Height > h) break;
    for (const TRichRule& r : line.Rules)
      rules.push_back({TRect{GapX + r.Left, GapY + line.Top + r.Top, GapX + r.Right, GapY + line.Top + r.Bottom},
                       r.Color});
  }
}

bool TvrRichView::RichExportText(bool plainText, AnsiString& text) {
  // The exports embed the text in documents of their own: the RTF as this
  // system writes it (code page 936, escapes), its lists and rows included.
  text = plainText ? Rich.Text("\r\n") : AnsiString(WriteRtf(Rich));
  return true;
}

std::string TvrRichView::RtfOf(const TRichDocument& doc) const {
  if (!storedRtf_.empty() && doc == storedDoc_) return storedRtf_;
  return WriteRtf(doc);
}

void TvrRichView::SetStoredRtf(std::string bytes, const TRichDocument& doc) {
  storedRtf_ = std::move(bytes);
  storedDoc_ = doc;
}

void TvrRichView::ExportData() {
  TvrStretcheable::ExportData();
  TvrReport* report = Engine().CurReport;
  if (!report) return;
  // Each line of the layout goes to the filter as one text line at its
  // place, in the font of its first piece.
  BeginDraw();
  const TRect inside = DrawRect;
  const int left = SavedCoords.Left + SavedCoords.GapX, top = SavedCoords.Top + SavedCoords.GapY;
  const int w = SavedCoords.Width - 2 * SavedCoords.GapX, h = SavedCoords.Height - 2 * SavedCoords.GapY;
  EndDraw();
  if (w <= 0 || h <= 0) return;
  const TRichLayout layout(Rich, w);
  for (const TRichLine& line : layout.Lines()) {
    if (line.Top + line.Height > h) break;
    // A line of text goes as one; a table row as each line of each cell,
    // its marker first.
    for (size_t i = 0; i < line.Items.size();) {
      const TRichLineItem& first = line.Items[i];
      size_t e = i;
      AnsiString s;
      int ascent = 0;
      for (; e < line.Items.size() && line.Items[e].Cell == first.Cell && line.Items[e].Baseline == first.Baseline; ++e) {
        const TRichLineItem& item = line.Items[e];
        ascent = std::max(ascent, item.Ascent);
        if (item.Run < 0) {
          s += item.Marker + " ";
          continue;
        }
        const TRichRun& run = Rich.Paragraphs[item.Paragraph].Runs[item.Run];
        s += run.Picture >= 0 ? AnsiString(" ") : run.Text.substr(item.ByteFrom, item.ByteTo - item.ByteFrom);
      }
      exportFont_ = first.Run < 0 ? Rich.FontOf(first.MarkerFormat)
                                  : Rich.FontOf(Rich.Paragraphs[first.Paragraph].Runs[first.Run].Format);
      const int y = top + line.Top + (first.Cell < 0 ? 0 : first.Baseline - ascent);
      report->ExportTextLine(inside, left + static_cast<int>(first.CharX.front()), y, s, 0, this);
      i = e;
    }
  }
}

// ---- the record -------------------------------------------------------------------

void TvrRichView::SaveToStream(TStream& s) {
  TvrStretcheable::SaveToStream(s);
  const TRichDocument& doc = SaveMeasured ? measured_ : Rich;
  const bool hasText = !doc.Empty();
  WriteByte(s, hasText ? 1 : 0);
  const int64_t at = s.Position();
  WriteInteger(s, 0);
  if (hasText) s.WriteBytes(RtfOf(doc));
  const int64_t end = s.Position();
  s.SetPosition(at);
  WriteInteger(s, ClampToInt(end));
  s.SetPosition(end);
}

void TvrRichView::LoadFromStream(TStream& s) {
  TvrStretcheable::LoadFromStream(s);
  const bool hasText = ReadByte(s) != 0;
  const int32_t endPosition = ReadInteger(s);
  Rich = TRichDocument{};
  SetStoredRtf(std::string(), Rich);
  if (!hasText) {
    // Nothing but the end field; an end that points elsewhere is ignored.
    return;
  }
  // The RTF group is found by its own braces. The stored end position is
  // honoured when it lies at or after the group's end, within the stream,
  // with nothing but line ends or NULs between (what an edit control may
  // add); otherwise, in a stream whose positions are not those it was
  // written with, the group's end is the record's end.
  const int64_t start = s.Position(), size = s.Size();
  const int64_t most = std::min<int64_t>(size - start, static_cast<int64_t>(kMaxRtfBytes));
  size_t groupEnd = std::string_view::npos;
  std::string bytes;
  // Read as much as the stored end says first, then more until the group closes.
  int64_t want = endPosition > start && endPosition <= size ? endPosition - start : std::min<int64_t>(most, 4096);
  for (;;) {
    want = std::min(want, most);
    s.SetPosition(start + static_cast<int64_t>(bytes.size()));
    bytes += s.ReadBytes(static_cast<size_t>(want - static_cast<int64_t>(bytes.size())));
    groupEnd = FindRtfGroupEnd(bytes);
    if (groupEnd != std::string_view::npos || want >= most) break;
    want *= 2;
  }
  if (groupEnd == std::string_view::npos)
    throw EReadError("Corrupt rich text object record: its RTF text at stream position " + IntToStr(start) +
                     " does not end within the stream");
  try {
    Rich = ReadRtf(std::string_view(bytes).substr(0, groupEnd));
    bytes.resize(groupEnd);
    SetStoredRtf(std::move(bytes), Rich);
  } catch (const ERtfError& ex) {
    throw EReadError("Corrupt rich text object record: " + ex.Message());
  }
  int64_t end = start + static_cast<int64_t>(groupEnd);
  if (endPosition >= end && endPosition <= size) {
    s.SetPosition(end);
    const std::string gap = s.ReadBytes(static_cast<size_t>(endPosition - end));
    if (gap.find_first_not_of(std::string("\r\n\0", 3)) == std::string::npos) end = endPosition;
  }
  s.SetPosition(end);
}

void TvrRichView::SaveToLr3(TStream& s) {
  WriteLr3ViewElement(*this, s);
  const std::string rtf = RtfOf(Rich);
  TMemoryStream prop;
  WriteByte(prop, 8);
  prop.WriteBytes("RichEdit");
  WriteByte(prop, 10);
  WriteInteger(prop, ClampToInt(static_cast<int64_t>(rtf.size())));
  prop.WriteBytes(rtf);
  WriteLr3Attribute(s, "Propdata", StreamToHexText(prop));
  if (Flags & flStretched) s.WriteBytes(" StretchMode=\"smMaxHeight\"");
  if (TextOnly()) s.WriteBytes(" AllowExpressions=\"False\"");
  if (Memo.Count() > 0) WriteLr3DataFieldAttributes(Memo[0], s);
}

// ---- designer --------------------------------------------------------------------

void TvrRichView::FillPopupMenu(TvrPopupMenu& menu) {
  TvrStretcheable::FillPopupMenu(menu);
  menu.AddCheck(LoadLocaleStr(kTextRichTextOnly), TextOnly(), true, [](bool checked) {
    ChangeSelectedViews(vrNoModify, [checked](TvrView& v) {
      if (auto* rich = dynamic_cast<TvrRichView*>(&v)) rich->SetPropertyValue("TextOnly", Variant(checked));
    });
  });
}

void TvrRichView::ShowEditor() {
  if (auto& editor = Editor<TvrEditorId::Rich>()) editor(this);
}

}  // namespace vr
