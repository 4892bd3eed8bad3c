// TvrDBLookupControl.
#include "objects/TvrDBLookupControl.h"

#include "engine/StreamRecords.h"
#include "engine/TvrGlobals.h"
#include "objects/DialogHostParts.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/TStringList.h"

namespace vr {

TvrDBLookupControl::TvrDBLookupControl() : TvrStdControl(TvrControlKind::DBLookup) {
  BaseName = "DBLookupComboBox";
  Width = 145;
  Height = 21;
}

void TvrDBLookupControl::SetListSource(const AnsiString& dataSetName) {
  Control().ListSource = FindSourceOf(dynamic_cast<TDataSet*>(FindDialogHostComponent(dataSetName)));
  Control().Changed();
}

AnsiString TvrDBLookupControl::ListSourceName() const {
  TDataSource* s = const_cast<TvrDBLookupControl*>(this)->Control().ListSource;
  return s ? DialogHostName(s->DataSet()) : AnsiString();
}

void TvrDBLookupControl::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrStdControl::SetPropertyValue(name, value);
  TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "TEXT") c.SelectKey(value);
  else if (n == "KEYFIELD") c.KeyField = value.AsString();
  else if (n == "LISTFIELD") c.ListField = value.AsString();
  else if (n == "LISTSOURCE") SetListSource(value.AsString());
  else return;
  c.Changed();
}

Variant TvrDBLookupControl::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrStdControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const TvrWinControl& c = Control();
  const AnsiString n = UpperCase(name);
  if (n == "TEXT") return c.KeyValue.IsNullOrEmpty() ? Variant(AnsiString()) : c.KeyValue;
  if (n == "KEYFIELD") return Variant(c.KeyField);
  if (n == "LISTFIELD") return Variant(c.ListField);
  if (n == "LISTSOURCE") return Variant(ListSourceName());
  return base;
}

void TvrDBLookupControl::ListProperties() {
  TvrStdControl::ListProperties();
  TStringList fields;
  if (TDataSource* s = Control().ListSource; s && s->DataSet()) {
    TDataSet* ds = s->DataSet();
    if (ds->Active()) ds->GetFieldNames(fields);
    else
      for (const TFieldDef& d : ds->FieldDefs()) fields.Add(d.Name);
  }
  AddEnumProperty("KeyField", EnumNameList(fields), Variant());
  AddEnumProperty("ListField", EnumNameList(fields), Variant());
  TStringList sets;
  HostDataSetNames(sets);
  AddEnumProperty("ListSource", EnumNameList(sets), Variant());
  AddProperty("Text", ptNone, {}, 1);
}

void TvrDBLookupControl::AfterLoad() {
  TvrStdControl::AfterLoad();
  if (!storedListSource_.empty() && !Control().ListSource) SetListSource(storedListSource_);
}

void TvrDBLookupControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  storedListSource_ = ReadString(s);
  SetListSource(storedListSource_);
  Control().KeyField = ReadString(s);
  Control().ListField = ReadString(s);
}

void TvrDBLookupControl::SaveToStream(TStream& s) {
  TvrStdControl::SaveToStream(s);
  WriteString(s, ListSourceName());
  WriteString(s, Control().KeyField);
  WriteString(s, Control().ListField);
}

}  // namespace vr
