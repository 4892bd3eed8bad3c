// TCustomADODataSet: the base of the data sets over a database connection
// (query, stored procedure, table).
//
// Opening runs the command with its parameters bound and fetches the whole
// result into memory; the data set then walks, sorts, filters and follows a
// master like any other. Parameter values are always bound, never spliced
// into the command. These data sets are read-only.
#pragma once

#include "platform/data/TDataSet.h"
#include "platform/data/TParameters.h"

namespace vr {

class TADOConnection;

class TCustomADODataSet : public TDataSet {
 public:
  VR_CLASS_NAME(TCustomADODataSet)
  explicit TCustomADODataSet(TComponent* owner = nullptr);
  ~TCustomADODataSet() override;

  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* c);
  TParameters& Parameters() { return parameters_; }
  int MaxRecords = 0;      // 0: every row
  bool EnableBCD = true;   // decimal columns as BCD fields; off: float fields
  int CommandTimeout = 30;
  // Rows the last ExecSQL/ExecProc changed (-1 when the driver does not say).
  long long RowsAffected() const { return rowsAffected_; }

 protected:
  // The ODBC command text and, per '?' marker in order, the parameter it binds.
  virtual AnsiString CommandSql(std::vector<TParameter*>& markers) = 0;
  void InternalOpen() override;
  // Runs the command without keeping a result.
  void Execute();
  // Without MasterFields, a master source feeds the parameters: the command
  // runs again whenever the master moves.
  void MasterChanged() override;

 private:
  void Run(bool wantResult);
  TADOConnection* connection_ = nullptr;
  TParameters parameters_;
  long long rowsAffected_ = -1;
};

// Checks a possibly qualified object name: parts separated by '.', each
// plain (letters, digits, '_', '$', '#', '@', double-byte characters) or
// quoted whole with "...", [...] or `...`. EDatabaseError otherwise, so a
// name can never carry other SQL.
AnsiString CheckedObjectName(std::string_view name);

}  // namespace vr
