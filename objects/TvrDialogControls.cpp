// The standard controls of dialog pages.
#include "objects/TvrDialogControls.h"

#include <cmath>

#include "engine/EngineState.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPropertyTable.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"

namespace vr {

namespace {

// Implements the standard controls of dialog pages, from label to date picker, on top of
// TvrStdControl, whose Control() holds the values they show. Constructors set names, sizes and
// start values, and some add named constants to the shared constants list. Each binary load first
// lets the base read its part and then reads its own fields in the order the matching save writes
// them; the LR3 writers put out named attributes instead. The property tables at the end give
// access by name, and their sets finish with Changed, directly or through a helper.
AnsiString Bool01(bool v) { return v ? "1" : "0"; }

}  // namespace

// ---- controls with lines or items --------------------------------------------------

Variant TvrListControl::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                   const Variant& p3) {
  // The base class goes first, and a null result is taken to mean that it did not handle the call.
  // Only then is the name tried as a method of the items.
  Variant result = TvrStdControl::CallMethod(methodName, p1, p2, p3);
  if (!result.IsNull()) return result;
  TvrWinControl& c = Control();
  // Copy of the items for the comparison below: a call that only reads them, or leaves them as
  // they were, does not report a change.
  const AnsiString before = c.Items.Text();
  // The name is put in upper case because the prefixes are: "LINES" for the memo box, "ITEMS" for
  // the list and combo boxes.
  Variant r = TvrObject::CallStringsMethod(c.Items, UpperCase(methodName), itemsPrefix_, p1, p2, p3, result);
  if (c.Items.Text() != before) c.Changed();
  return r;
}

// ---- label -------------------------------------------------------------------

TvrLabelControl::TvrLabelControl() : TvrStdControl(TvrControlKind::Label) {
  BaseName = "Label";
  Control().Text = "Label";
  // The values are the ones Alignment holds and the template stores as a byte, and they follow the
  // order of the names in the Alignment property row.
  TvrVariables& k = NameState().ConstantsList;
  k.SetVariable("taLeftJustify", 0);
  k.SetVariable("taRightJustify", 1);
  k.SetVariable("taCenter", 2);
  ApplyAutoSize();
}

// Without AutoSize nothing is touched, so callers may call this after any change. The size comes
// from the caption and font alone; WordWrap is not looked at.
void TvrLabelControl::ApplyAutoSize() {
  TvrWinControl& c = Control();
  if (!c.AutoSize) return;
  TCanvas& m = EngineGlobals().MeasureCanvas();
  // The measuring canvas is shared, so the label's font has to be put on it before each
  // measurement.
  m.Font = c.Font;
  Width = m.TextWidth(c.Text);
  // An empty caption has no width but keeps the height of one line, measured on "W", so the label
  // does not collapse to nothing.
  Height = m.TextHeight(c.Text.empty() ? AnsiString("W") : c.Text);
  SyncBounds();
}

void TvrLabelControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  TvrWinControl& c = Control();
  // These four reads must keep the order of SaveToStream, as the values carry no names in the
  // stream.
  c.Alignment = ReadByte(s);
  c.AutoSize = ReadBool(s);
  c.Text = ReadString(s);
  c.WordWrap = ReadBool(s);
  // Has to come after all the fields are read, since it needs the flag and the caption. With
  // AutoSize on, the measured size replaces the one the base loaded.
  ApplyAutoSize();
}

void TvrLabelControl::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  const TvrWinControl& c = Control();
  WriteByte(s, c.Alignment);
  WriteBool(s, c.AutoSize);
  WriteString(s, c.Text);
  WriteBool(s, c.WordWrap);
}

void TvrLabelControl::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  const TvrWinControl& c = Control();
  WriteLr3Attribute(s, "Alignment", IntToStr(c.Alignment));
  WriteLr3Attribute(s, "AutoSize", Bool01(c.AutoSize));
  // The caption is free text, so it is escaped before it goes into an XML attribute; the numbers
  // and flags need no escaping.
  WriteLr3Attribute(s, "Caption", EscapeXmlText(c.Text));
  WriteLr3Attribute(s, "WordWrap", Bool01(c.WordWrap));
}

void TvrLabelControl::Draw(TCanvas& canvas) {
  // Band alignment goes before the sizing, so an auto-sized label ends with the size of its
  // caption whatever the alignment did to it. Both must be done before BeginDraw, so that painting
  // uses the final bounds.
  ApplyBandAlign(&canvas);
  // An auto-sized label keeps the size of its caption; otherwise it takes
  // the object's size.
  if (Control().AutoSize) ApplyAutoSize();
  else SyncBounds();
  BeginDraw();
  PaintControl();
  EndDraw();
}

// ---- edit box ------------------------------------------------------------------

TvrEditControl::TvrEditControl() : TvrStdControl(TvrControlKind::Edit) {
  BaseName = "Edit";
  Width = 121;
  Height = 21;
  Control().Text = "Edit";
}

void TvrEditControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  Control().Text = ReadString(s);
  Control().ReadOnly = ReadBool(s);
}

void TvrEditControl::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  WriteString(s, Control().Text);
  WriteBool(s, Control().ReadOnly);
}

void TvrEditControl::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  WriteLr3Attribute(s, "Text", EscapeXmlText(Control().Text));
  WriteLr3Attribute(s, "ReadOnly", Bool01(Control().ReadOnly));
}

// ---- memo box ------------------------------------------------------------------

TvrMemoControl::TvrMemoControl() : TvrListControl(TvrControlKind::Memo, "LINES") {
  BaseName = "Memo";
  Width = 185;
  Height = 89;
  // The memo box keeps its content in Items, one entry per line, and not in Text as the edit box
  // does.
  Control().Items.Add("Memo");
}

void TvrMemoControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  // The lines are stored as one string and split again here; the list and combo boxes use the
  // ReadMemo and WriteMemo pair instead, so the two layouts cannot be swapped.
  Control().Items.SetText(ReadString(s));
  Control().ReadOnly = ReadBool(s);
}

void TvrMemoControl::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  WriteString(s, Control().Items.Text());
  WriteBool(s, Control().ReadOnly);
}

void TvrMemoControl::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  WriteLr3Attribute(s, "Lines.Text", EscapeXmlText(Control().Items.Text()));
  WriteLr3Attribute(s, "ReadOnly", Bool01(Control().ReadOnly));
}

// ---- button --------------------------------------------------------------------

TvrButtonControl::TvrButtonControl() : TvrStdControl(TvrControlKind::Button) {
  BaseName = "Button";
  Width = 75;
  Height = 25;
  Control().Text = "Button";
}

// Keeps the two button roles in step with the result: 1 makes it the default button, 2 the cancel
// button, and any other value clears both. Going from 1 to 2, for example, turns Default off and
// Cancel on.
void TvrButtonControl::SetModalResult(int value) {
  TvrWinControl& c = Control();
  c.ModalResult = value;
  c.Cancel = value == 2;
  c.Default = value == 1;
  c.Changed();
}

void TvrButtonControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  Control().Text = ReadString(s);
  // The record holds no Cancel or Default flag. Passing the result through SetModalResult derives
  // both, which a plain assignment to ModalResult would not do.
  SetModalResult(ReadWord(s));
}

void TvrButtonControl::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  WriteString(s, Control().Text);
  WriteWord(s, static_cast<uint16_t>(Control().ModalResult));
}

void TvrButtonControl::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  WriteLr3Attribute(s, "Caption", EscapeXmlText(Control().Text));
  WriteLr3Attribute(s, "ModalResult", IntToStr(Control().ModalResult));
}

// ---- check box and radio button --------------------------------------------------------

TvrCheckBoxControl::TvrCheckBoxControl() : TvrCheckControlBase(TvrControlKind::CheckBox) {
  BaseName = "CheckBox";
  Width = 97;
  Height = 17;
  Control().Text = "CheckBox";
  Control().Alignment = 1;  // the caption right of the box
}

TvrRadioButtonControl::TvrRadioButtonControl() : TvrCheckControlBase(TvrControlKind::RadioButton) {
  BaseName = "RadioButton";
  Width = 113;
  Height = 17;
  Control().Text = "RadioButton";
  Control().Alignment = 1;
}

// Check box and radio button share this record layout: alignment byte, checked flag, caption.
void TvrCheckControlBase::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  TvrWinControl& c = Control();
  c.Alignment = ReadByte(s);
  c.Checked = ReadBool(s);
  c.Text = ReadString(s);
}

void TvrCheckControlBase::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  const TvrWinControl& c = Control();
  WriteByte(s, c.Alignment);
  WriteBool(s, c.Checked);
  WriteString(s, c.Text);
}

void TvrCheckControlBase::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  const TvrWinControl& c = Control();
  // The attributes carry names, so their order here differs from the binary record, which starts
  // with the alignment.
  WriteLr3Attribute(s, "Caption", EscapeXmlText(c.Text));
  WriteLr3Attribute(s, "Alignment", IntToStr(c.Alignment));
  WriteLr3Attribute(s, "Checked", Bool01(c.Checked));
}

// ---- list box ----------------------------------------------------------------------

TvrListBoxControl::TvrListBoxControl() : TvrListControl(TvrControlKind::ListBox, "ITEMS") {
  BaseName = "ListBox";
  Width = 121;
  Height = 97;
}

void TvrListBoxControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  // Only the items are added to the base record; ItemIndex is not written by this class.
  ReadMemo(s, Control().Items);
}

void TvrListBoxControl::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  WriteMemo(s, Control().Items);
}

void TvrListBoxControl::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  WriteLr3Attribute(s, "Items.Text", EscapeXmlText(Control().Items.Text()));
}

// ---- combo box ----------------------------------------------------------------------

TvrComboBoxControl::TvrComboBoxControl() : TvrListControl(TvrControlKind::ComboBox, "ITEMS") {
  BaseName = "ComboBox";
  Width = 145;
  Height = 21;
  TvrVariables& k = NameState().ConstantsList;
  // The numbers come from the style constants and are not consecutive: they are 0, 2 and 3, as the
  // Style property row lists them.
  k.SetVariable("csDropDown", static_cast<int>(csDropDown));
  k.SetVariable("csDropDownList", static_cast<int>(csDropDownList));
  k.SetVariable("csLookup", static_cast<int>(csLookup));
}

// Translates a stored style to the current numbering. Records before kComboOldStyleFormat have no
// style and give the editable drop-down. Those before kComboStyleFormat counted without a gap, so
// a stored 1 becomes 2 (csDropDownList), a stored 2 becomes 3 (csLookup) and 0 stays. Newer
// records are taken as they are.
uint8_t TvrComboBoxControl::StyleOfRecord(int formatValue, uint8_t stored) {
  if (formatValue < kComboOldStyleFormat) return csDropDown;
  if (formatValue < kComboStyleFormat && stored > 0) return static_cast<uint8_t>(stored + 1);
  return stored;
}

void TvrComboBoxControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  ReadMemo(s, Control().Items);
  // Joins format and sub-format into one number that can be compared: format 2 with sub-format 3
  // gives 23. This relies on the sub-format having one digit.
  const int format = RecordFormat * 10 + RecordSubFormat;
  uint8_t style = csDropDown;
  // The style byte is read only when the record has one; reading it from an older record would
  // consume a byte of whatever follows.
  if (format >= kComboOldStyleFormat) style = StyleOfRecord(format, ReadByte(s));
  // Going through the property applies its filter, so a value that is no known style, such as 1,
  // ends as csDropDown.
  SetPropertyValue("Style", Variant(static_cast<int>(style)));
}

void TvrComboBoxControl::SaveToStream(TStream& s) {
  // Must be set before the base save, so that the record is marked with the version matching the
  // layout written below.
  RecordSubFormat = kComboRecordSubFormat;
  TvrStdControl::SaveToStream(s);
  WriteMemo(s, Control().Items);
  WriteByte(s, Control().Style);
}

void TvrComboBoxControl::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  WriteLr3Attribute(s, "Items.Text", EscapeXmlText(Control().Items.Text()));
  WriteLr3Attribute(s, "Style", IntToStr(Control().Style));
}

// ---- date picker --------------------------------------------------------------------

TvrDateEditControl::TvrDateEditControl() : TvrStdControl(TvrControlKind::DateEdit) {
  BaseName = "DateEdit";
  Width = 145;
  Height = 21;
  TvrVariables& k = NameState().ConstantsList;
  // The same two numbers are stored in the template and used by the DateFormat property.
  k.SetVariable("dfShort", 0);
  k.SetVariable("dfLong", 1);
}

void TvrDateEditControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  // The property set turns any byte other than 1 into 0, so a damaged or unknown value loads as
  // the short format.
  SetPropertyValue("DateFormat", Variant(static_cast<int>(ReadByte(s))));
}

void TvrDateEditControl::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  // This class adds only the format to the record; the chosen date is not written here.
  WriteByte(s, Control().DateFormat);
}

void TvrDateEditControl::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  WriteLr3Attribute(s, "DateFormat", IntToStr(Control().DateFormat));
}

// ---- property tables -------------------------------------------------------------
//
// Each control's rows after the standard control's; a set tells the
// control's window that it changed.

namespace {

// The cast is unchecked. It holds because the rows using it belong to tables of classes derived
// from TvrStdControl.
TvrWinControl& Ctl(TvrObject& o) { return static_cast<TvrStdControl&>(o).Control(); }

// Puts an editor on a property that has no plain value. T is the concrete control class and must
// have EditLines. The editor captures a bare pointer, so it may be run only while the control
// exists.
template <class T>
bool EditLinesRow(TvrObject& o, TvrPropListing& l) {
  auto* c = static_cast<T*>(&o);
  l.Editor = [c] { c->EditLines(); };
  return true;
}

// The label sizes itself to its caption again after each of these.
void Resize(TvrObject& o) {
  // Measuring comes first, so that Changed reports the label with its new size. It is reported
  // even when AutoSize is off and the size stays.
  static_cast<TvrLabelControl&>(o).ApplyAutoSize();
  Ctl(o).Changed();
}

const TvrPropertyDef kLabelProperties[] = {
    {.Name = "Alignment", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Ctl(o).Alignment)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // The value is the position in EnumNames: 0 left, 1 right, 2 centre.
       Ctl(o).Alignment = static_cast<uint8_t>(v.AsInteger());
       Resize(o);
     },
     .EnumNames = "taLeftJustify;taRightJustify;taCenter"},
    {.Name = "AutoSize", .PropType = ptBoolean, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).AutoSize); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Switching this on fits the label to its caption at once; switching it off leaves the last
       // measured size in place.
       Ctl(o).AutoSize = v.AsBoolean();
       Resize(o);
     }},
    {.Name = "Caption", .PropType = ptString, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Text); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Text = v.AsString();
       Resize(o);
     }},
    {.Name = "WordWrap", .PropType = ptBoolean, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).WordWrap); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).WordWrap = v.AsBoolean();
       Resize(o);
     }},
    // A new font sizes the label again too.
    {.Name = "Font.Name", .Set = [](TvrObject& o, const Variant&, int32_t) { Resize(o); }, .Flags = pdUnlisted},
    {.Name = "Font.Size", .Set = [](TvrObject& o, const Variant&, int32_t) { Resize(o); }, .Flags = pdUnlisted},
    {.Name = "Font.Style", .Set = [](TvrObject& o, const Variant&, int32_t) { Resize(o); }, .Flags = pdUnlisted},
    {.Name = "Font.Color", .Set = [](TvrObject& o, const Variant&, int32_t) { Resize(o); }, .Flags = pdUnlisted},
};

const TvrPropertyDef kEditProperties[] = {
    {.Name = "Text", .PropType = ptString, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Text); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Text = v.AsString();
       Ctl(o).Changed();
     }},
    {.Name = "ReadOnly", .PropType = ptBoolean, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).ReadOnly); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).ReadOnly = v.AsBoolean();
       Ctl(o).Changed();
     }},
};

// Lines has only an editor and Lines.Count only a getter. Text is the way to read or write the
// whole content as one string.
const TvrPropertyDef kMemoControlProperties[] = {
    {.Name = "Lines", .PropType = ptEditor | ptOneObject, .List = EditLinesRow<TvrMemoControl>},
    {.Name = "Lines.Count", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Items.Count()); }},
    {.Name = "ReadOnly", .PropType = ptBoolean, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).ReadOnly); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).ReadOnly = v.AsBoolean();
       Ctl(o).Changed();
     }},
    {.Name = "Text", .PropType = ptNone, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Items.Text()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Replaces all lines at once; the string is split at its line breaks, so Lines.Count
       // changes with it.
       Ctl(o).Items.SetText(v.AsString());
       Ctl(o).Changed();
     }},
};

const TvrPropertyDef kButtonProperties[] = {
    {.Name = "Cancel", .PropType = ptNone, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Cancel); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Cancel and Default can be set on their own, without touching ModalResult, but a later set
       // of ModalResult overwrites both.
       Ctl(o).Cancel = v.AsBoolean();
       Ctl(o).Changed();
     }},
    {.Name = "Caption", .PropType = ptString, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Text); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Text = v.AsString();
       Ctl(o).Changed();
     }},
    {.Name = "Default", .PropType = ptNone, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Default); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Default = v.AsBoolean();
       Ctl(o).Changed();
     }},
    // Also makes the button the cancel (2) or default (1) one.
    {.Name = "ModalResult", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).ModalResult); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // No Changed is needed here, because SetModalResult calls it.
       static_cast<TvrButtonControl&>(o).SetModalResult(v.AsInteger());
     },
     .EnumNames = "mrNone;mrOk;mrCancel"},
};

// Unlike the label, these controls offer only two alignments, as the value says on which side of
// the box the caption stands.
const TvrPropertyDef kCheckProperties[] = {
    {.Name = "Alignment", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Ctl(o).Alignment)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Alignment = static_cast<uint8_t>(v.AsInteger());
       Ctl(o).Changed();
     },
     .EnumNames = "taLeftJustify;taRightJustify"},
    {.Name = "Checked", .PropType = ptBoolean, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Checked); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Checked = v.AsBoolean();
       Ctl(o).Changed();
     }},
    {.Name = "Caption", .PropType = ptString, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Text); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Text = v.AsString();
       Ctl(o).Changed();
     }},
};

const TvrPropertyDef kListBoxProperties[] = {
    {.Name = "Items", .PropType = ptEditor | ptOneObject, .List = EditLinesRow<TvrListBoxControl>},
    {.Name = "ItemIndex", .PropType = ptNone, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).ItemIndex); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).ItemIndex = v.AsInteger();
       Ctl(o).Changed();
     }},
    {.Name = "Items.Count", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Items.Count()); }},
};

// Text has no setter here; its value is whatever ComboValue gives. Items is changed through its
// editor or through the item methods of CallMethod.
const TvrPropertyDef kComboBoxProperties[] = {
    {.Name = "Items", .PropType = ptEditor | ptOneObject, .List = EditLinesRow<TvrComboBoxControl>},
    // The text follows the chosen item (empty for none).
    {.Name = "ItemIndex", .PropType = ptNone, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).ItemIndex); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       TvrWinControl& c = Ctl(o);
       c.ItemIndex = v.AsInteger();
       // The range check keeps an index outside the list from reading a missing item. With three
       // items, index 2 gives the last one, while -1 and 3 give an empty text; the index itself is
       // kept as it was set.
       c.Text = c.ItemIndex >= 0 && c.ItemIndex < c.Items.Count() ? c.Items[c.ItemIndex] : AnsiString();
       c.Changed();
     }},
    {.Name = "Items.Count", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Items.Count()); }},
    // 1 is not offered: such a value keeps the editable drop-down.
    {.Name = "Style", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Ctl(o).Style)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Only 2 and 3 pass unchanged; everything else, 1 included, becomes csDropDown. Loading
       // relies on this too.
       const int s = v.AsInteger();
       Ctl(o).Style = s == csDropDownList || s == csLookup ? static_cast<uint8_t>(s) : csDropDown;
       Ctl(o).Changed();
     },
     .EnumNames = "csDropDown;csDropDownList;csLookup",
     .List = [](TvrObject&, TvrPropListing& l) {
       // Pairs with EnumNames by position, since the values have a gap: the second name,
       // csDropDownList, stands for 2 and not for 1.
       l.EnumValues = Variant::Array({0, 2, 3});
       return true;
     }},
    {.Name = "Text", .PropType = ptNone, .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).ComboValue()); }},
};

const TvrPropertyDef kDateEditProperties[] = {
    // The date without its time of day.
    {.Name = "Date", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant::FromDateTime(std::floor(Ctl(o).Date)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // The value is kept with its time of day, and only the getter cuts it off: 45000.75 is
       // stored whole and read back as 45000.
       Ctl(o).Date = v.AsDateTime();
       Ctl(o).Changed();
     }},
    {.Name = "DateFormat", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Ctl(o).DateFormat)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Limits the format to the two known values, so DateFormat can be written to the template
       // as a single byte.
       Ctl(o).DateFormat = v.AsInteger() == 1 ? 1 : 0;
       Ctl(o).Changed();
     },
     .EnumNames = "dfShort;dfLong"},
};

}  // namespace

// The row arrays must stay above these tables: statics of one source file are initialised in order
// of definition, and each table is built from its rows.
const TvrPropertyTable TvrLabelControl::Properties =
    MakePropertyTable("TvrLabelControl", &TvrStdControl::Properties, kLabelProperties);
const TvrPropertyTable TvrEditControl::Properties =
    MakePropertyTable("TvrEditControl", &TvrStdControl::Properties, kEditProperties);
// The parent is the standard control's table, although the class derives from TvrListControl,
// which adds methods for the items. The same holds for the list box and the combo box.
const TvrPropertyTable TvrMemoControl::Properties =
    MakePropertyTable("TvrMemoControl", &TvrStdControl::Properties, kMemoControlProperties);
const TvrPropertyTable TvrButtonControl::Properties =
    MakePropertyTable("TvrButtonControl", &TvrStdControl::Properties, kButtonProperties);
// One table stands for both check box and radio button, so a change to its rows affects the two.
const TvrPropertyTable TvrCheckControlBase::Properties =
    MakePropertyTable("TvrCheckControlBase", &TvrStdControl::Properties, kCheckProperties);
const TvrPropertyTable TvrListBoxControl::Properties =
    MakePropertyTable("TvrListBoxControl", &TvrStdControl::Properties, kListBoxProperties);
const TvrPropertyTable TvrComboBoxControl::Properties =
    MakePropertyTable("TvrComboBoxControl", &TvrStdControl::Properties, kComboBoxProperties);
const TvrPropertyTable TvrDateEditControl::Properties =
    MakePropertyTable("TvrDateEditControl", &TvrStdControl::Properties, kDateEditProperties);

}  // namespace vr
