// TADOConnection: a database connection by connection string, over ODBC.
//
// The stored string (ADO form) is translated to an ODBC driver string when
// the connection opens (see ConnectionString.h). The driver is never allowed
// to prompt. Errors name the connection by its masked string: a password
// never reaches a message.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/TComponent.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TClientDataSet;
class TCustomADODataSet;
class TStringList;

// Schema lists, numbered as stored designs and callers know them.
enum TSchemaInfo : int {
  siColumns = 4,
  siProcedures = 16,
  siTables = 20,
  siProcedureParameters = 26,
};

class TADOConnection : public TComponent {
 public:
  VR_CLASS_NAME(TADOConnection)
  explicit TADOConnection(TComponent* owner = nullptr);
  ~TADOConnection() override;

  const AnsiString& ConnectionString() const { return connectionString_; }
  // Closes an open connection first.
  void SetConnectionString(const AnsiString& s);
  // Relative data-link file names are read from this folder.
  AnsiString BaseFolder;
  bool LoginPrompt = false;  // kept for stored designs; the driver never prompts
  int ConnectionTimeout = 15;
  int CommandTimeout = 30;
  // Refuse to connect to an SQLite database file that does not exist (the
  // driver would create an empty one, and the queries fail far from the
  // cause): set by the programs that only ever read a database; tools that
  // make a database leave it off.
  bool ExistingDatabaseOnly = false;
  // Over the SQLite 3 driver, a string that does not name StepAPI connects
  // stepping through results (SQLiteSteppingString): rows then come as the
  // driver reaches them instead of after it has held the whole result. Set
  // by a caller that has seen that no column of its queries would change
  // type by it (TCustomADODataSet::TypesKeptStepping).
  bool PreferStepping = false;
  std::function<void(TADOConnection&)> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

  // EDatabaseError "Cannot connect to <masked string>: <reason>". Kinds
  // that wrap the connect step (a progress window) override and call these.
  virtual void Open();
  virtual void Close();
  bool Connected() const;
  void SetConnected(bool v) { v ? Open() : Close(); }
  // The connection string with its secrets masked, for messages.
  AnsiString DisplayName() const;

  // A transaction over the open connection: statements after BeginTrans
  // are kept only by CommitTrans; RollbackTrans undoes them. Both end it.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return inTransaction_; }

  // Runs a statement without parameters; rows affected (-1 when unknown).
  long long Execute(const AnsiString& sql);

  // Schema lists. A restriction that is Null or empty does not restrict;
  // they are, in order: tables (catalog, schema, name, type), columns
  // (catalog, schema, table, column), procedures (catalog, schema, name),
  // procedure parameters (catalog, schema, procedure, parameter). Column
  // names follow the stored designs' names (TABLE_CATALOG, TABLE_SCHEMA,
  // TABLE_NAME, TABLE_TYPE, COLUMN_NAME, PROCEDURE_NAME, PARAMETER_NAME, ...).
  void OpenSchema(TSchemaInfo schema, const std::vector<Variant>& restrictions, TClientDataSet& into);
  // Names of tables and views (with system tables when asked), sorted.
  void GetTableNames(TStringList& list, bool systemTables = false);
  void GetProcedureNames(TStringList& list);
  // Column names of a table, in column order.
  void GetFieldNames(const AnsiString& table, TStringList& list);

  // Used by data sets: the ODBC connection handle of the open connection.
  void* Handle() const;
  // How SQL text goes to the open connection's driver: as wide characters,
  // or as UTF-8 to a driver without the wide entry points (see
  // odbc::DriverTakesWideText).
  bool TakesWideSqlText() const;
  // The driver steps through a result as its rows are fetched (the SQLite
  // driver, see SQLiteStringSteps); a statement run for its effect then
  // asks for odbc::Statement::RunWhole.
  bool StepsThroughResults() const;
  // It does so because PreferStepping asked, not its string.
  bool StepsByPreference() const;
  // Takes whole every result still being fetched beside a walk (see
  // TCustomADODataSet::FetchBeside); Handle does so first.
  void FinishFetches() const;
  void RegisterDataSet(TCustomADODataSet* ds);
  void UnregisterDataSet(TCustomADODataSet* ds);
  // Replaces the password's text in a driver message.
  AnsiString Scrub(const AnsiString& message) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  AnsiString connectionString_;
  std::vector<TCustomADODataSet*> dataSets_;
  bool inTransaction_ = false;
  // Ends the savepoint that is a stepping driver's transaction, keeping
  // what it changed or not.
  void EndSavepoint(bool keep);
};

}  // namespace vr
