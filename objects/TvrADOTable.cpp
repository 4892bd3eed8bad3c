// TvrADOTable.
#include "objects/TvrADOTable.h"

#include "engine/StreamRecords.h"
#include "engine/TvrGlobals.h"
#include "objects/DialogHostParts.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

namespace vr {

TvrADOTable::TvrADOTable()
    : TvrADODataset(std::make_unique<TvrShapedDataSet<TADOTable>>(&EngineGlobals().DialogHostForm())) {
  table_ = static_cast<TvrShapedDataSet<TADOTable>*>(&DataSet());
  table_->Shape = &Shape;
  // The index definitions come from the database, when an index is named.
  table_->BeforeOpen = [this](TDataSet&) {
    if (indexName_.empty()) return;
    table_->RefreshIndexDefs();
    table_->SetIndexName(indexName_);
  };
  BaseName = "Table";
}

void TvrADOTable::SetIndex(const AnsiString& name) {
  indexName_ = name;
  table_->SetIndexName(name);
}

TDataSet* TvrADOTable::MasterDataSet() {
  TDataSource* master = table_->MasterSource();
  return master ? master->DataSet() : nullptr;
}

std::vector<AnsiString> TvrADOTable::DetailIndexFields() {
  const bool wasOpen = table_->Active();
  table_->Open();
  std::vector<AnsiString> fields = table_->IndexFieldList();
  if (!wasOpen) table_->Close();
  return fields;
}

void TvrADOTable::ApplyMaster(const AnsiString& name) { table_->SetMasterSource(MasterByName(name)); }

void TvrADOTable::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrADODataset::SetPropertyValue(name, value);
  const AnsiString n = UpperCase(name);
  if (n == "INDEXNAME") SetIndex(value.AsString());
  else if (n == "MASTERSOURCE") ApplyMaster(value.AsString());
  else if (n == "MASTERFIELDS") table_->SetMasterFields(value.AsString());
  else if (n == "TABLENAME") {
    table_->Close();
    table_->TableName = value.AsString();
  }
}

Variant TvrADOTable::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrADODataset::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const AnsiString n = UpperCase(name);
  if (n == "INDEXNAME") return Variant(indexName_);
  if (n == "MASTERSOURCE") return Variant(MasterName(table_->MasterSource()));
  if (n == "MASTERFIELDS") return Variant(table_->MasterFields());
  if (n == "TABLENAME") return Variant(table_->TableName);
  return base;
}

void TvrADOTable::ListProperties() {
  TvrADODataset::ListProperties();
  auto joined = [](TStringList& names) {
    names.Sort();
    return EnumNameList(names);
  };
  if (!table_->TableName.empty()) {
    // An error of the database leaves the names gathered before it.
    try {
      table_->RefreshIndexDefs();
    } catch (const Exception&) {
    }
    TStringList names;
    for (const TIndexDef& d : table_->IndexDefs()) names.Add(d.Name);
    AddEnumProperty("IndexName", joined(names), Variant());
  }
  AddProperty("MasterFields", ptEditor | ptOneObject, [this] {
    // The link needs the master data set that MasterSource names.
    if (MasterDataSet()) RunEditor("MasterFields");
  });
  {
    TStringList names;
    HostDataSetNames(names, table_);
    AddEnumProperty("MasterSource", EnumNameList(names), Variant());
  }
  TStringList tables;
  if (TADOConnection* c = table_->Connection()) {
    try {
      c->GetTableNames(tables);
    } catch (const Exception&) {
    }
  }
  AddEnumProperty("TableName", joined(tables), Variant());
}

void TvrADOTable::SaveToStream(TStream& s) {
  RecordSubFormat = kADORecordSubFormat;
  TvrADODataset::SaveToStream(s);
  WriteString(s, DatabaseName());
  WriteString(s, table_->Filter());
  WriteString(s, indexName_);
  WriteString(s, table_->MasterFields());
  WriteString(s, MasterName(table_->MasterSource()));
  WriteString(s, table_->TableName);
  WriteBool(s, table_->Active());
  WriteBool(s, table_->EnableBCD);
  WriteFields(s);
}

void TvrADOTable::LoadFromStream(TStream& s) {
  Deferred.Clear();
  TvrADODataset::LoadFromStream(s);
  const AnsiString database = ReadString(s);
  Deferred.SetVariable("DataBase", Variant(database));
  SetDatabaseName(database);
  ReadFilter(s);
  SetIndex(ReadString(s));
  table_->SetMasterFields(ReadString(s));
  const AnsiString master = ReadString(s);
  Deferred.SetVariable("MasterSource", Variant(master));
  ApplyMaster(master);
  table_->TableName = ReadString(s);
  ReadActive(s);
  ReadEnableBCD(s);
  ReadFields(s);
  OpenDeferred();
}

}  // namespace vr
