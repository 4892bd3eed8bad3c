// TvrDBLookupControl.
#include "objects/TvrDBLookupControl.h"

#include "engine/StreamRecords.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPropertyTable.h"
#include "objects/DialogHostParts.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/TStringList.h"

namespace vr {

// Binds a drop-down list on a dialog page to one of the host form's data sets. The control holds
// the list source as a data source, while templates and properties deal in data set names:
// SetListSource turns a name into a source and ListSourceName turns it back. Loading also keeps
// the name, so that AfterLoad can look it up once more. Property sets write to the control and
// then call its Changed.
TvrDBLookupControl::TvrDBLookupControl() : TvrStdControl(TvrControlKind::DBLookup) {
  BaseName = "DBLookupComboBox";
  Width = 145;
  Height = 21;
}

void TvrDBLookupControl::SetListSource(const AnsiString& dataSetName) {
  // A component of that name that is no TDataSet casts to null, and the list source is then none.
  Control().ListSource = FindSourceOf(dynamic_cast<TDataSet*>(FindDialogHostComponent(dataSetName)));
  Control().Changed();
}

AnsiString TvrDBLookupControl::ListSourceName() const {
  TDataSource* s = const_cast<TvrDBLookupControl*>(this)->Control().ListSource;
  return s ? DialogHostName(s->DataSet()) : AnsiString();
}

namespace {
// The fields of the list source's data set: its fields when open, else its
// field definitions.
bool ListSourceFields(TvrObject& o, TvrPropListing& l) {
  // Without a source or data set this list stays empty, and the property is listed with no names
  // to choose from.
  TStringList fields;
  if (TDataSource* s = static_cast<TvrDBLookupControl&>(o).Control().ListSource; s && s->DataSet()) {
    TDataSet* ds = s->DataSet();
    // Field definitions serve a closed data set, so fields can be offered without opening it.
    if (ds->Active()) ds->GetFieldNames(fields);
    else
      for (const TFieldDef& d : ds->FieldDefs()) fields.Add(d.Name);
  }
  l.EnumNames = EnumNameList(fields);
  return true;
}
TvrWinControl& Lookup(TvrObject& o) { return static_cast<TvrDBLookupControl&>(o).Control(); }
}  // namespace

const TvrPropertyDef TvrDBLookupControl::PropertyRows[] = {
    {.Name = "KeyField", .PropType = ptEnum, .Get = [](TvrObject& o, int32_t) { return Variant(Lookup(o).KeyField); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Lookup(o).KeyField = v.AsString();
       Lookup(o).Changed();
     },
     .Flags = pdEnumByName, .List = ListSourceFields},
    {.Name = "ListField", .PropType = ptEnum, .Get = [](TvrObject& o, int32_t) { return Variant(Lookup(o).ListField); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Lookup(o).ListField = v.AsString();
       Lookup(o).Changed();
     },
     .Flags = pdEnumByName, .List = ListSourceFields},
    // The host form's data sets.
    {.Name = "ListSource", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrDBLookupControl&>(o).ListSourceName()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TvrDBLookupControl&>(o).SetListSource(v.AsString());
       Lookup(o).Changed();
     },
     .Flags = pdEnumByName,
     .List = [](TvrObject&, TvrPropListing& l) {
       TStringList sets;
       HostDataSetNames(sets);
       l.EnumNames = EnumNameList(sets);
       return true;
     }},
    // The chosen key; a set picks the entry of that key.
    {.Name = "Text", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) {
       // A null or empty key reads as an empty string, so a caller can compare Text as a string
       // before a row is chosen.
       const Variant& k = Lookup(o).KeyValue;
       return k.IsNullOrEmpty() ? Variant(AnsiString()) : k;
     },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Lookup(o).SelectKey(v);
       Lookup(o).Changed();
     },
     .Flags = pdReadOnly},
};

// The rows must stay defined above this table, since statics of one source file are initialised in
// order of definition.
const TvrPropertyTable TvrDBLookupControl::Properties =
    MakePropertyTable("TvrDBLookupControl", &TvrStdControl::Properties, PropertyRows);

void TvrDBLookupControl::AfterLoad() {
  TvrStdControl::AfterLoad();
  // Looks up again only when the load found nothing; a source already in place is kept.
  if (!storedListSource_.empty() && !Control().ListSource) SetListSource(storedListSource_);
}

void TvrDBLookupControl::LoadFromStream(TStream& s) {
  TvrStdControl::LoadFromStream(s);
  // The three strings must be read in the order SaveToStream writes them: source, key field, list
  // field.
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
