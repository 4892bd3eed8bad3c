// Connections over ODBC and the schema lists.
#include "platform/data/TADOConnection.h"

#include <locale.h>

#include <algorithm>

#include "platform/data/ConnectionString.h"
#include "platform/data/OdbcSupport.h"
#include "platform/data/TCustomADODataSet.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/TStringList.h"

namespace vr {

struct TADOConnection::Impl {
  SQLHDBC dbc = SQL_NULL_HDBC;
  std::shared_ptr<odbc::TEnvironment> env;  // the one dbc was made in; null while closed
  std::vector<AnsiString> secrets;  // the credentials of the open connection, for scrubbing messages
  bool wideText = true;  // the driver has the wide entry points
  // The SQLite driver steps through results when its string asks
  // (SQLiteStringSteps), which it does only outside a transaction of its
  // own: a transaction is then a savepoint of the connection's, kSavepoint.
  bool stepping = false;
  bool stepsByPreference = false;  // stepping came of PreferStepping
};

namespace {
constexpr const char* kSavepoint = "vessa_transaction";
}  // namespace

TADOConnection::TADOConnection(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {}

TADOConnection::~TADOConnection() {
  for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(dataSets_)) ds->SetConnection(nullptr);
  try {
    Close();
  } catch (...) {
  }
}

void TADOConnection::SetConnectionString(const AnsiString& s) {
  if (s == connectionString_) return;
  Close();
  connectionString_ = s;
}

bool TADOConnection::Connected() const { return impl_->dbc != SQL_NULL_HDBC; }

void* TADOConnection::Handle() const {
  // The driver runs one command of a connection at a time: a fetch still
  // running beside a data set's walk is taken whole before the handle is
  // used for anything else.
  FinishFetches();
  return impl_->dbc;
}

void TADOConnection::FinishFetches() const {
  for (TCustomADODataSet* ds : dataSets_) ds->FetchAllRows();
}

bool TADOConnection::TakesWideSqlText() const { return impl_->wideText; }

AnsiString TADOConnection::DisplayName() const {
  AnsiString masked = MaskConnectionString(connectionString_);
  return masked.empty() ? (Name().empty() ? AnsiString("(no connection string)") : Name()) : masked;
}

namespace {

// A driver's message with every credential of the connection taken out,
// wherever it repeats them, and credential-like keys masked.
AnsiString ScrubText(AnsiString message, const std::vector<AnsiString>& secrets) {
  for (const auto& s : secrets) message = StringReplaceAll(message, s, kMaskedSecret);
  return MaskCredentials(message);
}

}  // namespace

AnsiString TADOConnection::Scrub(const AnsiString& message) const { return ScrubText(message, impl_->secrets); }

namespace {

// Gives this thread a UTF-8 character type for as long as it lives. The
// locale is made once for the process and never freed: making and freeing
// one maps and unmaps its data every time, which every thread of the
// process waits for.
class Utf8CtypeScope {
 public:
  Utf8CtypeScope() : utf8_(Utf8Ctype()) {
    if (utf8_) old_ = uselocale(utf8_);
  }
  ~Utf8CtypeScope() {
    if (utf8_) uselocale(old_);
  }
  Utf8CtypeScope(const Utf8CtypeScope&) = delete;
  Utf8CtypeScope& operator=(const Utf8CtypeScope&) = delete;

 private:
  static locale_t Utf8Ctype() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8;
  }

  locale_t utf8_;
  locale_t old_ = nullptr;
};

}  // namespace

void TADOConnection::Open() {
  if (Connected()) return;
  if (BeforeConnect) BeforeConnect(*this);
  AnsiString odbcString;
  try {
    odbcString = TranslateConnectionString(connectionString_, BaseFolder);
  } catch (const EDatabaseError& e) {
    throw EDatabaseError("Cannot connect to " + DisplayName() + ": " + e.Message());
  }
  // Connecting would create a missing SQLite file: the queries would then
  // fail on an empty database, far from the cause.
  if (const AnsiString problem = ExistingDatabaseOnly ? SQLiteDatabaseProblem(odbcString) : AnsiString();
      !problem.empty())
    throw EDatabaseError("Cannot connect to " + DisplayName() + ": " + problem);
  const bool askedToStep = SQLiteStringSteps(odbcString);
  if (PreferStepping) odbcString = SQLiteSteppingString(odbcString);
  const bool stepping = SQLiteStringSteps(odbcString);
  std::vector<TConnectionItem> items = ParseConnectionString(odbcString);
  std::vector<AnsiString> secrets;
  for (const auto& it : items)
    if (IsSecretConnectionKey(it.Key) && !it.Value.empty()) secrets.push_back(it.Value);

  // The driver manager hands the text of a driver without wide-character
  // entry points (the SQLite driver) over in the character set of the
  // locale it finds at connect time; without this it would be ASCII, and
  // every other character of a statement, a column name or a value would be
  // cut to its low byte. UTF-8 is what those drivers read, whatever LANG is.
  Utf8CtypeScope utf8;
  SQLHDBC dbc = SQL_NULL_HDBC;
  std::shared_ptr<odbc::TEnvironment> environment = odbc::ThreadEnvironment();
  SQLHENV env = environment->Handle;
  std::u16string w = odbc::Wide(odbcString);
  SQLRETURN rc = SQL_ERROR;
  AnsiString why;
  {
    std::lock_guard<std::mutex> hold(environment->Lock);
    if (!odbc::Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
      throw EDatabaseError("Cannot connect to " + DisplayName() + ": " + odbc::Diagnostics(SQL_HANDLE_ENV, env));
    if (ConnectionTimeout > 0)
      SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(ConnectionTimeout)), 0);
    SQLWCHAR outText[1024];
    SQLSMALLINT outLen = 0;
    rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(w.data()), SQL_NTS, outText, 1024, &outLen,
                           SQL_DRIVER_NOPROMPT);
    if (!odbc::Succeeded(rc)) {
      why = odbc::Diagnostics(SQL_HANDLE_DBC, dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
  }
  std::fill(w.begin(), w.end(), u'\0');
  if (!odbc::Succeeded(rc)) {
    why = ScrubText(why, secrets);
    throw EDatabaseError("Cannot connect to " + DisplayName() + ": " + why);
  }
  impl_->dbc = dbc;
  impl_->env = std::move(environment);
  impl_->secrets = std::move(secrets);
  impl_->wideText = odbc::DriverTakesWideText(dbc);
  impl_->stepping = stepping;
  impl_->stepsByPreference = stepping && !askedToStep;
  if (AfterConnect) AfterConnect(*this);
}

void TADOConnection::Close() {
  if (!Connected()) return;
  if (BeforeDisconnect) BeforeDisconnect(*this);
  for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(dataSets_)) ds->Close();
  // Closing never keeps what an open transaction changed.
  if (inTransaction_) {
    if (impl_->stepping) {
      try {
        RollbackTrans();
      } catch (const EDatabaseError&) {
        // The connection goes; SQLite drops what its transaction changed.
      }
    } else {
      SQLEndTran(SQL_HANDLE_DBC, impl_->dbc, SQL_ROLLBACK);
    }
  }
  inTransaction_ = false;
  {
    std::lock_guard<std::mutex> hold(impl_->env->Lock);
    SQLDisconnect(impl_->dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, impl_->dbc);
  }
  impl_->dbc = SQL_NULL_HDBC;
  impl_->env.reset();
  impl_->secrets.clear();
  if (AfterDisconnect) AfterDisconnect(*this);
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* ds) {
  if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) dataSets_.push_back(ds);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* ds) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

void TADOConnection::BeginTrans() {
  Open();
  if (inTransaction_) return;
  SQLHDBC dbc = static_cast<SQLHDBC>(Handle());
  if (impl_->stepping) {
    try {
      Execute(AnsiString("SAVEPOINT ") + kSavepoint);
    } catch (const EDatabaseError& e) {
      throw EDatabaseError("Cannot begin a transaction: " + e.Message());
    }
    inTransaction_ = true;
    return;
  }
  if (!odbc::Succeeded(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    throw EDatabaseError(Scrub("Cannot begin a transaction: " + odbc::Diagnostics(SQL_HANDLE_DBC, dbc)));
  inTransaction_ = true;
}

namespace {
// Ends the open transaction `how` (SQL_COMMIT or SQL_ROLLBACK) and turns
// automatic commits on again.
void EndTransaction(const TADOConnection& conn, SQLSMALLINT how, bool& inTransaction, const char* what) {
  if (!conn.Connected() || !inTransaction) return;
  inTransaction = false;
  SQLHDBC dbc = static_cast<SQLHDBC>(conn.Handle());
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, how);
  AnsiString why = odbc::Succeeded(rc) ? AnsiString() : odbc::Diagnostics(SQL_HANDLE_DBC, dbc);
  SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!why.empty()) throw EDatabaseError(conn.Scrub(AnsiString("Cannot ") + what + " the transaction: " + why));
}
}  // namespace

void TADOConnection::CommitTrans() {
  if (impl_->stepping) EndSavepoint(true);
  else EndTransaction(*this, SQL_COMMIT, inTransaction_, "commit");
}

void TADOConnection::RollbackTrans() {
  if (impl_->stepping) EndSavepoint(false);
  else EndTransaction(*this, SQL_ROLLBACK, inTransaction_, "roll back");
}

bool TADOConnection::StepsThroughResults() const { return impl_->stepping; }

bool TADOConnection::StepsByPreference() const { return impl_->stepsByPreference; }

void TADOConnection::EndSavepoint(bool keep) {
  if (!Connected() || !inTransaction_) return;
  inTransaction_ = false;
  try {
    if (!keep) Execute(AnsiString("ROLLBACK TO ") + kSavepoint);
    Execute(AnsiString("RELEASE ") + kSavepoint);
  } catch (const EDatabaseError& e) {
    throw EDatabaseError(AnsiString("Cannot ") + (keep ? "commit" : "roll back") + " the transaction: " + e.Message());
  }
}

long long TADOConnection::Execute(const AnsiString& sql) {
  Open();
  odbc::Statement st(static_cast<SQLHDBC>(Handle()));
  st.SetTimeout(CommandTimeout);
  if (impl_->stepping) st.RunWhole();
  try {
    st.Check(odbc::ExecDirect(st.Handle(), sql, impl_->wideText), "Cannot run the statement");
  } catch (const EDatabaseError& e) {
    throw EDatabaseError(Scrub(e.Message()));
  }
  SQLLEN count = -1;
  SQLRowCount(st.Handle(), &count);
  return count;
}

namespace {

// Result column names of the catalogue functions and the names callers use.
const std::pair<const char*, const char*> kSchemaColumnNames[] = {
    {"TABLE_CAT", "TABLE_CATALOG"},         {"TABLE_SCHEM", "TABLE_SCHEMA"},
    {"PROCEDURE_CAT", "PROCEDURE_CATALOG"}, {"PROCEDURE_SCHEM", "PROCEDURE_SCHEMA"},
    {"REMARKS", "DESCRIPTION"},
};

}  // namespace

void TADOConnection::OpenSchema(TSchemaInfo schema, const std::vector<Variant>& restrictions, TClientDataSet& into) {
  Open();
  odbc::Statement st(static_cast<SQLHDBC>(Handle()));
  std::vector<std::u16string> r(4);
  std::vector<bool> has(4, false);
  for (size_t i = 0; i < 4 && i < restrictions.size(); ++i) {
    if (restrictions[i].IsNullOrEmpty()) continue;
    AnsiString s = restrictions[i].AsString();
    if (s.empty()) continue;
    r[i] = odbc::Wide(s);
    has[i] = true;
  }
  auto arg = [&](size_t i) { return has[i] ? reinterpret_cast<SQLWCHAR*>(r[i].data()) : nullptr; };
  auto len = [&](size_t i) { return has[i] ? static_cast<SQLSMALLINT>(r[i].size()) : static_cast<SQLSMALLINT>(0); };
  SQLRETURN rc;
  switch (schema) {
    case siTables:
      rc = SQLTablesW(st.Handle(), arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
      break;
    case siColumns:
      rc = SQLColumnsW(st.Handle(), arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
      break;
    case siProcedures:
      rc = SQLProceduresW(st.Handle(), arg(0), len(0), arg(1), len(1), arg(2), len(2));
      break;
    case siProcedureParameters:
      rc = SQLProcedureColumnsW(st.Handle(), arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
      break;
    default:
      throw EDatabaseError("Schema list " + IntToStr(schema) + " is not supported");
  }
  std::vector<TFieldDef> defs;
  std::vector<std::vector<Variant>> rows;
  try {
    st.Check(rc, "Cannot list the schema of " + DisplayName());
    st.FetchAll(defs, rows, 0, false);
  } catch (const EDatabaseError& e) {
    throw EDatabaseError(Scrub(e.Message()));
  }
  auto rename = [&](TFieldDef& d, const char* to) {
    for (const auto& o : defs)
      if (SameText(o.Name, to)) return;  // the driver gives that column already
    d.Name = to;
  };
  for (auto& d : defs) {
    d.Required = false;
    for (const auto& [from, to] : kSchemaColumnNames)
      if (SameText(d.Name, from)) rename(d, to);
    if (schema == siProcedureParameters) {
      if (SameText(d.Name, "COLUMN_NAME")) rename(d, "PARAMETER_NAME");
      else if (SameText(d.Name, "COLUMN_TYPE")) rename(d, "PARAMETER_TYPE");
    }
  }
  into.Close();
  into.SetData(std::move(defs), std::move(rows));
}

void TADOConnection::GetTableNames(TStringList& list, bool systemTables) {
  TClientDataSet ds;
  OpenSchema(siTables, {}, ds);
  list.Clear();
  TField* name = ds.FieldByName("TABLE_NAME");
  TField* type = ds.FieldByName("TABLE_TYPE");
  for (ds.First(); !ds.Eof(); ds.Next()) {
    AnsiString t = UpperCase(type->AsString());
    if (t == "TABLE" || t == "VIEW" || (systemTables && t == "SYSTEM TABLE")) list.Add(name->AsString());
  }
  list.Sort();
}

void TADOConnection::GetProcedureNames(TStringList& list) {
  TClientDataSet ds;
  OpenSchema(siProcedures, {}, ds);
  list.Clear();
  TField* name = ds.FieldByName("PROCEDURE_NAME");
  for (ds.First(); !ds.Eof(); ds.Next()) list.Add(name->AsString());
  list.Sort();
}

void TADOConnection::GetFieldNames(const AnsiString& table, TStringList& list) {
  TClientDataSet ds;
  OpenSchema(siColumns, {Variant(), Variant(), Variant(table)}, ds);
  list.Clear();
  TField* name = ds.FieldByName("COLUMN_NAME");
  for (ds.First(); !ds.Eof(); ds.Next()) list.Add(name->AsString());
}

}  // namespace vr
