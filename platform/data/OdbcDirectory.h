// What the ODBC driver manager and an open connection say about the
// databases around them: the installed drivers and data sources (for the
// connection-string builder), and the catalogues a connection can reach
// with the one it starts in (for the connection editor's catalogue list).
//
// The lists come straight from the driver manager and the driver, in their
// order; nothing is cached. Names are CP936 text like every other text of
// the data layer.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TADOConnection;

// The drivers the driver manager knows (odbcinst.ini), in its order.
std::vector<AnsiString> OdbcDriverNames();
// The data sources of the user and of the system (odbc.ini), in the driver
// manager's order, each name once.
std::vector<AnsiString> OdbcDataSourceNames();

// The catalogues of an open connection: SQLTables with SQL_ALL_CATALOGS,
// the first column of each row, in rowset order (empty and null names
// dropped). EDatabaseError when the connection is closed or the driver
// refuses.
std::vector<AnsiString> CatalogNames(TADOConnection& connection);
// The catalogue an open connection works in (SQL_ATTR_CURRENT_CATALOG);
// empty when the driver does not say. EDatabaseError when it is closed.
AnsiString CurrentCatalog(TADOConnection& connection);
// Makes catalog the one an open connection works in; false when the driver
// does not take it (a driver with one catalogue only). EDatabaseError when
// the connection is closed.
bool SetCurrentCatalog(TADOConnection& connection, const AnsiString& catalog);

}  // namespace vr
