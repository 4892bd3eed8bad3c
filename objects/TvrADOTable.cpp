// TvrADOTable.
#include "objects/TvrADOTable.h"

#include "engine/StreamRecords.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPropertyTable.h"
#include "objects/DialogHostParts.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

namespace vr {

// Shows the rows of one database table, optionally ordered by a named index and limited by a
// master data set. The index name is held here as well as in the table component, because it is
// applied again after the index definitions have been fetched, just before each opening. The
// property rows list indexes, masters and tables by asking the database or the host form, and a
// database error while listing only shortens the list. Saving and loading go through the same
// sequence of values, with the opening as the last step of a load.
TvrADOTable::TvrADOTable()
    : TvrADODataset(std::make_unique<TvrShapedDataSet<TADOTable>>(&EngineGlobals().DialogHostForm())) {
  table_ = static_cast<TvrShapedDataSet<TADOTable>*>(&DataSet());
  table_->Shape = &Shape;
  // The index definitions come from the database, when an index is named.
  table_->BeforeOpen = [this](TDataSet&) {
    // Without a named index the definitions are not fetched, which spares a request to the
    // database.
    if (indexName_.empty()) return;
    table_->RefreshIndexDefs();
    // The name is set a second time, now that the definitions it refers to have been refreshed.
    table_->SetIndexName(indexName_);
  };
  BaseName = "Table";
}

void TvrADOTable::SetIndex(const AnsiString& name) {
  // The property and the saved record read this copy, not the component's own index name.
  indexName_ = name;
  table_->SetIndexName(name);
}

TDataSet* TvrADOTable::MasterDataSet() {
  // Null is returned when no master source is set; MasterFields uses this to decide whether its
  // editor can run.
  TDataSource* master = table_->MasterSource();
  return master ? master->DataSet() : nullptr;
}

std::vector<AnsiString> TvrADOTable::DetailIndexFields() {
  const bool wasOpen = table_->Active();
  // The index fields are read from the open table. A table that was closed is closed again below,
  // and one that was open stays open.
  table_->Open();
  std::vector<AnsiString> fields = table_->IndexFieldList();
  if (!wasOpen) table_->Close();
  return fields;
}

void TvrADOTable::ApplyMaster(const AnsiString& name) { table_->SetMasterSource(MasterByName(name)); }

namespace {
AnsiString SortedNames(TStringList& names) {
  names.Sort();
  return EnumNameList(names);
}
}  // namespace

const TvrPropertyDef TvrADOTable::PropertyRows[] = {
    // Listed once the table has a name: its indexes (an error of the
    // database leaves the names gathered before it).
    {.Name = "IndexName", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADOTable&>(o).indexName_); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { static_cast<TvrADOTable&>(o).SetIndex(v.AsString()); },
     .Flags = pdEnumByName,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto& t = *static_cast<TvrADOTable&>(o).table_;
       // Returning false means there is no list to offer: without a table name there is nothing
       // whose indexes could be fetched.
       if (t.TableName.empty()) return false;
       try {
         t.RefreshIndexDefs();
       } catch (const Exception&) {
       }
       TStringList names;
       for (const TIndexDef& d : t.IndexDefs()) names.Add(d.Name);
       l.EnumNames = SortedNames(names);
       return true;
     }},
    // The link needs the master data set that MasterSource names.
    {.Name = "MasterFields", .PropType = ptEditor | ptOneObject,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADOTable&>(o).table_->MasterFields()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TvrADOTable&>(o).table_->SetMasterFields(v.AsString());
     },
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* t = static_cast<TvrADOTable*>(&o);
       l.Editor = [t] {
         // The master is looked up when the editor is invoked, not when the row is listed, so a
         // master set in between counts.
         if (t->MasterDataSet()) t->RunEditor("MasterFields");
       };
       return true;
     }},
    {.Name = "MasterSource", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) {
       return Variant(MasterName(static_cast<TvrADOTable&>(o).table_->MasterSource()));
     },
     .Set = SetMaster,
     .Flags = pdEnumByName,
     .List = ListMasters},
    // The connection's tables, sorted; a new name closes the table.
    {.Name = "TableName", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADOTable&>(o).table_->TableName); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       auto& t = *static_cast<TvrADOTable&>(o).table_;
       // The table is closed before its name changes, so that rows of the old table are not left
       // open under the new name.
       t.Close();
       t.TableName = v.AsString();
     },
     .Flags = pdEnumByName,
     .List = [](TvrObject& o, TvrPropListing& l) {
       TStringList tables;
       // With no connection, or when it fails, the list holds what was gathered so far, possibly
       // nothing, and the property still counts as a list.
       if (TADOConnection* c = static_cast<TvrADOTable&>(o).table_->Connection()) {
         try {
           c->GetTableNames(tables);
         } catch (const Exception&) {
         }
       }
       l.EnumNames = SortedNames(tables);
       return true;
     }},
};

const TvrPropertyTable TvrADOTable::Properties =
    MakePropertyTable("TvrADOTable", &TvrADODataset::Properties, PropertyRows);

// These writes define the record; LoadFromStream has to read the same values in the same order.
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
  // This closes the data set before binding the connection, so the settings that follow are made
  // on a closed table.
  SetDatabaseName(database);
  ReadFilter(s);
  // The index arrives before the table name. That works because BeforeOpen applies it again once
  // the table is about to open.
  SetIndex(ReadString(s));
  table_->SetMasterFields(ReadString(s));
  const AnsiString master = ReadString(s);
  Deferred.SetVariable("MasterSource", Variant(master));
  // A master that comes later in the template is not found yet; its deferred name is applied again
  // after the whole report exists.
  ApplyMaster(master);
  table_->TableName = ReadString(s);
  ReadActive(s);
  ReadEnableBCD(s);
  ReadFields(s);
  // Opening comes last because filter, index, master, table name and fields must be in place by
  // then.
  OpenDeferred();
}

}  // namespace vr
