// The data sets over a database connection: the common base
// (TCustomADODataSet) and its three kinds, the query (TADOQuery), the stored
// procedure (TADOStoredProc) and the table (TADOTable).
//
// Opening runs the command with its parameters bound and fetches the whole
// result into memory; the data set then walks, sorts, filters and follows a
// master like any other. Parameter values are always bound, never spliced
// into the command. These data sets are read-only.
#pragma once

#include "platform/data/TDataSet.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/TStringList.h"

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
  void Notification(TComponent* c, TOperation op) override;
  // Without MasterFields, a master source feeds the parameters: the command
  // runs again whenever the master moves.
  void MasterChanged() override;

 private:
  void Run(bool wantResult);
  TADOConnection* connection_ = nullptr;
  TParameters parameters_;
  long long rowsAffected_ = -1;
};

class TADOQuery : public TCustomADODataSet {
 public:
  VR_CLASS_NAME(TADOQuery)
  using TCustomADODataSet::TCustomADODataSet;

  const TStringList& SQL() const { return sql_; }
  // Sets the SQL text (closing the query); with ParamCheck the parameters are
  // made anew from its ":name" markers, keeping the values of names that stay.
  void SetSQL(const AnsiString& text);
  AnsiString SQLText() const { return sql_.Text(); }
  bool ParamCheck = true;
  // The master whose current record gives the values of the input
  // parameters named like its fields; the query runs again when it moves.
  TDataSource* DataSource() const { return MasterSource(); }
  void SetDataSource(TDataSource* source) { SetMasterSource(source); }
  // Runs a statement that gives no rows; rows affected.
  long long ExecSQL();

 protected:
  AnsiString CommandSql(std::vector<TParameter*>& markers) override;

 private:
  TStringList sql_;
};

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

class TADOTable : public TCustomADODataSet {
 public:
  VR_CLASS_NAME(TADOTable)
  using TCustomADODataSet::TCustomADODataSet;
  // The table's name, optionally schema-qualified (plain or quoted parts).
  AnsiString TableName;

 protected:
  AnsiString CommandSql(std::vector<TParameter*>& markers) override;
};

// Checks a possibly qualified object name: parts separated by '.', each
// plain (letters, digits, '_', '$', '#', '@', double-byte characters) or
// quoted whole with "...", [...] or `...`. EDatabaseError otherwise, so a
// name can never carry other SQL.
AnsiString CheckedObjectName(std::string_view name);

}  // namespace vr
