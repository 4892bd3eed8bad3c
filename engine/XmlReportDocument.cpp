// WriteLr3Document: a whole report in the XML report form, over the element
// writers of XmlReportForm.h.
#include "engine/XmlReportDocument.h"

#include <cmath>

#include "engine/EngineState.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReport.h"
#include "engine/XmlReportForm.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextHelpers.h"

namespace vr {

namespace {
const char kLineEnd[] = "\r\n";

void WriteLine(TStream& s, const AnsiString& text) {
  s.WriteBytes(text);
  s.WriteBytes(kLineEnd);
}

// Scales by the two constants and rounds to the nearest whole number, so 0 stays 0 and 100 gives
// 28 (about 27.72 before rounding). Under the default rounding mode an exact half goes to the even
// neighbour.
int PixelsToMm(int px) {
  const long double mm = static_cast<long double>(px) / 3.77953L * 1.047741935483871L;
  return static_cast<int>(std::nearbyintl(mm));
}

// Turns a script into the procedure that the pages' and objects' event attributes name; the suffix
// "OnBeforePrint" has to match the one used there. An empty script adds nothing. A script whose
// first line is exactly "begin" brings its own block: that line is dropped and its last line
// closes the procedure, so "begin", "A", "end" gives A, then the inner end, then "end;".
void AddProcedure(TStringList& out, const TStringList& script, const AnsiString& name) {
  if (script.Count() == 0) return;
  const int n = script.Count();
  const bool block = script[0] == "begin";
  out.Add("procedure " + name + "OnBeforePrint(Sender: TvrComponent);");
  out.Add("begin");
  out.Add("  with " + name + ", Engine do");
  out.Add("  begin");
  if (!block) out.Add(script[0]);
  // Stops short of the last line, which in a block is the closing line and must come after the
  // inner end.
  for (int i = 1; i < n - 1; ++i) out.Add(script[i]);
  if (!block) {
    // The check keeps a one-line script, already added above, from being written twice.
    if (n > 1) out.Add(script[n - 1]);
    out.Add("  end");
    out.Add("end;");
  } else {
    out.Add("  end");
    out.Add(script[n - 1] + ";");
  }
  out.Add("");
}

// The length goes into one byte, so the text must not exceed 255 bytes; the callers here pass
// short fixed names.
void WriteShortText(TStream& s, const AnsiString& t) {
  s.WriteU8(static_cast<uint8_t>(t.size()));
  s.WriteBytes(t);
}

// The first byte tells the form of the text. A byte of 128 or more anywhere selects 20 and UTF-8;
// otherwise the length decides: up to 255 bytes gives 6 with a one-byte length, more gives 12 with
// a four-byte length. So "abc" is written as 6, 3 and its three bytes.
void WriteTextValue(TStream& s, const AnsiString& t) {
  bool ascii = true;
  for (unsigned char c : t) ascii = ascii && c < 128;
  if (!ascii) {
    const std::string u = Cp936ToUtf8(t);
    s.WriteU8(20);
    // The length is that of the converted UTF-8 text, not of the CP936 text passed in, as the two
    // differ for Chinese characters.
    s.WriteU32(static_cast<uint32_t>(u.size()));
    s.WriteBytes(u);
  } else if (t.size() > 255) {
    s.WriteU8(12);
    s.WriteU32(static_cast<uint32_t>(t.size()));
    s.WriteBytes(t);
  } else {
    s.WriteU8(6);
    s.WriteU8(static_cast<uint8_t>(t.size()));
    s.WriteBytes(t);
  }
}

// Packs the report's variables into a binary list in memory and returns it as hexadecimal digits,
// which can stand in an attribute without escaping. The "Datasets" list is closed at once with a
// 0, so it is always empty.
AnsiString VariablesPropdata(TvrReport& r) {
  TMemoryStream m;
  WriteShortText(m, "Datasets");
  m.WriteU8(14);
  m.WriteU8(0);
  WriteShortText(m, "Variables");
  m.WriteU8(14);
  const TvrVariables& vars = r.Dictionary.Variables;
  for (int i = 0; i < vars.Count(); ++i) {
    // A 1 opens a variable and the 0 after its value closes it; both are needed to tell where one
    // entry ends and whether another follows.
    m.WriteU8(1);
    WriteShortText(m, "Name");
    WriteTextValue(m, vars.GetName(i));
    WriteShortText(m, "Value");
    WriteTextValue(m, vars.GetValue(i).AsString());
    m.WriteU8(0);
  }
  // A 0 where the next variable's 1 would stand ends the list; with no variables it follows the 14
  // directly.
  m.WriteU8(0);
  return StreamToHexText(m);
}
}  // namespace

// Works in two passes over the pages: the first gathers the scripts, the second writes the
// elements. The program is an attribute of the root element, so it must be complete before any
// page is written.
void WriteLr3Document(TvrReport& r, TStream& s) {
  WriteLine(s, "<?xml version=\"1.0\"?>");
  TStringList program;
  for (int p = 0; p < r.Pages.Count(); ++p) {
    TvrPage& page = r.Pages[p];
    // Pages are named by position, counting from 1. The second pass builds the same name, and the
    // two must agree for a page's event to find its procedure.
    AddProcedure(program, page.Script, "Page" + IntToStr(p + 1));
    for (int i = 0; i < page.ObjectList.Count(); ++i)
      AddProcedure(program, page.ObjectList[i]->Script, page.ObjectList[i]->Name);
  }
  // An empty main block closes the program, so it is well formed even when no page or object has a
  // script.
  program.Add("begin");
  program.Add("");
  program.Add("end.");
  s.WriteBytes("<TvrReport");
  WriteLr3Attribute(s, "ScriptLanguage", "Pascal");
  WriteLr3Attribute(s, "ScriptText.text", EscapeXmlText(JoinLr3Lines(program)));
  WriteLr3Attribute(s, "Propdata", VariablesPropdata(r));
  WriteLr3Attribute(s, "ReportOptions.Name", EscapeXmlText(r.ReportName));
  WriteLr3Attribute(s, "ReportOptions.Author", EscapeXmlText(r.ReportAuthor));
  WriteLr3Attribute(s, "ReportOptions.Description.text", EscapeXmlText(r.ReportComment));
  WriteLr3Attribute(s, "ReportOptions.CreateDate", EscapeXmlText(DateTimeToStr(r.ReportCreated)));
  WriteLr3Attribute(s, "ReportOptions.LastChange", EscapeXmlText(DateTimeToStr(r.ReportModified)));
  WriteLr3Attribute(s, "ReportOptions.VersionMajor", EscapeXmlText(r.ReportVersionMajor));
  WriteLr3Attribute(s, "ReportOptions.VersionMinor", EscapeXmlText(r.ReportVersionMinor));
  WriteLr3Attribute(s, "ReportOptions.VersionRelease", EscapeXmlText(r.ReportVersionRelease));
  WriteLr3Attribute(s, "ReportOptions.VersionBuild", EscapeXmlText(r.ReportVersionBuild));
  WriteLr3Attribute(s, "ReportOptions.Password", "");
  WriteLine(s, ">");
  for (int p = 0; p < r.Pages.Count(); ++p) {
    TvrPage& page = r.Pages[p];
    const AnsiString name = "Page" + IntToStr(p + 1);
    const bool dialog = page.PageType == ptDialogPage;
    const bool hasObjects = page.ObjectList.Count() > 0;
    // Stays 0 for a dialog page, whose objects are written at their own positions.
    int offset = 0;
    if (!dialog) {
      s.WriteBytes("<TvrReportPage");
      WriteLr3Attribute(s, "Name", name);
      WriteLr3Attribute(s, "Orientation", page.pgOr == 0 ? "poPortrait" : "poLandscape");
      WriteLr3Attribute(s, "PaperWidth", IntToStr(PixelsToMm(page.PrnInfo.PageWidth)));
      WriteLr3Attribute(s, "PaperHeight", IntToStr(PixelsToMm(page.PrnInfo.PageHeight)));
      WriteLr3Attribute(s, "PaperSize", IntToStr(page.pgSize));
      WriteLr3Attribute(s, "LeftMargin", IntToStr(PixelsToMm(page.LeftLimit())));
      // The limits are positions on the page, so the right and bottom margins are what remains up
      // to the paper's edge.
      WriteLr3Attribute(s, "RightMargin", IntToStr(PixelsToMm(page.PrnInfo.PageWidth - page.RightLimit())));
      WriteLr3Attribute(s, "TopMargin", IntToStr(PixelsToMm(page.TopLimit())));
      WriteLr3Attribute(s, "BottomMargin", IntToStr(PixelsToMm(page.PrnInfo.PageHeight - page.BottomLimit())));
      WriteLr3Attribute(s, "Columns", IntToStr(page.ColCount));
      WriteLr3Attribute(s, "ColumnWidth", IntToStr(page.ColWidth));
      if (page.PrintToPrevPage) WriteLr3Attribute(s, "PrintOnPreviousPage", "True");
      if (page.Script.Count() > 0) WriteLr3Attribute(s, "OnBeforePrint", name + "OnBeforePrint");
      // Objects are written relative to the left margin: with a left limit of 30, an object at 50
      // is written at 20. Top positions are not shifted.
      offset = -page.LeftLimit();
    } else {
      s.WriteBytes("<TvrDialogPage");
      WriteLr3Attribute(s, "Name", name);
      WriteLr3Attribute(s, "Height", IntToStr(page.DialogHeight));
      WriteLr3Attribute(s, "Left", IntToStr(page.DialogLeft));
      WriteLr3Attribute(s, "Top", IntToStr(page.DialogTop));
      WriteLr3Attribute(s, "Width", IntToStr(page.DialogWidth));
      WriteLr3Attribute(s, "BorderStyle", IntToStr(page.BorderStyle));
      WriteLr3Attribute(s, "Caption", EscapeXmlText(page.Caption));
      WriteLr3Attribute(s, "Color", IntToStr(page.Color));
      WriteLr3Attribute(s, "Position", IntToStr(page.Position));
      if (page.Script.Count() > 0) WriteLr3Attribute(s, "OnActivate", name + "OnBeforePrint");
    }
    // A page without objects closes itself here and must get no end tag later; both places test
    // the same flag.
    WriteLine(s, hasObjects ? ">" : "/>");
    for (int i = 0; i < page.ObjectList.Count(); ++i) {
      TvrView& v = *page.ObjectList[i];
      // Each object is written to a buffer of its own, so that an empty result shows that it has
      // no element.
      TMemoryStream element;
      {
        // Written shifted by the page's offset; the object keeps its place.
        TRestore<int32_t> left(v.Left, v.Left + offset);
        v.SaveToLr3(element);
        // Kinds without an element writer of their own get the common one.
        if (element.Size() == 0 && v.ObjectType != gtBand) {
          WriteLr3ViewElement(v, element);
          if (auto* memo = dynamic_cast<TvrMemoView*>(&v)) WriteLr3MemoAttributes(*memo, element);
        }
      }
      // A band that wrote nothing is left out of the document altogether.
      if (element.Size() == 0) continue;
      // Writing left the position at the end of the buffer; without the rewind the copy would find
      // nothing to read.
      element.SetPosition(0);
      s.CopyFrom(element, element.Size());
      // The element writers leave the tag open so that further attributes can be added; it is
      // closed here once for all kinds.
      WriteLine(s, "/>");
    }
    if (hasObjects) WriteLine(s, dialog ? "</TvrDialogPage>" : "</TvrReportPage>");
  }
  s.WriteBytes("</TvrReport>");
  s.WriteBytes(kLineEnd);
}

}  // namespace vr
