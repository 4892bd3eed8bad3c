// TvrADOTable: every row of one database table, with a filter, an index
// and an optional master data set whose current record limits the rows to
// those whose index fields equal the master's MasterFields.
#pragma once

#include "objects/TvrADODataset.h"

namespace vr {

class TvrADOTable : public TvrADODataset {
 public:
  VR_CLASS_NAME(TvrADOTable)
  TvrADOTable();
  TvrShapedDataSet<TADOTable>& Table() { return *table_; }
  // The master data set named by MasterSource, or nothing.
  TDataSet* MasterDataSet();
  // The fields of the table's current index, in order, read with the table
  // opened and closed again (its open state is kept; errors of the
  // database pass to the caller).
  std::vector<AnsiString> DetailIndexFields();

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 protected:
  void ApplyMaster(const AnsiString& name) override;

 private:
  void SetIndex(const AnsiString& name);
  // The rows of Properties (defined here, so that they reach the parts).
  static const TvrPropertyDef PropertyRows[];
  TvrShapedDataSet<TADOTable>* table_;  // owned by the base
  AnsiString indexName_;                // as stored, also before the table opened
};

}  // namespace vr
