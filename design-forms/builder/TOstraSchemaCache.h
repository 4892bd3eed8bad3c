// The schema cache of a database connection: the tables, views and stored
// procedures of the connection listed once and kept with the connection
// object (TOstraDataBase::TableCache and ProcedureCache), so that the SQL
// builder, its table windows and the stored-procedure dialog can list
// names, resolve qualified table names and ask for a table's columns
// without reading the database's catalogue every time.
//
// The lists come from the data layer's ODBC catalogue calls (tables and
// views, procedures, columns). A cache is filled on first use and read
// again only while the connection's RefreshSchema is set. Tables and
// procedures are listed from the connection's current default database
// (TOstraDataBase::CurrentDefaultDatabase) when it names one. Catalogue errors
// reach the caller, but for the column query: a qualified query that fails
// is asked again with the bare name.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TClientDataSet;
class TOstraDataBase;
class TStringList;

// Longest text of a record's fields (longer values are cut).
inline constexpr size_t kSchemaTextLimit = 255;

// One table, view or procedure.
class TOstraTableInfo : public TObject {
 public:
  VR_CLASS_NAME(TOstraTableInfo)
  AnsiString Type;      // TABLE_TYPE in upper case ("TABLE", "VIEW", "SYSTEM TABLE"); empty for procedures
  AnsiString Name;
  AnsiString Catalog;
  AnsiString Schema;
  AnsiString NameWithoutCatalog;  // QualifiedName(true)
  AnsiString FullName;            // QualifiedName(false)

  // The name, with the schema and "." before it when there is one, and,
  // unless withoutCatalog, the catalog and "." before that when it is not
  // empty and no file path (holds no "\"). Just the name while
  // noneDataBaseName (the designer option SQL_NoneDataBaseName) is on.
  AnsiString QualifiedName(bool withoutCatalog, bool noneDataBaseName) const;
  void Clear();
};

// The cache list type of the connection object: owning, in cache order.
using TOstraTableObject = std::vector<std::unique_ptr<TObject>>;

// The designer option SQL_NoneDataBaseName as the globals hold it (off when
// the library has none).
bool NoneDataBaseNameOption();

// Fills the table cache when needed (RefreshSchema set, or empty) with the
// tables and views (and system tables when includeSystem) in catalog,
// schema, name order; then appends every record's name without catalog to
// names. A cache filled earlier is reused whatever includeSystem was then.
void LoadTableNames(TOstraDataBase& connection, TStringList& names, bool includeSystem);
// Fills the procedure cache when needed.
void LoadProcedureNames(TOstraDataBase& connection);
// Appends the column names of one table in the order the database gives
// them. tableKey "a.b.c.d" is catalog a, schema b, table c.d; "b.t" schema b,
// table t; "t" the table alone.
void LoadColumnNames(TOstraDataBase& connection, const AnsiString& tableKey, TStringList& names);

void ListNames(const TOstraTableObject& list, TStringList& names);
int CountNames(const TOstraTableObject& list);
// The record at an index, or the first record whose full name, name without
// catalog or name (in that order) equals the text without regard to case
// (with SQL_NoneDataBaseName on, the text reduced to its last part first);
// a cleared record and false when none matches or the key is neither.
bool FindSchemaRecord(const TOstraTableObject& list, const Variant& key, TOstraTableInfo& record);
void AddSchemaRecord(TOstraTableObject& list, const AnsiString& catalog, const AnsiString& schema,
                     const AnsiString& type, const AnsiString& name);

// How the cache opens a catalogue list on a connection: the data layer's
// call. Replaceable so that a test can make one query fail as a database
// would.
using TSchemaOpener =
    std::function<void(TOstraDataBase&, int schema, const std::vector<Variant>& restrictions, TClientDataSet& into)>;
TSchemaOpener& SchemaOpener();

}  // namespace vr
