// TvrADODataset: the common base of the database table and query objects
// that a report carries on a dialog page. It owns the data set (made by the
// descendant), a data source "S<name>" that shows it and the engine data set
// "_<name>" through which bands walk it; all three live on the dialog host
// form, where names find them.
//
// The references to other objects (the connection, the master data set,
// the data sets of lookup fields) and the open state are read with the
// record but may name objects that come later in the template; they are
// kept as deferred values and applied again once the whole report exists
// (AfterLoad).
//
// Persistent fields: when the record lists data fields, the data set shows
// those columns, in that order; lookup fields are added after them, each
// taking the result field of the lookup data set's row whose lookup key
// fields equal the record's key fields.
#pragma once

#include <memory>
#include <vector>

#include "engine/TvrVariables.h"
#include "engine/TvrView.h"
#include "objects/DialogHostParts.h"
#include "objects/TvrADODatabase.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TADOTable.h"

namespace vr {

class TDataSource;
class TvrDBDataSet;
struct TvrPropListing;

// Record format that carries EnableBCD.
inline constexpr uint8_t kADORecordSubFormat = 2;

// A persistent field as the record stores it.
struct TvrPersistentField {
  uint8_t DataType = 0;  // the field type number
  AnsiString FieldName;
  bool Lookup = false;
  uint16_t Size = 0;
  // Lookup fields only.
  AnsiString KeyFields;          // fields of this data set, separated by ';'
  AnsiString LookupDataSet;      // name of the lookup data set
  AnsiString LookupKeyFields;    // its fields matched against KeyFields
  AnsiString LookupResultField;  // its field that gives the value
};

// A data field, and a lookup field taking `result` of the lookup data set's
// row whose `lookupKeys` equal this data set's `keys`.
inline TvrPersistentField DataField(TFieldType type, const AnsiString& name, uint16_t size = 0) {
  TvrPersistentField f;
  f.DataType = static_cast<uint8_t>(type);
  f.FieldName = name;
  f.Size = size;
  return f;
}
inline TvrPersistentField LookupField(TFieldType type, const AnsiString& name, uint16_t size, const AnsiString& keys,
                                      const AnsiString& dataSet, const AnsiString& lookupKeys,
                                      const AnsiString& result) {
  TvrPersistentField f = DataField(type, name, size);
  f.Lookup = true;
  f.KeyFields = keys;
  f.LookupDataSet = dataSet;
  f.LookupKeyFields = lookupKeys;
  f.LookupResultField = result;
  return f;
}

// The persistent fields of a data set and the data sets of its lookups.
struct TvrFieldShape {
  std::vector<TvrPersistentField> Fields;
  // The data set of a lookup field, by field name; nothing when unbound.
  std::function<TDataSet*(const TvrPersistentField& field)> LookupSource;
};

// A data set that takes its fields from a shape once it has fetched its
// rows (nothing changes without persistent fields).
template <class Base>
class TvrShapedDataSet : public Base {
 public:
  using Base::Base;
  TvrFieldShape* Shape = nullptr;

 protected:
  void InternalOpen() override {
    Base::InternalOpen();
    if (Shape && !Shape->Fields.empty()) Reshape();
  }

 private:
  void Reshape();
};

class TvrADODataset : public TvrNonVisualControl {
 public:
  VR_CLASS_NAME(TvrADODataset)
  ~TvrADODataset() override;

  TCustomADODataSet& DataSet() { return *dataSet_; }
  TDataSource& Source() { return *source_; }
  TvrDBDataSet& EngineDataSet() { return *engineDataSet_; }
  TComponent* WrappedComponent() override;
  TvrFieldShape Shape;
  TvrVariables Deferred;  // "DataBase", "MasterSource", "DataSource", "Active", ".<lookup field>"

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  void AfterLoad() override;
  void ShowEditor() override;

  // Binds the connection of that name (closing the data set first); a
  // name that finds no connection leaves none.
  void SetDatabaseName(const AnsiString& name);
  AnsiString DatabaseName() const;
  // The persistent fields as the fields editor edits them (the data set is
  // closed while it is open).
  // The names of the persistent fields, in order.
  std::vector<AnsiString> PersistentFieldNames() const;
  // The columns the data set's command gives, with the persistent fields
  // set aside: the data set is opened for them and closed again (errors of
  // the database pass to the caller).
  std::vector<TFieldDef> AvailableFieldDefs();
  // Adds a data field for the column; a name that is already a field (in
  // any case) is left alone. False when nothing was added.
  bool AddDataField(const TFieldDef& def);
  // Adds a lookup field; false (and nothing added) when its name is empty
  // or already a field.
  bool AddLookupField(const TvrPersistentField& field);
  // Removes the field of that name (any case); false when there is none.
  bool DeleteField(const AnsiString& name);
  // The data set of that name as the lookup field dialog and the link
  // editor find it, by the name GetComponentNames gives.
  static TDataSet* DataSetByName(const AnsiString& name);

  // The data source of the data set of that name (see FindSourceOf).
  static TDataSource* MasterByName(const AnsiString& name);
  static AnsiString MasterName(TDataSource* source);

 protected:
  explicit TvrADODataset(std::unique_ptr<TCustomADODataSet> dataSet);
  // The record parts the table and the query share.
  void ReadFilter(TStream& s);
  void ReadActive(TStream& s);
  void ReadEnableBCD(TStream& s);
  void ReadFields(TStream& s);
  void WriteFields(TStream& s);
  // Opens the data set when the deferred Active says so; an error leaves
  // it closed.
  void OpenDeferred();
  // The deferred references again, once every object exists; errors are
  // dropped and what was applied before stays.
  void ApplyDeferred();
  // The deferred master reference, by the descendant's property.
  virtual void ApplyMaster(const AnsiString& name) = 0;
  // The master row of the table and the query (MasterSource, DataSource):
  // set by name, listed with the host form's other data sets.
  static void SetMaster(TvrObject& self, const Variant& name, int32_t);
  static bool ListMasters(TvrObject& self, TvrPropListing& listing);
  void SetFilterText(const AnsiString& text);
  bool RunEditor(const AnsiString& property);

 private:
  TvrHostParts parts_;  // the three below, freed last added first
  // The rows of Properties (defined here, so that they reach the parts).
  static const TvrPropertyDef PropertyRows[];
  TCustomADODataSet* dataSet_;
  TDataSource* source_;
  TvrDBDataSet* engineDataSet_;
};

}  // namespace vr
