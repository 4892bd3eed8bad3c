// TADOStoredProc: a stored procedure call with parameter directions.
#pragma once

#include "platform/data/TCustomADODataSet.h"

namespace vr {

class TADOStoredProc : public TCustomADODataSet {
 public:
  VR_CLASS_NAME(TADOStoredProc)
  using TCustomADODataSet::TCustomADODataSet;

  // The procedure's name, optionally schema-qualified; a ";n" group number
  // is accepted and dropped. Only names (plain or quoted) are accepted.
  AnsiString ProcedureName;
  // Calls the procedure; output parameters get their values.
  void ExecProc();

 protected:
  AnsiString CommandSql(std::vector<TParameter*>& markers) override;
};

}  // namespace vr
