// TADOTable: every row of one table.
#pragma once

#include "platform/data/TCustomADODataSet.h"

namespace vr {

class TADOTable : public TCustomADODataSet {
 public:
  VR_CLASS_NAME(TADOTable)
  using TCustomADODataSet::TCustomADODataSet;
  // The table's name, optionally schema-qualified (plain or quoted parts).
  AnsiString TableName;
  // Fills IndexDefs with the indexes the database has on the table, each
  // with its columns in order (opens the connection).
  void RefreshIndexDefs();

 protected:
  AnsiString CommandSql(std::vector<TParameter*>& markers) override;
};

}  // namespace vr
