// The driver manager's lists and a connection's catalogues.
#include "platform/data/OdbcDirectory.h"

#include <algorithm>

#include "platform/data/OdbcSupport.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// The names of one of the driver manager's two enumerations: `next` is
// asked with SQL_FETCH_FIRST, then SQL_FETCH_NEXT until it says no more.
template <class Next>
std::vector<AnsiString> Enumerate(Next next) {
  std::vector<AnsiString> names;
  SQLWCHAR name[512];
  SQLWCHAR attributes[2048];
  SQLSMALLINT nameLength = 0, attributesLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    const SQLRETURN rc = next(direction, name, SQLSMALLINT(std::size(name)), &nameLength, attributes,
                              SQLSMALLINT(std::size(attributes)), &attributesLength);
    if (!odbc::Succeeded(rc)) break;  // SQL_NO_DATA ends the list; an error gives what was read
    // A name that was cut to fit reports its full length, which can exceed the buffer. The clamp
    // keeps the read inside it: 600 becomes 511, leaving out the terminator, and a negative length
    // becomes 0.
    const size_t length = std::min<size_t>(std::max<SQLSMALLINT>(nameLength, 0), std::size(name) - 1);
    AnsiString text = odbc::Narrow(name, length);
    // The linear search keeps the first occurrence and the driver manager's order, which sorting
    // or a set would lose.
    if (!text.empty() && std::find(names.begin(), names.end(), text) == names.end()) names.push_back(text);
    // Must change after the first call, as SQL_FETCH_FIRST would restart the list and the loop
    // would not end.
    direction = SQL_FETCH_NEXT;
  }
  return names;
}

// Each call on a connection gets its handle here, so a closed one raises EDatabaseError before
// ODBC is reached. The connection is only asked for the handle; callers don't free it.
SQLHDBC OpenHandle(TADOConnection& connection) {
  if (!connection.Connected()) throw EDatabaseError("The connection " + connection.DisplayName() + " is not open");
  return static_cast<SQLHDBC>(connection.Handle());
}

}  // namespace

std::vector<AnsiString> OdbcDriverNames() {
  SQLHENV env = odbc::Environment();
  return Enumerate([env](SQLUSMALLINT d, SQLWCHAR* n, SQLSMALLINT nmax, SQLSMALLINT* nlen, SQLWCHAR* a,
                         SQLSMALLINT amax, SQLSMALLINT* alen) { return SQLDriversW(env, d, n, nmax, nlen, a, amax, alen); });
}

std::vector<AnsiString> OdbcDataSourceNames() {
  SQLHENV env = odbc::Environment();
  return Enumerate([env](SQLUSMALLINT d, SQLWCHAR* n, SQLSMALLINT nmax, SQLSMALLINT* nlen, SQLWCHAR* a,
                         SQLSMALLINT amax, SQLSMALLINT* alen) {
    return SQLDataSourcesW(env, d, n, nmax, nlen, a, amax, alen);
  });
}

std::vector<AnsiString> CatalogNames(TADOConnection& connection) {
  odbc::Statement st(OpenHandle(connection));
  // The catalogue argument is the one pattern; schema and table are empty
  // strings (not null), which asks for the list of catalogues alone.
  std::u16string all = odbc::Wide(SQL_ALL_CATALOGS);
  // Passed with length 0, this gives an empty string where a null pointer would mean no
  // restriction.
  SQLWCHAR empty[1] = {0};
  std::vector<TFieldDef> defs;
  std::vector<std::vector<Variant>> rows;
  try {
    st.Check(SQLTablesW(st.Handle(), reinterpret_cast<SQLWCHAR*>(all.data()), SQLSMALLINT(all.size()), empty, 0,
                        empty, 0, empty, 0),
             "Cannot list the catalogues of " + connection.DisplayName());
    st.FetchAll(defs, rows, 0, false);
  } catch (const EDatabaseError& e) {
    // The driver's message may quote parts of the connection string, so it is rethrown only after
    // Scrub. Exceptions of other types pass through unchanged.
    throw EDatabaseError(connection.Scrub(e.Message()));
  }
  std::vector<AnsiString> names;
  for (const auto& row : rows) {
    // Column 0 of the SQLTables rowset is the catalogue name; a driver may leave it null.
    if (row.empty() || row[0].IsNull()) continue;
    AnsiString name = row[0].AsString();
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

AnsiString CurrentCatalog(TADOConnection& connection) {
  SQLHDBC dbc = OpenHandle(connection);
  SQLWCHAR buffer[1024];
  SQLINTEGER length = 0;
  const SQLRETURN rc = SQLGetConnectAttrW(dbc, SQL_ATTR_CURRENT_CATALOG, buffer, SQLINTEGER(sizeof buffer), &length);
  // A refusal by the driver and an empty answer look the same to the caller: both give an empty
  // name.
  if (!odbc::Succeeded(rc) || length <= 0) return {};
  // The attribute's length is in bytes, not characters: 12 bytes are 6 two-byte characters. A
  // longer name than the buffer holds is cut at its last place before the terminator.
  const size_t chars = std::min<size_t>(size_t(length) / sizeof(SQLWCHAR), std::size(buffer) - 1);
  return odbc::Narrow(buffer, chars);
}

bool SetCurrentCatalog(TADOConnection& connection, const AnsiString& catalog) {
  SQLHDBC dbc = OpenHandle(connection);
  std::u16string wide = odbc::Wide(catalog);
  // The length is again in bytes and leaves out the terminator, so "master" is passed as 12 with
  // two-byte characters. A refusal comes back as false, without the driver's message.
  const SQLRETURN rc = SQLSetConnectAttrW(dbc, SQL_ATTR_CURRENT_CATALOG, reinterpret_cast<SQLWCHAR*>(wide.data()),
                                          SQLINTEGER(wide.size() * sizeof(SQLWCHAR)));
  return odbc::Succeeded(rc);
}

}  // namespace vr
