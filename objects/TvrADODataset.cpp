// TvrADODataset and the shaped data sets.
#include "objects/TvrADODataset.h"

#include <algorithm>
#include <map>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPropertyTable.h"
#include "objects/DialogHostParts.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/TextHelpers.h"

namespace vr {

namespace {

// Trims the names and drops blank ones, so "A; ;B " gives A and B. Their order is kept, and it
// matters: key fields and lookup key fields are paired by position.
std::vector<AnsiString> FieldList(const AnsiString& names) {
  TStringList list;
  SplitSemicolonText(names, list);
  std::vector<AnsiString> out;
  for (int i = 0; i < list.Count(); ++i)
    if (!Trim(list[i]).empty()) out.push_back(Trim(list[i]));
  return out;
}

// Compares names without regard to case and returns the first match, or -1 when there is none.
int DefIndex(const std::vector<TFieldDef>& defs, const AnsiString& name) {
  for (size_t i = 0; i < defs.size(); ++i)
    if (SameText(defs[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// The key of a row's values: each value's text, separated by a unit separator.
AnsiString KeyOf(const std::vector<Variant>& values) {
  AnsiString key;
  for (const Variant& v : values) {
    // A null or empty value gets a marker of its own, so such keys still match one another in the
    // table.
    key += v.IsNullOrEmpty() ? AnsiString("\x1e") : v.AsString();
    // The separator follows each value, so that the pairs ("1", "23") and ("12", "3") give
    // different keys instead of both reading "123".
    key += '\x1f';
  }
  return key;
}

// key values -> result value of every row of a lookup data set; the data
// set keeps its position.
std::map<AnsiString, Variant> LookupTable(TDataSet& ds, const TvrPersistentField& f) {
  std::map<AnsiString, Variant> table;
  // A closed lookup data set is opened here and left open, since fields and rows can be read only
  // from an open one.
  if (!ds.Active()) ds.Open();
  // The field objects are looked up once; their Value() then follows the current record as the
  // loop moves.
  std::vector<TField*> keys;
  for (const AnsiString& k : FieldList(f.LookupKeyFields)) keys.push_back(ds.FieldByName(k));
  TField* result = ds.FieldByName(f.LookupResultField);
  const TBookmark here = ds.GetBookmark();
  // Keeps linked controls from following the scan. It has to be paired with EnableControls on the
  // normal path and on the exception path, or the controls would stay frozen.
  ds.DisableControls();
  try {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      std::vector<Variant> values;
      for (TField* k : keys) values.push_back(k->Value());
      // emplace doesn't overwrite, so the first row with a given key wins: rows (1, "A") and (1,
      // "B") make key 1 yield "A".
      table.emplace(KeyOf(values), result->Value());
    }
  } catch (...) {
    ds.EnableControls();
    throw;
  }
  if (here.Valid() && ds.BookmarkValid(here)) ds.GotoBookmark(here);
  ds.EnableControls();
  return table;
}

}  // namespace

// Rebuilds the fetched records in the shape the persistent fields ask for. With columns A, B, C,
// data fields C and A, and a lookup keyed on B, the row (1, 2, 3) becomes (3, 1, value found for
// 2). New rows are collected first and then replace the old records and definitions.
template <class Base>
void TvrShapedDataSet<Base>::Reshape() {
  std::vector<TFieldDef>& defs = this->FieldDefs();
  // A copy, because defs refers to the live list that is overwritten at the end, while the column
  // indexes below all count in the fetched order.
  const std::vector<TFieldDef> fetched = defs;
  // The columns the data fields take, in their order; without data fields
  // every fetched column stays.
  std::vector<int> columns;
  std::vector<TFieldDef> shaped;
  for (const TvrPersistentField& f : Shape->Fields) {
    // Lookup fields wait for the second pass, so their columns come after the data columns
    // wherever they stand in the list.
    if (f.Lookup) continue;
    const int i = DefIndex(fetched, f.FieldName);
    // The code counts on DatabaseError raising: a negative index must not reach the column list.
    if (i < 0) this->DatabaseError("Field '" + f.FieldName + "' not found");
    columns.push_back(i);
    shaped.push_back(fetched[static_cast<size_t>(i)]);
  }
  // This also holds when the list has lookup fields only: all fetched columns stay and the lookups
  // are added behind them.
  if (columns.empty())
    for (size_t i = 0; i < fetched.size(); ++i) {
      columns.push_back(static_cast<int>(i));
      shaped.push_back(fetched[i]);
    }
  struct Lookup {
    // These index the fetched row, not the shaped one, so a lookup may use a key column that is
    // not itself among the data fields.
    std::vector<int> keyColumns;
    std::map<AnsiString, Variant> table;
  };
  std::vector<Lookup> lookups;
  for (const TvrPersistentField& f : Shape->Fields) {
    if (!f.Lookup) continue;
    Lookup l;
    for (const AnsiString& k : FieldList(f.KeyFields)) {
      const int i = DefIndex(fetched, k);
      if (i < 0) this->DatabaseError("Field '" + k + "' not found");
      l.keyColumns.push_back(i);
    }
    // Without a source the table stays empty and the lookup column is Null in every row. The data
    // set itself is refused as a source, because its own records are being rebuilt here.
    TDataSet* source = Shape->LookupSource ? Shape->LookupSource(f) : nullptr;
    if (source && source != this) l.table = LookupTable(*source, f);
    TFieldDef def;
    def.Name = f.FieldName;
    def.DataType = static_cast<TFieldType>(f.DataType);
    def.Size = f.Size;
    shaped.push_back(def);
    // The lookups list grows in step with the tail of shaped, which lets the row loop append
    // values by position.
    lookups.push_back(std::move(l));
  }
  TRecordStore& store = this->Records();
  std::vector<std::vector<Variant>> rows;
  rows.reserve(store.Count());
  for (size_t r = 0; r < store.Count(); ++r) {
    // Deleted rows are left out for good, so the rebuilt store can hold fewer rows than it had.
    if (store.Deleted(r)) continue;
    const std::vector<Variant> row = store.Row(r);
    std::vector<Variant> out;
    out.reserve(shaped.size());
    for (int c : columns) out.push_back(row[static_cast<size_t>(c)]);
    for (const Lookup& l : lookups) {
      std::vector<Variant> key;
      for (int c : l.keyColumns) key.push_back(row[static_cast<size_t>(c)]);
      // The key is built by the same KeyOf as the table's keys, with values in KeyFields order, so
      // LookupKeyFields must list its counterparts in that same order. A key not found gives Null.
      auto it = l.table.find(KeyOf(key));
      out.push_back(it == l.table.end() ? Variant::Null() : it->second);
    }
    rows.push_back(std::move(out));
  }
  // From here on the old data is replaced. All rows must be complete by now, since ClearRecords
  // drops the store they were read from, and the definitions are set before the reshaped rows are
  // added.
  defs = shaped;
  this->ClearRecords();
  for (auto& row : rows) this->AddRecord(row);
}

// Reshape is defined in this source file, so the bases in use must be instantiated here; another
// base would need its own line.
template class TvrShapedDataSet<TADOTable>;
template class TvrShapedDataSet<TADOQuery>;

// ---- the object ------------------------------------------------------------------

TvrADODataset::TvrADODataset(std::unique_ptr<TCustomADODataSet> dataSet) : dataSet_(parts_.Add(std::move(dataSet))) {
  TComponent& host = EngineGlobals().DialogHostForm();
  dataSet_->EnableBCD = false;
  // The parts form a chain: the data source points at the ADO data set, and the engine's data set
  // reads through that source.
  source_ = parts_.Add(std::make_unique<TDataSource>(&host));
  source_->SetDataSet(dataSet_);
  engineDataSet_ = parts_.Add(std::make_unique<TvrDBDataSet>(&host));
  engineDataSet_->SetDataSource(source_);
  Flags |= kFlagNoUndo;
  // Finds a lookup field's data set when Reshape needs it, not at load time, so the set may be
  // created later. The name under "." plus the field name in Deferred goes before the one in the
  // field. A name that is unknown or belongs to another kind of component gives null.
  Shape.LookupSource = [this](const TvrPersistentField& f) -> TDataSet* {
    AnsiString name = Deferred.GetVariable("." + f.FieldName).AsString();
    if (name.empty()) name = f.LookupDataSet;
    return dynamic_cast<TDataSet*>(FindDialogHostComponent(name));
  };
}

TvrADODataset::~TvrADODataset() = default;

TComponent* TvrADODataset::WrappedComponent() { return dataSet_; }

void TvrADODataset::SetDatabaseName(const AnsiString& name) {
  // The name is stored before the search, so DatabaseName can still return it when no connection
  // is found. The data set is then left closed and without a connection; opening it again is up to
  // the caller.
  Deferred.SetVariable("DataBase", Variant(name));
  dataSet_->Close();
  dataSet_->SetConnection(dynamic_cast<TADOConnection*>(FindDialogHostComponent(name)));
}

AnsiString TvrADODataset::DatabaseName() const {
  // A name that finds no connection yet (one of the program that runs the
  // report) is kept as it was given.
  if (TADOConnection* c = dataSet_->Connection()) return DialogHostName(c);
  const Variant v = Deferred.GetVariable("DataBase");
  return v.IsNullOrEmpty() ? AnsiString() : v.AsString();
}

TDataSource* TvrADODataset::MasterByName(const AnsiString& name) {
  return FindSourceOf(dynamic_cast<TDataSet*>(FindDialogHostComponent(name)));
}

void TvrADODataset::SetMaster(TvrObject& self, const Variant& name, int32_t) {
  static_cast<TvrADODataset&>(self).ApplyMaster(name.AsString());
}

bool TvrADODataset::ListMasters(TvrObject& self, TvrPropListing& listing) {
  TStringList names;
  HostDataSetNames(names, &static_cast<TvrADODataset&>(self).DataSet());
  listing.EnumNames = EnumNameList(names);
  return true;
}

AnsiString TvrADODataset::MasterName(TDataSource* source) {
  return source ? DialogHostName(source->DataSet()) : AnsiString();
}

void TvrADODataset::SetFilterText(const AnsiString& text) {
  dataSet_->SetFilter(text);
  // Blank text switches filtering off: a filter of two spaces is stored but not applied.
  dataSet_->SetFiltered(!Trim(text).empty());
}

const TvrPropertyDef TvrADODataset::PropertyRows[] = {
    // The wrapped data set, its source and the engine's data set take the
    // object's name too.
    {.Name = "Name",
     .Set = [](TvrObject& o, const Variant&, int32_t) {
       auto& d = static_cast<TvrADODataset&>(o);
       // An object named Q1 gives Q1, SQ1 and _Q1. The prefixes keep the three names apart on the
       // one host form, and the plain name goes to the data set, which is what searches by name
       // are after.
       NameDialogHostPart(*d.dataSet_, d.Name);
       NameDialogHostPart(*d.source_, "S" + d.Name);
       NameDialogHostPart(*d.engineDataSet_, "_" + d.Name);
     },
     .Flags = pdUnlisted},
    {.Name = "Active", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODataset&>(o).dataSet_->Active()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TvrADODataset&>(o).dataSet_->SetActive(v.AsBoolean());
     }},
    // The host form's connections, sorted.
    {.Name = "Database", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODataset&>(o).DatabaseName()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TvrADODataset&>(o).SetDatabaseName(v.AsString());
     },
     .Flags = pdEnumByName,
     .List = [](TvrObject&, TvrPropListing& l) {
       TStringList names;
       // Connections without a name are skipped, as the Database property can only refer to one by
       // its name.
       for (TComponent* c : EngineGlobals().DialogHostForm().ComponentList())
         if (dynamic_cast<TADOConnection*>(c) && !c->Name().empty()) names.Add(c->Name());
       names.Sort();
       l.EnumNames = EnumNameList(names);
       return true;
     }},
    {.Name = "Fields", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* d = static_cast<TvrADODataset*>(&o);
       l.Editor = [d] { d->RunEditor("Fields"); };
       return true;
     }},
    {.Name = "FieldCount", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODataset&>(o).dataSet_->FieldCount()); },
     .Flags = pdReadOnly},
    {.Name = "EOF", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODataset&>(o).dataSet_->Eof()); },
     .Flags = pdReadOnly},
    {.Name = "RecordCount", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODataset&>(o).dataSet_->RecordCount()); },
     .Flags = pdReadOnly},
    {.Name = "IsEmpty", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODataset&>(o).dataSet_->IsEmpty()); },
     .Flags = pdReadOnly},
    {.Name = "Filter", .PropType = ptString,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODataset&>(o).dataSet_->Filter()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TvrADODataset&>(o).SetFilterText(v.AsString());
     }},
    {.Name = "EnableBCD", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODataset&>(o).dataSet_->EnableBCD); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TvrADODataset&>(o).dataSet_->EnableBCD = v.AsBoolean();
     }},
};

const TvrPropertyTable TvrADODataset::Properties =
    MakePropertyTable("TvrADODataset", &TvrNonVisualControl::Properties, PropertyRows);

Variant TvrADODataset::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                  const Variant& p3) {
  // The base class goes first, and a result other than Null ends the call. Null means either that
  // it didn't know the method or that the method returns nothing, so the names below are tried.
  Variant result = TvrNonVisualControl::CallMethod(methodName, p1, p2, p3);
  if (!result.IsNull()) return result;
  // Upper-casing makes method names independent of case, so "Open" and "open" both work.
  const AnsiString m = UpperCase(methodName);
  TCustomADODataSet& ds = *dataSet_;
  if (m == "OPEN") ds.Open();
  else if (m == "CLOSE") ds.Close();
  else if (m == "NEXT") ds.Next();
  else if (m == "PRIOR") ds.Prior();
  else if (m == "FIRST") ds.First();
  else if (m == "LAST") ds.Last();
  else if (m == "GETINDEXPROPERTY" && UpperCase(p1.AsString()) == "FIELDS")
    return ds.FieldByName(p2.AsString())->Value();
  // Still Null here: the navigation calls return no value, and an unknown name ends the same way,
  // without an error.
  return result;
}

// Returns whether the hook reported a change, and false when no editor is installed.
bool TvrADODataset::RunEditor(const AnsiString& property) {
  auto& hook = Editor<TvrEditorId::DataSet>();
  if (!hook) return false;
  const bool wasOpen = dataSet_->Active();
  // Editing the fields needs a closed data set, so that the new list takes effect when it is
  // opened again below.
  if (property == "Fields") dataSet_->Close();
  const bool changed = hook(this, property);
  if (auto* d = Engine().CurDesigner; d && changed) d->BeforeChange();
  // The hook may have opened the data set itself, hence the second check. A failed reopening is
  // not passed on; the data set then stays closed and the edit still counts.
  if (wasOpen && !dataSet_->Active()) {
    try {
      dataSet_->Open();
    } catch (const Exception&) {
    }
  }
  return changed;
}

void TvrADODataset::ShowEditor() { RunEditor("Fields"); }

std::vector<AnsiString> TvrADODataset::PersistentFieldNames() const {
  std::vector<AnsiString> names;
  for (const TvrPersistentField& f : Shape.Fields) names.push_back(f.FieldName);
  return names;
}

// Opens the data set briefly without its persistent fields, to learn what the query or table
// really delivers, and then puts everything back.
std::vector<TFieldDef> TvrADODataset::AvailableFieldDefs() {
  const bool wasOpen = dataSet_->Active();
  dataSet_->Close();
  // Without persistent fields the data set shows every column it fetched.
  std::vector<TvrPersistentField> kept;
  // The swap empties Shape.Fields without copying, so the list exists only in kept until it is
  // swapped back.
  kept.swap(Shape.Fields);
  const int maxRecords = dataSet_->MaxRecords;
  // Only the definitions are wanted, so one record is enough.
  dataSet_->MaxRecords = 1;
  std::vector<TFieldDef> defs;
  try {
    dataSet_->Open();
    defs = dataSet_->FieldDefs();
    dataSet_->Close();
  } catch (...) {
    // Both settings are restored before the exception goes on; otherwise the object would lose its
    // fields and keep the limit of one record.
    dataSet_->MaxRecords = maxRecords;
    Shape.Fields.swap(kept);
    throw;
  }
  dataSet_->MaxRecords = maxRecords;
  Shape.Fields.swap(kept);
  // Reopening comes after both restores, so that the full set of records is fetched and shaped
  // again.
  if (wasOpen) dataSet_->Open();
  return defs;
}

namespace {
// Data and lookup fields share one set of names, compared without regard to case.
bool HasField(const TvrFieldShape& shape, const AnsiString& name) {
  for (const TvrPersistentField& f : shape.Fields)
    if (SameText(f.FieldName, name)) return true;
  return false;
}
}  // namespace

bool TvrADODataset::AddDataField(const TFieldDef& def) {
  if (def.Name.empty() || HasField(Shape, def.Name)) return false;
  // Only text fields keep a size. It must fit the 16 bits it has in the record, so 70000 is cut to
  // 65535 and a negative size becomes 0.
  const int size = def.DataType == ftString || def.DataType == ftWideString ? def.Size : 0;
  Shape.Fields.push_back(DataField(def.DataType, def.Name, static_cast<uint16_t>(std::clamp(size, 0, 0xFFFF))));
  return true;
}

bool TvrADODataset::AddLookupField(const TvrPersistentField& field) {
  if (Trim(field.FieldName).empty() || HasField(Shape, field.FieldName)) return false;
  // Works on a copy, so the lookup flag can be forced whatever the caller passed.
  TvrPersistentField f = field;
  f.Lookup = true;
  // This entry is the one the lookup source reads first. The leading dot keeps a field called
  // Active apart from the "Active" entry of the data set itself.
  Deferred.SetVariable("." + f.FieldName, Variant(f.LookupDataSet));
  Shape.Fields.push_back(std::move(f));
  return true;
}

bool TvrADODataset::DeleteField(const AnsiString& name) {
  for (auto it = Shape.Fields.begin(); it != Shape.Fields.end(); ++it)
    if (SameText(it->FieldName, name)) {
      // The field's entry in Deferred goes with it, or it would be found again by a later lookup
      // field of the same name. This must come before the erase, which destroys the name it is
      // searched by.
      if (it->Lookup)
        if (int i = Deferred.IndexOf("." + it->FieldName); i >= 0) Deferred.Delete(i);
      // Erasing invalidates the iterator, so the method has to return without continuing the loop.
      Shape.Fields.erase(it);
      return true;
    }
  return false;
}

TDataSet* TvrADODataset::DataSetByName(const AnsiString& name) {
  return dynamic_cast<TDataSet*>(FindDialogHostComponent(name));
}

// Goes through SetFilterText so that filtering is switched on or off to match the loaded text.
void TvrADODataset::ReadFilter(TStream& s) { SetFilterText(ReadString(s)); }

// Only stored: the connection may not exist yet while the record is being read, so OpenDeferred
// acts on it.
void TvrADODataset::ReadActive(TStream& s) { Deferred.SetVariable("Active", Variant(ReadBool(s))); }

void TvrADODataset::ReadEnableBCD(TStream& s) {
  // Records of an earlier sub-format lack this flag. Reading it anyway would shift everything read
  // after it, so the present setting is kept.
  if (RecordSubFormat >= kADORecordSubFormat) dataSet_->EnableBCD = ReadBool(s);
}

// Replaces the whole list. The read order mirrors WriteFields, and the four lookup strings are
// present only when the Lookup flag is true, so both methods must change together.
void TvrADODataset::ReadFields(TStream& s) {
  Shape.Fields.clear();
  const uint16_t n = ReadWord(s);
  for (uint16_t i = 0; i < n; ++i) {
    TvrPersistentField f;
    f.DataType = ReadByte(s);
    f.FieldName = ReadString(s);
    f.Lookup = ReadBool(s);
    f.Size = ReadWord(s);
    if (f.Lookup) {
      f.KeyFields = ReadString(s);
      f.LookupDataSet = ReadString(s);
      f.LookupKeyFields = ReadString(s);
      f.LookupResultField = ReadString(s);
      Deferred.SetVariable("." + f.FieldName, Variant(f.LookupDataSet));
    }
    Shape.Fields.push_back(std::move(f));
  }
}

void TvrADODataset::WriteFields(TStream& s) {
  WriteWord(s, static_cast<uint16_t>(Shape.Fields.size()));
  for (const TvrPersistentField& f : Shape.Fields) {
    WriteByte(s, f.DataType);
    WriteString(s, f.FieldName);
    WriteBool(s, f.Lookup);
    WriteWord(s, f.Size);
    // A data field's entry ends here, which is how ReadFields expects it.
    if (!f.Lookup) continue;
    WriteString(s, f.KeyFields);
    WriteString(s, f.LookupDataSet);
    WriteString(s, f.LookupKeyFields);
    WriteString(s, f.LookupResultField);
  }
}

void TvrADODataset::OpenDeferred() {
  if (!Deferred.GetVariable("Active").AsBoolean()) return;
  try {
    dataSet_->Open();
  } catch (const Exception&) {
    // the connection may come later in the template: AfterLoad tries again
  }
}

void TvrADODataset::ApplyDeferred() {
  try {
    // SetDatabaseName closes the data set, so opening must come after it. If the set was already
    // open, it is opened again on the connection just found.
    SetDatabaseName(Deferred.GetVariable("DataBase").AsString());
    OpenDeferred();
  } catch (const Exception&) {
  }
}

void TvrADODataset::AfterLoad() {
  TvrNonVisualControl::AfterLoad();
  try {
    // The master's name is kept under a different key for tables than for other data sets.
    const bool isTable = dynamic_cast<TADOTable*>(dataSet_) != nullptr;
    // The master is applied before ApplyDeferred opens the data set, so the link is in place for
    // that opening. It has its own try block, so a master that fails doesn't keep the database
    // from being set.
    ApplyMaster(Deferred.GetVariable(isTable ? "MasterSource" : "DataSource").AsString());
  } catch (const Exception&) {
  }
  ApplyDeferred();
}

}  // namespace vr
