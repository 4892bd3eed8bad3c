// The schema cache over real connections: the SQLite ODBC driver on a
// database of the test's own, and PostgreSQL when a test server is up
// (scripts/postgres-test-server; VESSA_TEST_PG).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "design-forms/DesignFormsLibrary.h"
#include "design-forms/builder/TOstraDataBaseToolsSQLDesigner.h"
#include "design-forms/builder/TOstraSchemaCache.h"
#include "foundation/TfProgressForm.h"
#include "platform/rtl/Cp936.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/tests/ScratchFolder.h"

namespace vr {
namespace {

std::vector<AnsiString> Lines(const TStringList& l) {
  std::vector<AnsiString> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

// The designer option SQL_NoneDataBaseName for one test, through the
// globals the library reads.
class TNoneDataBaseName {
 public:
  explicit TNoneDataBaseName(bool on) {
    options_.SQL_NoneDataBaseName = on;
    globals_.DesignerOptions = &options_;
    saved_ = DesignFormsLibrary().Globals;
    DesignFormsLibrary().Globals = &globals_;
  }
  ~TNoneDataBaseName() { DesignFormsLibrary().Globals = saved_; }

 private:
  TDesignerBaseGlobals options_;
  TVessaFormBaseVarGlobals globals_;
  TVessaFormBaseVarGlobals* saved_;
};

TEST(SchemaCache, QualifiedNames) {
  struct Case {
    const char *Catalog, *Schema, *Name;
    bool None;
    const char *WithoutCatalog, *Full;
  } cases[] = {
      {"C:\\data\\sales.mdb", "", "orders", false, "orders", "orders"},
      {"sales", "dbo", "orders", false, "dbo.orders", "sales.dbo.orders"},
      {"sales", "dbo", "orders", true, "orders", "orders"},
      {"", "public", "orders", false, "public.orders", "public.orders"},
      {"sales", "", "orders", false, "orders", "sales.orders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Catalog) + "|" + c.Schema + "|" + c.Name + (c.None ? " none" : ""));
    TNoneDataBaseName option(c.None);
    TOstraTableObject list;
    AddSchemaRecord(list, c.Catalog, c.Schema, "TABLE", c.Name);
    auto* r = dynamic_cast<TOstraTableInfo*>(list[0].get());
    EXPECT_EQ(r->NameWithoutCatalog, c.WithoutCatalog);
    EXPECT_EQ(r->FullName, c.Full);
  }
}

TEST(SchemaCache, LongFieldsAreCutWithoutSplittingACharacter) {
  TOstraTableObject list;
  AnsiString name = "ab" + std::string(200, 'x');
  for (int i = 0; i < 40; ++i) name += "\xb1\xed";  // 表
  AddSchemaRecord(list, "", "", "TABLE", name);
  auto* r = dynamic_cast<TOstraTableInfo*>(list[0].get());
  EXPECT_EQ(r->Name.size(), 254u);  // 202 bytes and 26 characters of two: the next would pass 255
  EXPECT_EQ(r->Name, name.substr(0, 254));
}

TEST(SchemaCache, FindingARecord) {
  TOstraTableObject list;
  AddSchemaRecord(list, "sales", "dbo", "TABLE", "customers");
  AddSchemaRecord(list, "sales", "dbo", "TABLE", "orders");
  AddSchemaRecord(list, "sales", "hr", "VIEW", "orders");
  AddSchemaRecord(list, "sales", "hr", "TABLE", "staff");
  TOstraTableInfo r;
  struct Case {
    Variant Key;
    bool None;
    const char* Found;  // full name, "" for none
  } cases[] = {
      {Variant(3), false, "sales.hr.staff"},
      {Variant(0), false, "sales.dbo.customers"},
      {Variant(4), false, ""},
      {Variant(-1), false, ""},
      {Variant("ORDERS"), false, "sales.dbo.orders"},
      {Variant("hr.orders"), false, "sales.hr.orders"},
      {Variant("SALES.HR.ORDERS"), false, "sales.hr.orders"},
      {Variant("missing"), false, ""},
      {Variant(1.5), false, ""},
      {Variant(), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key.IsNullOrEmpty() ? std::string("(empty)") : c.Key.AsString());
    EXPECT_EQ(FindSchemaRecord(list, c.Key, r), *c.Found != 0);
    EXPECT_EQ(r.FullName, c.Found);
    if (!*c.Found) EXPECT_TRUE(r.Name.empty() && r.Catalog.empty() && r.Type.empty());
  }
  // With SQL_NoneDataBaseName on, the key is reduced to its last part.
  TNoneDataBaseName option(true);
  TOstraTableObject bare;
  AddSchemaRecord(bare, "sales", "dbo", "TABLE", "orders");
  EXPECT_TRUE(FindSchemaRecord(bare, Variant("sales.dbo.orders"), r));
  EXPECT_EQ(r.FullName, "orders");
  EXPECT_TRUE(FindSchemaRecord(bare, Variant("dbo.orders"), r));
}

class SqliteSchema : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = vr::testing::MakeScratchFolder("schema");
    ASSERT_FALSE(folder_.empty());
    db_.SetConnectionString("Driver=SQLite3;Database=" + folder_ + "/s.db");
    db_.Execute("CREATE TABLE orders (id INTEGER, cid INTEGER, total REAL)");
    db_.Execute("CREATE TABLE customers (id INTEGER, name TEXT, \"\xc3\xfb\xb3\xc6\" TEXT)");  // 名称
    db_.Execute("CREATE VIEW big AS SELECT * FROM orders WHERE total > 100");
  }
  void TearDown() override {
    SchemaOpener() = saved_;
    db_.Close();
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  TOstraDataBase db_;
  TSchemaOpener saved_ = SchemaOpener();
};

TEST_F(SqliteSchema, TablesAndViewsInOrderAndReusedUntilRefreshed) {
  TStringList names;
  LoadTableNames(db_, names, false);
  EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"big", "customers", "orders"}));
  auto* r = dynamic_cast<TOstraTableInfo*>(db_.TableCache.at(0).get());
  EXPECT_EQ(r->Type, "VIEW");
  // A table made now is not seen, with system tables asked for or not...
  db_.Execute("CREATE TABLE added (x INTEGER)");
  names.Clear();
  LoadTableNames(db_, names, true);
  EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"big", "customers", "orders"}));
  // ...until the schema is read again.
  db_.RefreshSchema = true;
  names.Clear();
  LoadTableNames(db_, names, false);
  db_.RefreshSchema = false;
  EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"added", "big", "customers", "orders"}));
  TOstraTableInfo found;
  EXPECT_TRUE(FindSchemaRecord(db_.TableCache, Variant("CUSTOMERS"), found));
  EXPECT_EQ(found.Name, "customers");
}

TEST_F(SqliteSchema, ColumnsOfATableInTheirOrder) {
  TStringList names;
  LoadColumnNames(db_, "customers", names);
  EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"id", "name", "\xc3\xfb\xb3\xc6"}));
}

// A qualified column query that the database refuses is asked again with the
// bare name; the key's parts go where they belong. The failure is what a
// server answers for a catalog it does not know.
TEST_F(SqliteSchema, AFailedQualifiedColumnQueryIsAskedAgainWithTheBareName) {
  std::vector<std::vector<AnsiString>> asked;
  SchemaOpener() = [&](TOstraDataBase& c, int schema, const std::vector<Variant>& r, TClientDataSet& into) {
    std::vector<AnsiString> texts;
    for (const Variant& v : r) texts.push_back(v.IsNullOrEmpty() || v.AsString().empty() ? AnsiString("-") : v.AsString());
    asked.push_back(texts);
    if (!r[0].IsNullOrEmpty() || !r[1].IsNullOrEmpty()) throw EDatabaseError("no such catalog");
    c.OpenSchema(static_cast<TSchemaInfo>(schema), r, into);
  };
  struct Case {
    const char* Key;
    std::vector<std::vector<AnsiString>> Asked;
  } cases[] = {
      {"orders", {{"-", "-", "orders"}}},
      {"dbo.orders", {{"-", "dbo", "orders"}, {"-", "-", "orders"}}},
      {"a.b.orders", {{"a", "b", "orders"}, {"-", "-", "orders"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    asked.clear();
    TStringList names;
    LoadColumnNames(db_, c.Key, names);
    EXPECT_EQ(asked, c.Asked);
    EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"id", "cid", "total"}));
  }
  // a.b.c.d: catalog a, schema b, table c.d.
  asked.clear();
  TStringList names;
  LoadColumnNames(db_, "a.b.c.d", names);
  EXPECT_EQ(asked.at(0), (std::vector<AnsiString>{"a", "b", "c.d"}));
  EXPECT_EQ(names.Count(), 0);
  // The bare query's own failure reaches the caller.
  SchemaOpener() = [](TOstraDataBase&, int, const std::vector<Variant>&, TClientDataSet&) {
    throw EDatabaseError("connection lost");
  };
  EXPECT_THROW(LoadColumnNames(db_, "dbo.orders", names), EDatabaseError);
  EXPECT_THROW(LoadColumnNames(db_, "orders", names), EDatabaseError);
}

TEST(PostgresSchema, SchemaQualifiedNamesAndColumns) {
  const char* cs = std::getenv("VESSA_TEST_PG");
  if (!cs || !*cs) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "VESSA_TEST_PG is not set under CI";
    GTEST_SKIP() << "VESSA_TEST_PG is not set: start a server with scripts/postgres-test-server";
  }
  TOstraDataBase db;
  db.SetConnectionString(cs);
  db.Execute("DROP SCHEMA IF EXISTS qb_sales CASCADE");
  db.Execute("CREATE SCHEMA qb_sales");
  db.Execute("CREATE TABLE qb_sales.orders (id integer, cid integer, \"\xbd\xf0\xb6\xee\" numeric)");  // 金额
  db.Execute("CREATE VIEW qb_sales.big AS SELECT * FROM qb_sales.orders");
  TStringList names;
  LoadTableNames(db, names, false);
  std::vector<AnsiString> mine;
  for (const AnsiString& n : Lines(names))
    if (n.rfind("qb_sales.", 0) == 0) mine.push_back(n);
  EXPECT_EQ(mine, (std::vector<AnsiString>{"qb_sales.big", "qb_sales.orders"}));
  TOstraTableInfo r;
  ASSERT_TRUE(FindSchemaRecord(db.TableCache, Variant("QB_SALES.ORDERS"), r));
  EXPECT_EQ(r.Type, "TABLE");
  EXPECT_EQ(r.FullName, r.Catalog + ".qb_sales.orders");
  EXPECT_FALSE(r.Catalog.empty());
  // The full name (catalog.schema.table) asks the qualified query.
  TStringList columns;
  LoadColumnNames(db, r.FullName, columns);
  EXPECT_EQ(Lines(columns), (std::vector<AnsiString>{"id", "cid", "\xbd\xf0\xb6\xee"}));
  columns.Clear();
  LoadColumnNames(db, "qb_sales.orders", columns);
  EXPECT_EQ(columns.Count(), 3);
  // Procedures: filled once, read again only while RefreshSchema is set.
  db.Execute("CREATE FUNCTION qb_sales.total_of(c integer) RETURNS numeric AS 'SELECT 1::numeric' LANGUAGE sql");
  LoadProcedureNames(db);
  TOstraTableInfo proc;
  ASSERT_TRUE(FindSchemaRecord(db.ProcedureCache, Variant("qb_sales.total_of"), proc));
  EXPECT_EQ(proc.Type, "");
  EXPECT_EQ(proc.Schema, "qb_sales");
  // Only this test's schema is counted: other test programs may make and
  // drop routines of their own on the same server meanwhile.
  auto ours = [&db] {
    TStringList all;
    ListNames(db.ProcedureCache, all);
    std::vector<AnsiString> found;
    for (const AnsiString& n : Lines(all))
      if (n.rfind("qb_sales.", 0) == 0) found.push_back(n);
    return found;
  };
  EXPECT_EQ(ours(), (std::vector<AnsiString>{"qb_sales.total_of"}));
  db.Execute("CREATE FUNCTION qb_sales.later() RETURNS integer AS 'SELECT 1' LANGUAGE sql");
  LoadProcedureNames(db);
  EXPECT_EQ(ours(), (std::vector<AnsiString>{"qb_sales.total_of"}));
  db.RefreshSchema = true;
  LoadProcedureNames(db);
  db.RefreshSchema = false;
  std::vector<AnsiString> after = ours();
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<AnsiString>{"qb_sales.later", "qb_sales.total_of"}));
  db.Execute("DROP SCHEMA qb_sales CASCADE");
}

}  // namespace
}  // namespace vr

namespace vr {
namespace {

// The builder's table tools: names only inside the host's progress window,
// errors swallowed; the columns of a table sorted, each once.
TEST_F(SqliteSchema, TheTableToolsLoadInsideTheProgressWindowOnly) {
  TOstraDataBaseToolsSQLDesigner tools;
  tools.Connection = &db_;
  TStringList names;
  names.Add("left over");
  tools.GetTableNames(names);
  EXPECT_EQ(names.Count(), 0);  // no progress window: nothing
  TfProgressForm progress;
  tools.Progress = &progress;
  tools.GetTableNames(names);
  EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"big", "customers", "orders"}));
  EXPECT_EQ(progress.Label1, Utf8ToCp936("正在装载数据库信息......"));
  // A connection that fails: no names, no error.
  TOstraDataBase missing;
  missing.ExistingDatabaseOnly = true;
  missing.SetConnectionString("Driver=SQLite3;Database=" + folder_ + "/none.db");
  tools.Connection = &missing;
  EXPECT_NO_THROW(tools.GetTableNames(names));
  EXPECT_EQ(names.Count(), 0);
  tools.Connection = &db_;
  db_.Execute("CREATE TABLE mixed (b INTEGER, \"B2\" INTEGER, a INTEGER, Zed INTEGER)");
  tools.GetFieldNames("mixed", names);
  EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"a", "b", "B2", "Zed"}));
}

}  // namespace
}  // namespace vr
