/*
 * Holds a report or dialog page: its objects, its paper and margins, its script, its stored record
 * and its property rows. ObjectList gives the order in which objects are walked while
 * ownedObjects_ keeps them alive, so code that adds or removes an object has to keep the two in
 * step. Loading reads the fields in the order in which saving writes them, checks the sizes, and
 * ends in SetPaper, which sets up the engine's shared printer and copies its measures into
 * PrnInfo. The four limits are then worked out from PrnInfo and the margins, and while a report is
 * being built the margin properties answer with these limits.
 */
#include "engine/TvrPage.h"

#include <cmath>

#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrPropertyTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntRange.h"
#include "platform/rtl/Streams.h"

namespace vr {

TvrPage::TvrPage(int paperSize, int width, int height, uint8_t orientation, int bin) {
  SetPaper(paperSize, width, height, orientation, bin);
}

TvrPage::~TvrPage() { ClearObjects(); }

// The page takes over what the printer settled on, which may differ from what was asked for. The
// order matters: FillPrnInfo and the fields below read the state that SetPrinterInfo leaves in the
// shared printer.
void TvrPage::SetPaper(int paperSize, int width, int height, uint8_t orientation, int bin) {
  TvrPrinter& prn = EnginePrinter();
  try {
    prn.SetPrinterInfo(paperSize, width, height, orientation, bin, false);
  } catch (const Exception&) {
    // A paper or bin that the printer refuses is replaced by a custom paper of the same width and
    // height from the default bin, so the page keeps its size. An exception from this second try
    // goes on to the caller, with the page's fields still unchanged.
    prn.SetPrinterInfo(kPaperCustom, width, height, orientation, kDefaultBin, false);
  }
  prn.FillPrnInfo(PrnInfo);
  pgSize = prn.PaperSize;
  pgWidth = prn.PaperWidth;
  pgHeight = prn.PaperHeight;
  pgOr = prn.Orientation;
  // A bin whose low 16 bits are all set, such as -1 or 65535, is kept as it was passed instead of
  // being replaced by the printer's own.
  pgBin = (bin & 0xFFFF) == 0xFFFF ? bin : prn.Bin;
}

// ---- objects ---------------------------------------------------------------------

void TvrPage::AdoptObject(std::unique_ptr<TvrView> view) {
  if (!view) return;
  // The plain pointer is listed before the move, which leaves `view` null.
  ObjectList.Add(view.get());
  ownedObjects_.push_back(std::move(view));
}

// Hands ownership to the caller but does not touch ObjectList; the methods here that call it
// delete the list entry first. The result is null when the page does not own the object.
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
  // The list is emptied first, so that it holds no pointers to objects that are already freed.
  ObjectList.Clear();
  ownedObjects_.clear();
}

void TvrPage::DeleteObject(int index) {
  TvrView* v = ObjectList.GetItem(index);
  if (!v) return;
  ObjectList.Delete(index);
  // The returned owner is dropped at once, which frees the object. One that the page does not own
  // only leaves the list.
  ReleaseObject(v);
}

// The name has to match exactly, case included, unlike in FindObject. An object that is listed but
// not owned by the page is taken off the list, yet null is returned.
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
  // Runs from the end, so that a deletion does not shift the entries still to be visited. Only
  // list entries go; ownedObjects_ is left as it is.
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
  // A margin of 0 counts as not set, and the printer's unprintable offset stands in for it. With
  // UseMargins off, the limit is the paper's edge.
  return pgMargins.Left != 0 ? pgMargins.Left : PrnInfo.OffsetX;
}

int TvrPage::TopLimit() {
  if (!UseMargins) return 0;
  return pgMargins.Top != 0 ? pgMargins.Top : PrnInfo.OffsetY;
}

// Limits are held to the int range, whatever a script set the margins to.
int TvrPage::RightLimit() {
  if (!UseMargins) return PrnInfo.PageWidth;
  // The margin is a distance from the right edge, the limit a position from the left: a page 794
  // wide with a margin of 40 gives 754. The subtraction is done in 64 bits so that an extreme
  // margin cannot overflow before it is clamped.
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
  // While the report is being built the footer's height is kept free, whichever way the limit was
  // found. In other modes the limit ignores it.
  if (Engine().DocMode == dmPrinting) r -= FooterHeight;
  return ClampToInt(r);
}

// ---- scripts -------------------------------------------------------------------

void TvrPage::EditScript() {
  auto& hook = Editor<TvrEditorId::PageScript>();
  if (!hook) return;
  // The hook edits a copy, and Script is replaced only once the hook has returned; if it throws,
  // Script keeps its old text.
  TStringList text;
  text.Assign(Script);
  hook(text);
  Script.Assign(text);
}

void TvrPage::ExecuteScript(const TStringList& script) {
  auto& e = Engine();
  if (script.Text().empty() || !e.GlobalInterpreter) return;
  // The script runs with no current object, and CurView is not put back afterwards. An empty
  // script or a missing interpreter returns before this, leaving CurView alone.
  e.CurView = nullptr;
  TStringList code, errors;
  e.GlobalInterpreter->PrepareScript(script, code, errors);
  e.GlobalInterpreter->DoScript(code);
}

// ---- record --------------------------------------------------------------------

void TvrPage::SaveToStream(TStream& s) {
  // LoadFromStream reads these fields back in the same order, so the two have to be changed
  // together. The marker stands where an unmarked record has its paper size, so it must not equal
  // a size code. Visible and ColWidth are not part of the record.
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
  // The layout read below depends on this version, so it has to be set in the engine before a page
  // is loaded.
  const uint8_t v = Engine().StreamVersion;
  int32_t first = ReadInteger(s);
  const bool marked = first == kPageRecordMarker;
  // In a marked record the paper size follows the marker; in an unmarked one the integer already
  // read is the size.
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
  // Records of these versions have six more bytes here. They are read and dropped so that the next
  // field starts at the right place.
  if (v < kFirstRecordFormVersion) {
    char legacy[6];
    s.ReadBuffer(legacy, sizeof legacy);
  }
  // Without a stored bin, -1 is passed on, which SetPaper keeps unchanged.
  int32_t bin = v >= kVersionPageDialog ? ReadInteger(s) : -1;
  // Any nonzero word becomes 0xFFFF, the same form that Flag16 gives when the property is set.
  PrintToPrevPage = ReadWord(s) != 0 ? 0xFFFF : 0;
  UseMargins = ReadWord(s) != 0 ? 0xFFFF : 0;
  ColCount = ReadInteger(s);
  ColGap = ReadInteger(s);
  // For earlier versions the dialog fields and the script keep the values they had before loading.
  if (v >= kVersionPageDialog) {
    PageType = ReadByte(s);
    const uint8_t bs = ReadByte(s);
    // Stored values 0 and 1 are translated to the two border constants; any other value is taken
    // as it stands.
    BorderStyle = bs == 0 ? kBorderDialog : bs == 1 ? kBorderSizeable : bs;
    Caption = ReadString(s);
    Color = static_cast<TColor>(ReadInteger(s));
    DialogLeft = ReadInteger(s);
    DialogTop = ReadInteger(s);
    DialogWidth = ReadInteger(s);
    DialogHeight = ReadInteger(s);
    Position = ReadByte(s) != 0 ? kPositionScreenCenter : kPositionDesigned;
    // An unmarked record ends before the script, so reading one would eat into whatever follows it
    // in the stream.
    if (marked) ReadMemo(s, Script);
  }
  // Comes last because it needs the size, orientation and bin together. The printer may adjust
  // them, so the page can end up with other values than the record held.
  SetPaper(size, width, height, orientation, bin);
}

// ---- properties ----------------------------------------------------------------

namespace {
// One tenth of a millimetre is 0.36 pixels: 2100 gives 756, and 2970 gives 1069.2, rounded to
// 1069.
int TenthsToPixels(int tenths) { return static_cast<int>(std::lround(tenths * 18.0 / 50.0)); }
// The way back is rounded too, so a size may not return exactly: 2970 becomes 1069 pixels, and
// 1069 pixels become 2969.
int PixelsToTenths(int px) { return static_cast<int>(std::lround(px * 10.0 * 5.0 / 18.0)); }
uint16_t Flag16(const Variant& v) { return v.AsBoolean() ? 0xFFFF : 0; }


// The cast is unchecked, so the rows of this table may be used only on a TvrPage.
TvrPage& Page(TvrObject& o) { return static_cast<TvrPage&>(o); }
bool IsDialog(TvrObject& o) { return Page(o).PageType == ptDialogPage; }
bool DialogOnly(TvrObject& o, TvrPropListing&) { return IsDialog(o); }
bool ReportOnly(TvrObject& o, TvrPropListing&) { return !IsDialog(o); }
bool Building() { return Engine().DocMode == dmPrinting; }
// Puts the script editor on the row being listed and lets it be listed. The button keeps a plain
// pointer to the page, so it must not be used after the page is gone.
bool ScriptEditor(TvrObject& o, TvrPropListing& l) {
  TvrPage* page = &Page(o);
  l.Editor = [page] { page->EditScript(); };
  return true;
}

// The margins read as the printable limits while the report is built.
Variant MarginOf(TvrObject& o, int32_t side) {
  TvrPage& p = Page(o);
  // While building, right and bottom read as positions rather than distances: with a page 794
  // wide, a right margin of 40 reads as 754. Any side other than 0, 1 or 2 means bottom.
  const bool b = Building();
  switch (side) {
    case 0: return b ? p.LeftLimit() : p.pgMargins.Left;
    case 1: return b ? p.TopLimit() : p.pgMargins.Top;
    case 2: return b ? p.RightLimit() : p.pgMargins.Right;
    default: return b ? p.BottomLimit() : p.pgMargins.Bottom;
  }
}
void SetMargin(TvrObject& o, const Variant& v, int32_t side) {
  // The stored margin is written in either mode, so a right margin set to 40 during building does
  // not read back as 40. Setting 0 returns the side to the printer's offset.
  TvrPage& p = Page(o);
  (side == 0 ? p.pgMargins.Left : side == 1 ? p.pgMargins.Top : side == 2 ? p.pgMargins.Right : p.pgMargins.Bottom) =
      v.AsInteger();
}

// A dialog page lists its window's rows; a report page its paper's.
const TvrPropertyDef kPageProperties[] = {
    {.Name = "PageName", .PropType = ptString, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).PageName()); },
     .Flags = pdReadOnly},
    {.Name = "Visible", .PropType = ptBoolean, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).Visible); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).Visible = v.AsBoolean(); }},
    {.Name = "BorderStyle", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Page(o).BorderStyle)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).BorderStyle = static_cast<uint8_t>(v.AsInteger()); },
     .EnumNames = "bsDialog;bsSizeable",
     .List = [](TvrObject& o, TvrPropListing& l) {
       // Matched by position with the names above: bsDialog is 3 and bsSizeable is 2.
       l.EnumValues = Variant::Array({3, 2});
       return IsDialog(o);
     }},
    {.Name = "Caption", .PropType = ptString, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).Caption); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).Caption = v.AsString(); }, .List = DialogOnly},
    {.Name = "Color", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Page(o).Color)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).Color = static_cast<TColor>(v.AsInteger()); },
     .List = DialogOnly},
    {.Name = "Left", .PropType = ptPixels, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).DialogLeft); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).DialogLeft = v.AsInteger(); }, .List = DialogOnly},
    {.Name = "Top", .PropType = ptPixels, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).DialogTop); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).DialogTop = v.AsInteger(); }, .List = DialogOnly},
    // A dialog's size in pixels; a report page's paper in tenths of a
    // millimetre, read and written in pixels.
    {.Name = "Width", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) {
       return Variant(IsDialog(o) ? Page(o).DialogWidth : TenthsToPixels(Page(o).pgWidth));
     },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       if (IsDialog(o)) Page(o).DialogWidth = v.AsInteger();
       else Page(o).pgWidth = PixelsToTenths(v.AsInteger());
     },
     .List = DialogOnly},
    {.Name = "Height", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) {
       return Variant(IsDialog(o) ? Page(o).DialogHeight : TenthsToPixels(Page(o).pgHeight));
     },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       if (IsDialog(o)) Page(o).DialogHeight = v.AsInteger();
       else Page(o).pgHeight = PixelsToTenths(v.AsInteger());
     },
     .List = DialogOnly},
    {.Name = "Position", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Page(o).Position)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).Position = static_cast<uint8_t>(v.AsInteger()); },
     .EnumNames = "poDesigned;poScreenCenter",
     .List = [](TvrObject& o, TvrPropListing& l) {
       // The values are not consecutive: poDesigned is 0 and poScreenCenter is 4.
       l.EnumValues = Variant::Array({0, 4});
       return IsDialog(o);
     }},
    {.Name = "OnActivate", .PropType = ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) { return IsDialog(o) && ScriptEditor(o, l); }},
    // The printer's paper names; the values are their codes.
    {.Name = "Size", .PropType = ptEnum, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).pgSize); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).pgSize = v.AsInteger(); },
     .List = [](TvrObject& o, TvrPropListing& l) {
       // A dialog leaves before the printer is asked for its papers.
       if (IsDialog(o)) return false;
       TvrPrinter& prn = EnginePrinter();
       AnsiString names;
       std::vector<Variant> codes;
       // Bounded by the count and by the names present, so that each name added gets exactly one
       // code.
       for (int i = 0; i < prn.PaperCount && i < prn.PaperNames.Count(); ++i) {
         names += prn.PaperNames[i] + ";";
         codes.emplace_back(static_cast<int>(prn.PaperIDs[static_cast<size_t>(i)]));
       }
       // Drops the last separator, turning "A;B;" into "A;B", two names for two codes. With no
       // papers there is nothing to drop, and pop_back on an empty string would be undefined.
       if (!names.empty()) names.pop_back();
       l.EnumNames = names;
       l.EnumValues = Variant::Array(codes);
       return true;
     }},
    // Listed again for report pages; the values are the rows above.
    {.Name = "Width", .PropType = ptPixels, .List = ReportOnly},
    {.Name = "Height", .PropType = ptPixels, .List = ReportOnly},
    {.Name = "LeftMargin", .PropType = ptPixels, .Get = MarginOf, .Set = SetMargin, .Arg = 0, .List = ReportOnly},
    {.Name = "TopMargin", .PropType = ptPixels, .Get = MarginOf, .Set = SetMargin, .Arg = 1, .List = ReportOnly},
    {.Name = "RightMargin", .PropType = ptPixels, .Get = MarginOf, .Set = SetMargin, .Arg = 2, .List = ReportOnly},
    {.Name = "BottomMargin", .PropType = ptPixels, .Get = MarginOf, .Set = SetMargin, .Arg = 3, .List = ReportOnly},
    {.Name = "Orientation", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Page(o).pgOr)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).pgOr = static_cast<uint8_t>(v.AsInteger()); },
     .EnumNames = "poPortrait;poLandscape", .List = ReportOnly},
    {.Name = "PrintToPrevPage", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).PrintToPrevPage != 0); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).PrintToPrevPage = Flag16(v); }, .List = ReportOnly},
    {.Name = "StretchToPrintable", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).UseMargins == 0); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).UseMargins = v.AsBoolean() ? 0 : 0xFFFF; },
     .List = ReportOnly},
    {.Name = "Columns", .PropType = ptInteger, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).ColCount); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).ColCount = v.AsInteger(); }, .List = ReportOnly},
    {.Name = "ColumnWidth", .PropType = ptPixels, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).ColWidth); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).ColWidth = v.AsInteger(); }, .List = ReportOnly},
    {.Name = "ColumnGap", .PropType = ptPixels, .Get = [](TvrObject& o, int32_t) { return Variant(Page(o).ColGap); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).ColGap = v.AsInteger(); }, .List = ReportOnly},
    {.Name = "OnBeforePrint", .PropType = ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) { return !IsDialog(o) && ScriptEditor(o, l); }},
    // Scripts only.
    {.Name = "Type", .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Page(o).PageType)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Page(o).PageType = static_cast<uint8_t>(v.AsInteger()); },
     .Flags = pdUnlisted},
};

}  // namespace

const TvrPropertyTable TvrPage::Properties = MakePropertyTable("TvrPage", nullptr, kPageProperties);

// A Null from the table comes back as Unassigned, unlike in the base class, so a caller looking
// for a missing value on a page cannot rely on a test for Null alone.
Variant TvrPage::GetPropertyValue(const AnsiString& name) {
  Variant v = TvrObject::GetPropertyValue(name);
  return v.IsNull() ? Variant() : v;
}

}  // namespace vr
