/*
 * Writes the pieces from which the XML report is put together: escaped text, single attributes,
 * and the attributes of objects and text objects. The object writer opens an element and leaves it
 * open, the memo writer adds to that same element, and the caller closes it. Values are not
 * escaped on the way out, so text from the report has to pass through the escaping function first.
 * Several flag sets are renumbered here from the engine's bits to those of the document.
 */
#include "engine/XmlReportForm.h"

#include "engine/DataSetHelpers.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/StreamRecords.h"
#include "engine/TvrMemoView.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextHelpers.h"

namespace vr {

namespace {
const char kLineEnd[] = "\r\n";
}  // namespace

AnsiString JoinLr3Lines(const TStringList& list) {
  AnsiString out;
  for (int i = 0; i < list.Count(); ++i) out += list[i] + kLineEnd;
  return out;
}

// Line ends are escaped too because an XML reader turns bare ones inside an attribute into spaces,
// which would join the lines of scripts and memos. Working byte by byte cannot split a double-byte
// CP936 character: its second byte is 64 or more, above all the bytes replaced.
AnsiString EscapeXmlText(const AnsiString& text) {
  AnsiString out;
  out.reserve(text.size());
  // Unsigned, so that IntToStr and the comparisons see byte values from 0 to 255.
  for (unsigned char c : text) {
    if (c == 10 || c == 13 || c == '"' || c == '<' || c == '>' || c == '&')
      out += "&#" + IntToStr(c) + ";";
    else
      out += static_cast<char>(c);
  }
  return out;
}

AnsiString StreamToHexText(TStream& s) {
  s.SetPosition(0);
  return StrToHex(s.ReadBytes(static_cast<size_t>(s.Size())));
}

void WriteLr3Attribute(TStream& s, const char* name, const AnsiString& value) {
  s.WriteBytes(AnsiString(" ") + name + "=\"" + value + "\"");
}

void WriteLr3DataFieldAttributes(const AnsiString& line, TStream& s) {
  TDataSet* ds = nullptr;
  AnsiString field;
  try {
    FindDataSetField(line, ds, field);
  } catch (const Exception&) {
    // The lookup may have set the data set before it threw; clearing it makes a failed lookup
    // write nothing instead of ending the export.
    ds = nullptr;
  }
  if (!ds || field.empty()) return;
  // A data set without an owner is written with nothing before the dot.
  const AnsiString owner = ds->Owner() ? ds->Owner()->Name() : AnsiString();
  WriteLr3Attribute(s, "DataSet", EscapeXmlText(owner + "." + ds->Name()));
  WriteLr3Attribute(s, "DataField", EscapeXmlText(field));
}

// Takes the position from the object as it stands, so the caller shifts Left beforehand. The tag
// is left open.
void WriteLr3ViewElement(TvrView& v, TStream& s) {
  s.WriteBytes("<" + AnsiString(v.ClassName()));
  WriteLr3Attribute(s, "Name", EscapeXmlText(v.Name));
  WriteLr3Attribute(s, "Left", IntToStr(v.Left));
  WriteLr3Attribute(s, "Top", IntToStr(v.Top));
  WriteLr3Attribute(s, "Width", IntToStr(v.Width));
  WriteLr3Attribute(s, "Height", IntToStr(v.Height));
  WriteLr3Attribute(s, "Color", IntToStr(v.FillColor));
  if (!v.IsVisible()) WriteLr3Attribute(s, "Visible", "False");
  // The sides are mapped one by one, as the document has its own bit for each: a frame on the left
  // and top gives 1 + 4 = 5.
  int typ = 0;
  if (v.FrameTyp & frLeft) typ |= 1;
  if (v.FrameTyp & frRight) typ |= 2;
  if (v.FrameTyp & frTop) typ |= 4;
  if (v.FrameTyp & frBottom) typ |= 8;
  WriteLr3Attribute(s, "Frame.Typ", IntToStr(typ));
  WriteLr3Attribute(s, "Frame.Width", FloatToStr(v.FrameWidth));
  WriteLr3Attribute(s, "Frame.Color", IntToStr(v.FrameColor));
  WriteLr3Attribute(s, "Frame.Style", IntToStr(v.FrameStyle));
  WriteLr3Attribute(s, "GapX", IntToStr(v.GapX));
  WriteLr3Attribute(s, "GapY", IntToStr(v.GapY));
  WriteLr3Attribute(s, "TagStr", EscapeXmlText(v.Tag));
  WriteLr3Attribute(s, "Memo.text", EscapeXmlText(JoinLr3Lines(v.Memo)));
  // Two alignments are replaced by others, baTop by baNone and baRest by baWidth; the rest keep
  // their number.
  int align = v.BandAlign;
  if (align == baTop) align = baNone;
  if (align == baRest) align = baWidth;
  WriteLr3Attribute(s, "Align", IntToStr(align));
  if (v.Script.Count() > 0) {
    // Must equal the procedure name that WriteLr3Document puts in the program. All three events
    // share that one procedure.
    const AnsiString handler = EscapeXmlText(v.Name) + "OnBeforePrint";
    WriteLr3Attribute(s, "OnBeforePrint", handler);
    WriteLr3Attribute(s, "OnClick", handler);
    WriteLr3Attribute(s, "OnActivate", handler);
  }
  // Any of the four lowest bits gives 1, and 16, 32 and 64 move down to 2, 4 and 8: 37 (32 + 4 +
  // 1) becomes 4 + 1 = 5.
  int r = 0;
  if (v.Restrictions & (1 | 2 | 4 | 8)) r |= 1;
  if (v.Restrictions & 16) r |= 2;
  if (v.Restrictions & 32) r |= 4;
  if (v.Restrictions & 64) r |= 8;
  WriteLr3Attribute(s, "Restrictions", IntToStr(r));
}

void WriteLr3MemoAttributes(TvrMemoView& m, TStream& s) {
  if (m.Flags & flStretched) WriteLr3Attribute(s, "StretchMode", "smMaxHeight");
  // The reverse of its neighbours: written when the flag is clear.
  if (!(m.Flags & mfWordWrap)) WriteLr3Attribute(s, "WordWrap", "False");
  if (m.Flags & mfAutoWidth) WriteLr3Attribute(s, "AutoWidth", "True");
  if (m.Flags & mfTextOnly) WriteLr3Attribute(s, "AllowExpressions", "False");
  if (m.Flags & mfSuppress) WriteLr3Attribute(s, "SuppressRepeated", "True");
  if (m.Flags & mfHideZeros) WriteLr3Attribute(s, "HideZeros", "True");
  if (m.Flags & mfUnderlines) WriteLr3Attribute(s, "Underlines", "True");
  if (m.Flags & mfRTLReading) WriteLr3Attribute(s, "RTLReading", "True");
  WriteLr3Attribute(s, "Font.Name", EscapeXmlText(m.Font.Name));
  WriteLr3Attribute(s, "Font.Height", IntToStr(m.Font.Height()));
  WriteLr3Attribute(s, "Font.Color", IntToStr(m.Font.Color));
  WriteLr3Attribute(s, "Font.Style", IntToStr(m.Font.Style & 15));
  WriteLr3Attribute(s, "Highlight.Condition", EscapeXmlText(m.HighlightStr));
  // The highlight keeps its style in another encoding than the font above, so it is converted
  // before the mask.
  WriteLr3Attribute(s, "Highlight.Font.Style", IntToStr(IntToFontStyle(m.Highlight.FontStyle) & 15));
  WriteLr3Attribute(s, "Highlight.Font.Color", IntToStr(m.Highlight.FontColor));
  WriteLr3Attribute(s, "Highlight.Color", IntToStr(m.Highlight.FillColor));
  WriteLr3Attribute(s, "LineSpacing", IntToStr(m.LineSpacing));
  WriteLr3Attribute(s, "CharSpacing", IntToStr(m.CharSpacing));
  // Alignment packs three settings: the low two bits are horizontal, 4 is rotation, 8 and 16 are
  // vertical, with 8 winning if both are set. So 14 gives HAlign 2, VAlign 1 and a rotation of 90.
  WriteLr3Attribute(s, "HAlign", IntToStr(m.Alignment & 3));
  WriteLr3Attribute(s, "VAlign", IntToStr((m.Alignment & 8) ? 1 : (m.Alignment & 16) ? 2 : 0));
  if (m.Alignment & 4) WriteLr3Attribute(s, "Rotation", "90");
}

}  // namespace vr
