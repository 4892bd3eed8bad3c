// TCustomADODataSet: the base of the data sets over a database connection
// (query, stored procedure, table).
//
// Opening runs the command with its parameters bound and fetches the whole
// result into memory; the data set then walks, sorts, filters and follows a
// master like any other. Parameter values are always bound, never spliced
// into the command. These data sets are read-only.
#pragma once

#include <memory>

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
  // Fetches the rows on a thread of its own while the data set is walked:
  // Open returns with the first rows and the walk takes the rest as it
  // reaches them, so a result walked from first to last is fetched and
  // walked side by side. Whatever needs every row (a count, the last row, a
  // filter, an index or a master range) waits for them all, and so does
  // any other command on the connection first. An error of the fetch is
  // raised where the walk reaches it.
  bool FetchBeside = false;
  // Whether the command's columns keep their types when the SQLite driver
  // steps through its result (see SQLiteStringSteps): false when one has
  // no declared type, which the driver types from the first row only when
  // it holds the whole result. Prepares the command on the open connection
  // without running it; true when it cannot be prepared (running it says
  // why) and over a connection that does not step.
  bool TypesKeptStepping();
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
  bool FetchMore() override;
  void InternalClose() override;

 private:
  struct TBesideFetch;
  void Run(bool wantResult);
  // Stops a fetch beside the walk and lets go of its statement.
  void EndBesideFetch();
  std::unique_ptr<TBesideFetch> beside_;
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
