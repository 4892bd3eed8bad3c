// The standard controls of dialog pages.
#include "objects/TvrDialogControls.h"

#include <cmath>

#include "engine/EngineState.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TvrGlobals.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"

namespace vr {

namespace {

AnsiString Bool01(bool v) { return v ? "1" : "0"; }

// The string-list methods of a control's lines or items under a prefix;
// the control follows when one changed them.
Variant CallItemsMethod(TvrWinControl& c, const AnsiString& method, const char* prefix, const Variant& p1,
                        const Variant& p2, const Variant& p3, const Variant& result) {
  const AnsiString before = c.Items.Text();
  Variant r = TvrObject::CallStringsMethod(c.Items, method, prefix, p1, p2, p3, result);
  if (c.Items.Text() != before) c.Changed();
  return r;
}

}  // namespace

// ---- label -------------------------------------------------------------------

TvrLabelControl::TvrLabelControl() : TvrStdControl(TvrControlKind::Label) {
  BaseName = "Label";
  Control().Text = "Label";
  TvrVariables& k = NameState().ConstantsList;
  k.SetVariable("taLeftJustify", 0);
  k.SetVariable("taRightJustify", 1);
  k.SetVariable("taCenter", 2);
  ApplyAutoSize();
}

void TvrLabelControl::ApplyAutoSize() {
  TvrWinControl& c = Control();
  if (!c.AutoSize) return;
  TCanvas& m = EngineGlobals().MeasureCanvas();
  m.Font = c.Font;
  Width = m.TextWidth(c.Text);
  Height = m.TextHeight(c.Text.empty() ? AnsiString("W") : c.Text);
  SyncBounds();
}

void TvrLabelControl::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "ALIGNMENT") c.Alignment = static_cast<uint8_t>(value.AsInteger());
  else if (n == "AUTOSIZE") c.AutoSize = value.AsBoolean();
  else if (n == "CAPTION") c.Text = value.AsString();
  else if (n == "WORDWRAP") c.WordWrap = value.AsBoolean();
  else if (n.rfind("FONT.", 0) != 0) return;
  ApplyAutoSize();
  c.Changed();
}

Variant TvrLabelControl::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "ALIGNMENT") return Variant(static_cast<int>(c.Alignment));
  if (n == "AUTOSIZE") return Variant(c.AutoSize);
  if (n == "CAPTION") return Variant(c.Text);
  if (n == "WORDWRAP") return Variant(c.WordWrap);
  return base;
}

void TvrLabelControl::ListProperties() {
  TvrStdControl::ListProperties();
  AddEnumProperty("Alignment", "taLeftJustify;taRightJustify;taCenter", Variant::Array({0, 1, 2}));
  AddProperty("AutoSize", ptBoolean);
  AddProperty("Caption", ptString);
  AddProperty("WordWrap", ptBoolean);
}

void TvrLabelControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  TvrWinControl& c = Control();
  c.Alignment = ReadByte(s);
  c.AutoSize = ReadBool(s);
  c.Text = ReadString(s);
  c.WordWrap = ReadBool(s);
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
  WriteLr3Attribute(s, "Caption", EscapeXmlText(c.Text));
  WriteLr3Attribute(s, "WordWrap", Bool01(c.WordWrap));
}

void TvrLabelControl::Draw(TCanvas& canvas) {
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

void TvrEditControl::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "TEXT") c.Text = value.AsString();
  else if (n == "READONLY") c.ReadOnly = value.AsBoolean();
  else return;
  c.Changed();
}

Variant TvrEditControl::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const AnsiString n = UpperCase(name);
  if (n == "TEXT") return Variant(Control().Text);
  if (n == "READONLY") return Variant(Control().ReadOnly);
  return base;
}

void TvrEditControl::ListProperties() {
  TvrStdControl::ListProperties();
  AddProperty("Text", ptString);
  AddProperty("ReadOnly", ptBoolean);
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

TvrMemoControl::TvrMemoControl() : TvrStdControl(TvrControlKind::Memo) {
  BaseName = "Memo";
  Width = 185;
  Height = 89;
  Control().Items.Add("Memo");
}

void TvrMemoControl::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "READONLY") c.ReadOnly = value.AsBoolean();
  else if (n == "TEXT") c.Items.SetText(value.AsString());
  else return;
  c.Changed();
}

Variant TvrMemoControl::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const AnsiString n = UpperCase(name);
  if (n == "READONLY") return Variant(Control().ReadOnly);
  if (n == "LINES.COUNT") return Variant(Control().Items.Count());
  if (n == "TEXT") return Variant(Control().Items.Text());
  return base;
}

Variant TvrMemoControl::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                   const Variant& p3) {
  Variant result = TvrStdControl::CallMethod(methodName, p1, p2, p3);
  if (!result.IsNull()) return result;
  return CallItemsMethod(Control(), UpperCase(methodName), "LINES", p1, p2, p3, result);
}

void TvrMemoControl::ListProperties() {
  TvrStdControl::ListProperties();
  AddProperty("Lines", ptEditor | ptOneObject, [this] { EditLines(); });
  AddProperty("Lines.Count", ptNone);
  AddProperty("ReadOnly", ptBoolean);
  AddProperty("Text", ptNone);
}

void TvrMemoControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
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

void TvrButtonControl::SetModalResult(int value) {
  TvrWinControl& c = Control();
  c.ModalResult = value;
  c.Cancel = value == 2;
  c.Default = value == 1;
  c.Changed();
}

void TvrButtonControl::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "MODALRESULT") {
    SetModalResult(value.AsInteger());
    return;
  }
  if (n == "CAPTION") c.Text = value.AsString();
  else if (n == "CANCEL") c.Cancel = value.AsBoolean();
  else if (n == "DEFAULT") c.Default = value.AsBoolean();
  else return;
  c.Changed();
}

Variant TvrButtonControl::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "CAPTION") return Variant(c.Text);
  if (n == "MODALRESULT") return Variant(c.ModalResult);
  if (n == "CANCEL") return Variant(c.Cancel);
  if (n == "DEFAULT") return Variant(c.Default);
  return base;
}

void TvrButtonControl::ListProperties() {
  TvrStdControl::ListProperties();
  AddProperty("Cancel", ptNone);
  AddProperty("Caption", ptString);
  AddProperty("Default", ptNone);
  AddEnumProperty("ModalResult", "mrNone;mrOk;mrCancel", Variant::Array({0, 1, 2}));
}

void TvrButtonControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  Control().Text = ReadString(s);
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

void TvrCheckControlBase::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "ALIGNMENT") c.Alignment = static_cast<uint8_t>(value.AsInteger());
  else if (n == "CHECKED") c.Checked = value.AsBoolean();
  else if (n == "CAPTION") c.Text = value.AsString();
  else return;
  c.Changed();
}

Variant TvrCheckControlBase::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "ALIGNMENT") return Variant(static_cast<int>(c.Alignment));
  if (n == "CHECKED") return Variant(c.Checked);
  if (n == "CAPTION") return Variant(c.Text);
  return base;
}

void TvrCheckControlBase::ListProperties() {
  TvrStdControl::ListProperties();
  AddEnumProperty("Alignment", "taLeftJustify;taRightJustify", Variant::Array({0, 1}));
  AddProperty("Checked", ptBoolean);
  AddProperty("Caption", ptString);
}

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
  WriteLr3Attribute(s, "Caption", EscapeXmlText(c.Text));
  WriteLr3Attribute(s, "Alignment", IntToStr(c.Alignment));
  WriteLr3Attribute(s, "Checked", Bool01(c.Checked));
}

// ---- list box ----------------------------------------------------------------------

TvrListBoxControl::TvrListBoxControl() : TvrStdControl(TvrControlKind::ListBox) {
  BaseName = "ListBox";
  Width = 121;
  Height = 97;
}

void TvrListBoxControl::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  if (UpperCase(name) != "ITEMINDEX") return;
  Control().ItemIndex = value.AsInteger();
  Control().Changed();
}

Variant TvrListBoxControl::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const AnsiString n = UpperCase(name);
  if (n == "ITEMINDEX") return Variant(Control().ItemIndex);
  if (n == "ITEMS.COUNT") return Variant(Control().Items.Count());
  return base;
}

Variant TvrListBoxControl::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                      const Variant& p3) {
  Variant result = TvrStdControl::CallMethod(methodName, p1, p2, p3);
  if (!result.IsNull()) return result;
  return CallItemsMethod(Control(), UpperCase(methodName), "ITEMS", p1, p2, p3, result);
}

void TvrListBoxControl::ListProperties() {
  TvrStdControl::ListProperties();
  AddProperty("Items", ptEditor | ptOneObject, [this] { EditLines(); });
  AddProperty("ItemIndex", ptNone);
  AddProperty("Items.Count", ptNone);
}

void TvrListBoxControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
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

TvrComboBoxControl::TvrComboBoxControl() : TvrStdControl(TvrControlKind::ComboBox) {
  BaseName = "ComboBox";
  Width = 145;
  Height = 21;
  TvrVariables& k = NameState().ConstantsList;
  k.SetVariable("csDropDown", static_cast<int>(csDropDown));
  k.SetVariable("csDropDownList", static_cast<int>(csDropDownList));
  k.SetVariable("csLookup", static_cast<int>(csLookup));
}

uint8_t TvrComboBoxControl::StyleOfRecord(int formatValue, uint8_t stored) {
  if (formatValue < kComboOldStyleFormat) return csDropDown;
  if (formatValue < kComboStyleFormat && stored > 0) return static_cast<uint8_t>(stored + 1);
  return stored;
}

void TvrComboBoxControl::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "ITEMINDEX") {
    c.ItemIndex = value.AsInteger();
    c.Text = c.ItemIndex >= 0 && c.ItemIndex < c.Items.Count() ? c.Items[c.ItemIndex] : AnsiString();
  } else if (n == "STYLE") {
    // 1 is not offered: such a value keeps the editable drop-down.
    const int v = value.AsInteger();
    c.Style = v == csDropDownList || v == csLookup ? static_cast<uint8_t>(v) : csDropDown;
  } else {
    return;
  }
  c.Changed();
}

Variant TvrComboBoxControl::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "ITEMINDEX") return Variant(c.ItemIndex);
  if (n == "STYLE") return Variant(static_cast<int>(c.Style));
  if (n == "TEXT") return Variant(c.ComboValue());
  if (n == "ITEMS.COUNT") return Variant(c.Items.Count());
  return base;
}

Variant TvrComboBoxControl::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                       const Variant& p3) {
  Variant result = TvrStdControl::CallMethod(methodName, p1, p2, p3);
  if (!result.IsNull()) return result;
  return CallItemsMethod(Control(), UpperCase(methodName), "ITEMS", p1, p2, p3, result);
}

void TvrComboBoxControl::ListProperties() {
  TvrStdControl::ListProperties();
  AddProperty("Items", ptEditor | ptOneObject, [this] { EditLines(); });
  AddProperty("ItemIndex", ptNone);
  AddProperty("Items.Count", ptNone);
  AddEnumProperty("Style", "csDropDown;csDropDownList;csLookup", Variant::Array({0, 2, 3}));
  AddProperty("Text", ptNone);
}

void TvrComboBoxControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  ReadMemo(s, Control().Items);
  const int format = RecordFormat * 10 + RecordSubFormat;
  uint8_t style = csDropDown;
  if (format >= kComboOldStyleFormat) style = StyleOfRecord(format, ReadByte(s));
  SetPropertyValue("Style", Variant(static_cast<int>(style)));
}

void TvrComboBoxControl::SaveToStream(TStream& s) {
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
  k.SetVariable("dfShort", 0);
  k.SetVariable("dfLong", 1);
}

void TvrDateEditControl::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "DATE") c.Date = value.AsDateTime();
  else if (n == "DATEFORMAT") c.DateFormat = value.AsInteger() == 1 ? 1 : 0;
  else return;
  c.Changed();
}

Variant TvrDateEditControl::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const AnsiString n = UpperCase(name);
  // The date without its time of day.
  if (n == "DATE") return Variant::FromDateTime(std::floor(Control().Date));
  if (n == "DATEFORMAT") return Variant(static_cast<int>(Control().DateFormat));
  return base;
}

void TvrDateEditControl::ListProperties() {
  TvrStdControl::ListProperties();
  AddProperty("Date", ptNone);
  AddEnumProperty("DateFormat", "dfShort;dfLong", Variant::Array({0, 1}));
}

void TvrDateEditControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  SetPropertyValue("DateFormat", Variant(static_cast<int>(ReadByte(s))));
}

void TvrDateEditControl::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  WriteByte(s, Control().DateFormat);
}

void TvrDateEditControl::SaveToLr3(TStream& s) {
  TvrStdControl::SaveToLr3(s);
  WriteLr3Attribute(s, "DateFormat", IntToStr(Control().DateFormat));
}

}  // namespace vr
