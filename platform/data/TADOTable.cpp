// Tables.
#include "platform/data/TADOTable.h"

#include "platform/data/OdbcSupport.h"
#include "platform/data/TADOConnection.h"

namespace vr {

// Reads a whole table and, on request, lists its indexes. Both paths pass the name through
// CheckedObjectName first, because a table name cannot be bound like a value. The index list comes
// from the driver's catalog, apart from the data set's own open, and fills the definitions that
// the base class looks up when an index is chosen by name.
AnsiString TADOTable::CommandSql(std::vector<TParameter*>&) {
  if (Trim(TableName).empty()) DatabaseError("No table name");
  return "SELECT * FROM " + CheckedObjectName(Trim(TableName));
}

void TADOTable::RefreshIndexDefs() {
  TADOConnection* c = Connection();
  if (!c) DatabaseError("Missing Connection");
  const AnsiString name = CheckedObjectName(Trim(TableName));
  c->Open();
  // The table's name and, when qualified, its schema (quotes taken off).
  auto unquote = [](AnsiString s) {
    // The catalog call takes bare names, so [Order] becomes Order.
    if (s.size() >= 2 && (s[0] == '"' || s[0] == '[' || s[0] == '`')) s = s.substr(1, s.size() - 2);
    return s;
  };
  AnsiString schema, table = name;
  if (const size_t dot = name.rfind('.'); dot != AnsiString::npos) {
    schema = unquote(name.substr(0, dot));
    table = name.substr(dot + 1);
  }
  table = unquote(table);
  std::vector<TFieldDef> defs;
  std::vector<std::vector<Variant>> rows;
  try {
    odbc::Statement st(static_cast<SQLHDBC>(c->Handle()));
    // Both wide strings must outlive the call below, which is given pointers into them.
    std::u16string ws = odbc::Wide(schema), wt = odbc::Wide(table);
    SQLRETURN rc = SQLStatisticsW(st.Handle(), nullptr, 0,
                                  schema.empty() ? nullptr : reinterpret_cast<SQLWCHAR*>(ws.data()),
                                  static_cast<SQLSMALLINT>(ws.size()), reinterpret_cast<SQLWCHAR*>(wt.data()),
                                  static_cast<SQLSMALLINT>(wt.size()), SQL_INDEX_ALL, SQL_QUICK);
    st.Check(rc, "Cannot list the indexes of " + name);
    st.FetchAll(defs, rows, 0, false);
  } catch (const EDatabaseError& e) {
    DatabaseError(c->Scrub(e.Message()));
  }
  // Columns: 6 INDEX_NAME, 7 TYPE, 9 COLUMN_NAME, 10 ASC_OR_DESC, 4 NON_UNIQUE.
  std::vector<TIndexDef>& out = IndexDefs();
  // Cleared only once the rows are in, so a failed listing leaves the old definitions.
  out.clear();
  for (const auto& row : rows) {
    if (row.size() < 10 || row[5].IsNullOrEmpty() || row[8].IsNullOrEmpty()) continue;  // table statistics
    const AnsiString index = row[5].AsString(), column = row[8].AsString();
    TIndexDef* def = nullptr;
    // There is one row per index column: two rows for IX with columns A and B become one
    // definition with fields A;B.
    for (TIndexDef& d : out)
      if (d.Name == index) def = &d;
    if (!def) {
      out.push_back({index, {}, {}, 0});
      // Good for this row only, as a later push_back can move the definitions.
      def = &out.back();
    }
    def->Fields += (def->Fields.empty() ? "" : ";") + column;
    if (!row[9].IsNullOrEmpty() && row[9].AsString() == "D")
      def->DescFields += (def->DescFields.empty() ? "" : ";") + column;
  }
}

}  // namespace vr
