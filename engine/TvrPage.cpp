#include "engine/TvrPage.h"

#include <cmath>

#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrInterpretator.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntRange.h"
#include "platform/rtl/Streams.h"

namespace vr {

// Process-wide: an editor window that the designer installs at start-up.
std::function<void(TStringList& script)>& PageScriptEditorHook() {
  static std::function<void(TStringList&)> hook;
  return hook;
}

TvrPage::TvrPage(int paperSize, int width, int height, uint8_t orientation, int bin) {
  SetPaper(paperSize, width, height, orientation, bin);
}

TvrPage::~TvrPage() { ClearObjects(); }

void TvrPage::SetPaper(int paperSize, int width, int height, uint8_t orientation, int bin) {
  TvrPrinter& prn = EnginePrinter();
  try {
    prn.SetPrinterInfo(paperSize, width, height, orientation, bin, false);
  } catch (const Exception&) {
    prn.SetPrinterInfo(kPaperCustom, width, height, orientation, kDefaultBin, false);
  }
  prn.FillPrnInfo(PrnInfo);
  pgSize = prn.PaperSize;
  pgWidth = prn.PaperWidth;
  pgHeight = prn.PaperHeight;
  pgOr = prn.Orientation;
  pgBin = (bin & 0xFFFF) == 0xFFFF ? bin : prn.Bin;
}

// ---- objects ---------------------------------------------------------------------

void TvrPage::AdoptObject(std::unique_ptr<TvrView> view) {
  if (!view) return;
  ObjectList.Add(view.get());
  ownedObjects_.push_back(std::move(view));
}

std::unique_ptr<TvrView> TvrPage::ReleaseObject(const TvrView* view) {
  for (auto it = ownedObjects_.begin(); it != ownedObjects_.end(); ++it)
    if (it->get() == view) {
      std::unique_ptr<TvrView> r = std::move(*it);
      ownedObjects_.erase(it);
      return r;
    }
  return nullptr;
}

void TvrPage::ClearObjects() {
  ObjectList.Clear();
  ownedObjects_.clear();
}

void TvrPage::DeleteObject(int index) {
  TvrView* v = ObjectList.GetItem(index);
  if (!v) return;
  ObjectList.Delete(index);
  ReleaseObject(v);
}

std::unique_ptr<TvrView> TvrPage::RemoveObject(const AnsiString& name) {
  for (int i = 0; i < ObjectList.Count(); ++i)
    if (ObjectList[i] && ObjectList[i]->Name == name) {
      TvrView* v = ObjectList[i];
      ObjectList.Delete(i);
      return ReleaseObject(v);
    }
  return nullptr;
}

void TvrPage::DropOwnedObjects() {
  for (int i = ObjectList.Count() - 1; i >= 0; --i)
    if (ObjectList[i] && ObjectList[i]->OwnedByObject) ObjectList.Delete(i);
}

int TvrPage::IndexOfObjectID(int32_t id) const {
  for (int i = 0; i < ObjectList.Count(); ++i)
    if (ObjectList[i] && ObjectList[i]->ObjectID == id) return i;
  return -1;
}

TvrView* TvrPage::FindObject(const AnsiString& name) {
  for (int i = 0; i < ObjectList.Count(); ++i)
    if (ObjectList[i] && SameText(ObjectList[i]->Name, name)) return ObjectList[i];
  return nullptr;
}

// ---- limits --------------------------------------------------------------------

int TvrPage::LeftLimit() {
  if (!UseMargins) return 0;
  return pgMargins.Left != 0 ? pgMargins.Left : PrnInfo.OffsetX;
}

int TvrPage::TopLimit() {
  if (!UseMargins) return 0;
  return pgMargins.Top != 0 ? pgMargins.Top : PrnInfo.OffsetY;
}

// Limits are held to the int range, whatever a script set the margins to.
int TvrPage::RightLimit() {
  if (!UseMargins) return PrnInfo.PageWidth;
  if (pgMargins.Right != 0) return ClampToInt(int64_t{PrnInfo.PageWidth} - pgMargins.Right);
  return ClampToInt(int64_t{PrnInfo.OffsetX} + PrnInfo.PrintableWidth);
}

int TvrPage::BottomLimit() {
  int64_t r;
  if (!UseMargins)
    r = PrnInfo.PageHeight;
  else if (pgMargins.Bottom != 0)
    r = int64_t{PrnInfo.PageHeight} - pgMargins.Bottom;
  else
    r = int64_t{PrnInfo.OffsetY} + PrnInfo.PrintableHeight;
  if (Engine().DocMode == dmPrinting) r -= FooterHeight;
  return ClampToInt(r);
}

// ---- scripts -------------------------------------------------------------------

void TvrPage::EditScript() {
  auto& hook = PageScriptEditorHook();
  if (!hook) return;
  TStringList text;
  text.Assign(Script);
  hook(text);
  Script.Assign(text);
}

void TvrPage::ExecuteScript(const TStringList& script) {
  auto& e = Engine();
  if (script.Text().empty() || !e.GlobalInterpreter) return;
  e.CurView = nullptr;
  TStringList code, errors;
  e.GlobalInterpreter->PrepareScript(script, code, errors);
  e.GlobalInterpreter->DoScript(code);
}

// ---- record --------------------------------------------------------------------

void TvrPage::SaveToStream(TStream& s) {
  WriteInteger(s, kPageRecordMarker);
  WriteInteger(s, pgSize);
  WriteInteger(s, pgWidth);
  WriteInteger(s, pgHeight);
  WriteInteger(s, pgMargins.Left);
  WriteInteger(s, pgMargins.Top);
  WriteInteger(s, pgMargins.Right);
  WriteInteger(s, pgMargins.Bottom);
  WriteByte(s, pgOr);
  WriteInteger(s, pgBin);
  WriteWord(s, PrintToPrevPage);
  WriteWord(s, UseMargins);
  WriteInteger(s, ColCount);
  WriteInteger(s, ColGap);
  WriteByte(s, PageType);
  WriteByte(s, BorderStyle);
  WriteString(s, Caption);
  WriteInteger(s, static_cast<int32_t>(Color));
  WriteInteger(s, DialogLeft);
  WriteInteger(s, DialogTop);
  WriteInteger(s, DialogWidth);
  WriteInteger(s, DialogHeight);
  WriteByte(s, Position);
  WriteMemo(s, Script);
}

void TvrPage::LoadFromStream(TStream& s) {
  const uint8_t v = Engine().StreamVersion;
  int32_t first = ReadInteger(s);
  const bool marked = first == kPageRecordMarker;
  int32_t size = marked ? ReadInteger(s) : first;
  int32_t width = ReadInteger(s);
  int32_t height = ReadInteger(s);
  pgMargins.Left = ReadInteger(s);
  pgMargins.Top = ReadInteger(s);
  pgMargins.Right = ReadInteger(s);
  pgMargins.Bottom = ReadInteger(s);
  // Checked before anything computes with them: the page's limits subtract
  // the margins from its size.
  if (width < 0 || width > kMaxStoredPaperSide || height < 0 || height > kMaxStoredPaperSide)
    throw EReadError("Page size out of range (" + IntToStr(width) + " x " + IntToStr(height) + ")");
  for (int32_t m : {pgMargins.Left, pgMargins.Top, pgMargins.Right, pgMargins.Bottom})
    if (m < 0 || m > kMaxStoredPageMargin) throw EReadError("Page margin out of range (" + IntToStr(m) + ")");
  uint8_t orientation = ReadByte(s);
  if (v < kFirstRecordFormVersion) {
    char legacy[6];
    s.ReadBuffer(legacy, sizeof legacy);
  }
  int32_t bin = v >= kVersionPageDialog ? ReadInteger(s) : -1;
  PrintToPrevPage = ReadWord(s) != 0 ? 0xFFFF : 0;
  UseMargins = ReadWord(s) != 0 ? 0xFFFF : 0;
  ColCount = ReadInteger(s);
  ColGap = ReadInteger(s);
  if (v >= kVersionPageDialog) {
    PageType = ReadByte(s);
    const uint8_t bs = ReadByte(s);
    BorderStyle = bs == 0 ? kBorderDialog : bs == 1 ? kBorderSizeable : bs;
    Caption = ReadString(s);
    Color = static_cast<TColor>(ReadInteger(s));
    DialogLeft = ReadInteger(s);
    DialogTop = ReadInteger(s);
    DialogWidth = ReadInteger(s);
    DialogHeight = ReadInteger(s);
    Position = ReadByte(s) != 0 ? kPositionScreenCenter : kPositionDesigned;
    if (marked) ReadMemo(s, Script);
  }
  SetPaper(size, width, height, orientation, bin);
}

// ---- properties ----------------------------------------------------------------

namespace {
int TenthsToPixels(int tenths) { return static_cast<int>(std::lround(tenths * 18.0 / 50.0)); }
int PixelsToTenths(int px) { return static_cast<int>(std::lround(px * 10.0 * 5.0 / 18.0)); }
uint16_t Flag16(const Variant& v) { return v.AsBoolean() ? 0xFFFF : 0; }
}  // namespace

void TvrPage::SetPropertyValue(const AnsiString& name, const Variant& value) {
  const AnsiString n = UpperCase(name);
  const bool dialog = PageType == ptDialogPage;
  if (n == "LEFT") DialogLeft = value.AsInteger();
  else if (n == "TOP") DialogTop = value.AsInteger();
  else if (n == "WIDTH") {
    if (dialog) DialogWidth = value.AsInteger();
    else pgWidth = PixelsToTenths(value.AsInteger());
  } else if (n == "HEIGHT") {
    if (dialog) DialogHeight = value.AsInteger();
    else pgHeight = PixelsToTenths(value.AsInteger());
  } else if (n == "TYPE") PageType = static_cast<uint8_t>(value.AsInteger());
  else if (n == "BORDERSTYLE") BorderStyle = static_cast<uint8_t>(value.AsInteger());
  else if (n == "CAPTION") Caption = value.AsString();
  else if (n == "COLOR") Color = static_cast<TColor>(value.AsInteger());
  else if (n == "POSITION") Position = static_cast<uint8_t>(value.AsInteger());
  else if (n == "SIZE") pgSize = value.AsInteger();
  else if (n == "ORIENTATION") pgOr = static_cast<uint8_t>(value.AsInteger());
  else if (n == "LEFTMARGIN") pgMargins.Left = value.AsInteger();
  else if (n == "TOPMARGIN") pgMargins.Top = value.AsInteger();
  else if (n == "RIGHTMARGIN") pgMargins.Right = value.AsInteger();
  else if (n == "BOTTOMMARGIN") pgMargins.Bottom = value.AsInteger();
  else if (n == "PRINTTOPREVPAGE") PrintToPrevPage = Flag16(value);
  else if (n == "VISIBLE") Visible = value.AsBoolean();
  else if (n == "STRETCHTOPRINTABLE") UseMargins = value.AsBoolean() ? 0 : 0xFFFF;
  else if (n == "COLUMNS") ColCount = value.AsInteger();
  else if (n == "COLUMNGAP") ColGap = value.AsInteger();
  else if (n == "COLUMNWIDTH") ColWidth = value.AsInteger();
}

Variant TvrPage::GetPropertyValue(const AnsiString& name) {
  const AnsiString n = UpperCase(name);
  const bool dialog = PageType == ptDialogPage;
  const bool building = Engine().DocMode == dmPrinting;
  if (n == "LEFT") return DialogLeft;
  if (n == "TOP") return DialogTop;
  if (n == "WIDTH") return dialog ? DialogWidth : TenthsToPixels(pgWidth);
  if (n == "HEIGHT") return dialog ? DialogHeight : TenthsToPixels(pgHeight);
  if (n == "TYPE") return static_cast<int>(PageType);
  if (n == "BORDERSTYLE") return static_cast<int>(BorderStyle);
  if (n == "CAPTION") return Caption;
  if (n == "COLOR") return static_cast<int>(Color);
  if (n == "POSITION") return static_cast<int>(Position);
  if (n == "SIZE") return pgSize;
  if (n == "ORIENTATION") return static_cast<int>(pgOr);
  if (n == "LEFTMARGIN") return building ? LeftLimit() : pgMargins.Left;
  if (n == "TOPMARGIN") return building ? TopLimit() : pgMargins.Top;
  if (n == "RIGHTMARGIN") return building ? RightLimit() : pgMargins.Right;
  if (n == "BOTTOMMARGIN") return building ? BottomLimit() : pgMargins.Bottom;
  if (n == "PRINTTOPREVPAGE") return PrintToPrevPage != 0;
  if (n == "VISIBLE") return Visible;
  if (n == "STRETCHTOPRINTABLE") return UseMargins == 0;
  if (n == "COLUMNS") return ColCount;
  if (n == "COLUMNGAP") return ColGap;
  if (n == "COLUMNWIDTH") return ColWidth;
  if (n == "PAGENAME") return PageName();
  return Variant();
}

void TvrPage::ListProperties() {
  ClearProperties();
  AddProperty("PageName", ptString, {}, 1);
  AddProperty("Visible", ptBoolean);
  TvrPropEditor scriptEditor = [this] { EditScript(); };
  if (PageType == ptDialogPage) {
    AddEnumProperty("BorderStyle", "bsDialog;bsSizeable", Variant::Array({3, 2}));
    AddProperty("Caption", ptString);
    AddProperty("Color", ptColor);
    AddProperty("Left", ptPixels);
    AddProperty("Top", ptPixels);
    AddProperty("Width", ptInteger);
    AddProperty("Height", ptInteger);
    AddEnumProperty("Position", "poDesigned;poScreenCenter", Variant::Array({0, 4}));
    AddProperty("OnActivate", ptEditor, scriptEditor);
    return;
  }
  TvrPrinter& prn = EnginePrinter();
  AnsiString names;
  std::vector<Variant> codes;
  for (int i = 0; i < prn.PaperCount && i < prn.PaperNames.Count(); ++i) {
    names += prn.PaperNames[i] + ";";
    codes.emplace_back(static_cast<int>(prn.PaperIDs[static_cast<size_t>(i)]));
  }
  if (!names.empty()) names.pop_back();
  AddEnumProperty("Size", names, Variant::Array(codes));
  for (const char* p : {"Width", "Height", "LeftMargin", "TopMargin", "RightMargin", "BottomMargin"})
    AddProperty(p, ptPixels);
  AddEnumProperty("Orientation", "poPortrait;poLandscape", Variant::Array({0, 1}));
  AddProperty("PrintToPrevPage", ptBoolean);
  AddProperty("StretchToPrintable", ptBoolean);
  AddProperty("Columns", ptInteger);
  AddProperty("ColumnWidth", ptPixels);
  AddProperty("ColumnGap", ptPixels);
  AddProperty("OnBeforePrint", ptEditor, scriptEditor);
}

}  // namespace vr
