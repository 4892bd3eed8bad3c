// The ODBC plumbing shared by the connection, the data sets and the schema
// lists: the process's environment handle, text conversion at the ODBC edge,
// diagnostics, and a statement that binds parameters and fetches a whole
// result into field definitions and rows.
//
// Internal to platform/data: nothing outside includes the ODBC headers.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "platform/data/TField.h"
#include "platform/data/TParameters.h"

namespace vr::odbc {

// An ODBC 3 environment. A driver keeps the connections of an environment
// in a list of its own that it does not guard (the SQLite driver's, when
// two threads connect at once, ends up a loop that its next connect never
// leaves), and the driver manager gives each environment a driver
// environment of its own. So each thread makes its connections in an
// environment of its own, and the threads never meet in a driver's list;
// everything else a connection does runs side by side anyway.
struct TEnvironment {
  TEnvironment();  // EDatabaseError when the driver manager refuses
  ~TEnvironment();
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

  SQLHENV Handle = SQL_NULL_HENV;
  // Held while a connection of this environment is made or ended (its
  // handle allocated and connected, or disconnected and freed): a
  // connection made on one thread may be ended on another.
  std::mutex Lock;
};

// This thread's environment, made on first use. An open connection keeps
// the environment it was made in for as long as it is open; the thread's
// reference goes when the thread ends.
std::shared_ptr<TEnvironment> ThreadEnvironment();
// This thread's environment's handle.
SQLHENV Environment();

// CP936 to the driver's wide text and back; characters CP936 cannot hold
// become '?'.
std::u16string Wide(std::string_view cp936);
AnsiString Narrow(const SQLWCHAR* text, size_t length);

// Whether the driver of a connection has the wide-character entry points.
// One without them (the SQLite driver) gets wide text converted by the
// driver manager, which cuts a character beyond the basic plane (a
// surrogate pair) from SQL text; it reads UTF-8 text as it is.
bool DriverTakesWideText(SQLHDBC dbc);
// Whether the driver of a connection is the SQLite 3 driver, whose narrow
// text (SQL_C_CHAR) is the database's own UTF-8, as stored: reading it so
// spares the driver widening every text. The driver widens well-formed
// UTF-8 up to U+FFFFF exactly; past that, and bytes that are no UTF-8, it
// widens in a way of its own, which a text read as wide text keeps.
bool DriverGivesUtf8Text(SQLHDBC dbc);
// The system text of a text value such a driver gave as UTF-8, into out;
// false, with out untouched, when the value is to be read again as wide
// text, which is then the answer: bytes that are no well-formed UTF-8, a
// character past U+FFFFF (lead byte F4), or one that has no system form.
bool DriverUtf8TextValue(std::string_view text, Variant& out);
// The value of a number such a driver gave as its text (it holds every value
// as text, and its own parse into a C type costs more than ours): a 64-bit
// integer (`integer`) or a double, into out; false, with out untouched, for
// anything but the plain forms it writes, "-12" and "-1.5e-07", which are
// then read again in their C type. A plain decimal parses to the one nearest
// double, as the driver's strtod gives it.
bool DriverNumberTextValue(std::string_view text, bool integer, Variant& out);
// Runs SQL text on a statement: UTF-16 when `wide`, else UTF-8 bytes.
SQLRETURN ExecDirect(SQLHSTMT statement, std::string_view cp936, bool wide);
// Prepares SQL text on a statement without running it, as ExecDirect gives it.
SQLRETURN Prepare(SQLHSTMT statement, std::string_view cp936, bool wide);

// The diagnostic records of a handle as one text ("[state] message; ...").
AnsiString Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

class Statement {
 public:
  explicit Statement(SQLHDBC dbc);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT Handle() const { return stmt_; }
  // Raises EDatabaseError "<what>: <diagnostics>" unless rc succeeded.
  void Check(SQLRETURN rc, const AnsiString& what);

  void SetTimeout(int seconds);
  void SetMaxRows(int rows);
  // Asks for a static cursor, which a driver that steps through results
  // (see SQLiteStringSteps) runs whole when the statement is executed: it
  // would otherwise run a statement that starts with WITH only as far as
  // rows are fetched, and a "WITH ... INSERT" run for its effect not at all.
  void RunWhole();
  // Binds one parameter per marker, in marker order.
  void BindParameters(const std::vector<TParameter*>& markers);
  // Copies output values back into their parameters (after the results).
  void CollectOutputs();
  // Columns of the current result (0 when the statement gave none).
  int ResultColumns();
  // Whether a column of the current (or prepared) result is described only
  // as the SQLite driver describes a column without a declared type while
  // it steps: a "varchar" of 255 characters. Holding the whole result, the
  // driver types such a column from its first row instead.
  bool HasColumnOfNoDeclaredType();
  // Fetches every row of the current result (at most maxRows when positive).
  void FetchAll(std::vector<TFieldDef>& defs, std::vector<std::vector<Variant>>& rows, int maxRows, bool enableBCD);
  // The same, handing each row to `row` as it is fetched (defs are complete
  // before the first row), so no copy of the whole result is held.
  void FetchRows(std::vector<TFieldDef>& defs, int maxRows, bool enableBCD,
                 const std::function<void(std::vector<Variant>& row)>& row);
  // Moves past the remaining results (drivers fill output parameters then).
  void SkipResults();

 private:
  struct ParamBuffer;
  // Reads one column of the current row with SQLGetData (texts and bytes of
  // any length, in chunks).
  void ReadColumn(SQLUSMALLINT column, const TFieldDef& def, Variant& out, std::vector<char16_t>& wbuf,
                  std::string& bbuf);
  // The rows one at a time, every value read with SQLGetData.
  void FetchOneByOne(const std::vector<TFieldDef>& defs, int maxRows,
                     const std::function<void(std::vector<Variant>& row)>& add);
  // The rows in blocks of bound columns (SQL_ATTR_ROW_ARRAY_SIZE); false,
  // before any row is fetched, when the result or the driver does not allow it.
  bool FetchInBlocks(const std::vector<TFieldDef>& defs, int maxRows,
                     const std::function<void(std::vector<Variant>& row)>& add);
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  std::vector<std::unique_ptr<ParamBuffer>> params_;
};

}  // namespace vr::odbc
