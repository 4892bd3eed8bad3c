// The SQL text of the query builder's designs: each case a small design and
// the exact bytes of its statement, CR LF after every line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "design-forms/builder/TOstraSQL.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

// Each case pairs a small design with the statement expected for it, and Cases() is the one list
// that every run reads. DesignsGiveTheirExactStatement compares the text of BuildSqlText byte for
// byte, while RunCases opens the same text on a real database when the case's RunsOn has that
// database's bit. MakeCaseTables has to run before RunCases, because it creates the tables and
// columns the designs name. A new runnable case over another table or column therefore needs an
// entry there too. Two further tests look at the pieces a TOstraSQL keeps after Build and at link
// numbers outside their range.
TQBTableRecord Table(const char* name, const char* alias) {
  TQBTableRecord t;
  t.TableName = name;
  t.TableAlias = alias;
  return t;
}

// The defaults give a plain equality join: Link("o", "cid", "c", "id") ends up as o.cid=c.id in
// the WHERE part. The side matters for the outer join types. The operator is a number: in the
// cases below 0 gives =, 4 gives >= and 5 gives <>.
TQBLinkRecord Link(const char* a1, const char* f1, const char* a2, const char* f2, int type = kInnerJoin,
                   int side = 0, int op = 0) {
  TQBLinkRecord l;
  l.Alias1 = a1;
  l.FieldName1 = f1;
  l.Alias2 = a2;
  l.FieldName2 = f2;
  l.LinkType = type;
  l.OuterSide = side;
  l.LinkOperator = op;
  return l;
}

// Orders o and customers c, o.id and c.name as cname selected.
TQueryDesign OrdersAndCustomers() {
  TQueryDesign d;
  d.Tables = {Table("orders", "o"), Table("customers", "c")};
  // A field is its output name, then its column. The AS part appears when the two differ: c.name
  // under cname becomes "c.name AS cname", while o.id under id stays "o.id".
  d.Rows.Fields = {{"id", "o.id"}, {"cname", "c.name"}};
  return d;
}

// Where a statement is valid SQL: the text is what the user composed, so
// some designs (an unquoted blank in a join text, the "(+)" form, an alias
// used twice, a bare column beside an aggregate) are not, on one database
// or on any.
enum : unsigned { kRunsNowhere = 0, kRunsOnSqlite = 1, kRunsOnPostgres = 2, kRunsOnBoth = 3 };

// The cases fill this by position, so the order of the members matters. A case that leaves out the
// last value is taken to run on both databases; one that some database refuses has to say so.
struct SqlCase {
  const char* Name;
  TQueryDesign Design;
  // The first option writes AS before a column's output name, the second sets the letter case: 0
  // leaves it, 1 gives upper and 2 gives lower. An empty {} is expected to write AS and leave the
  // case alone.
  TSqlTextOptions Options;
  std::string Expected;
  unsigned RunsOn = kRunsOnBoth;
};

// The list is built anew on every call. push_back takes a copy of the design, so a block can go on
// changing d for its next case without touching the one already stored.
std::vector<SqlCase> Cases() {
  std::vector<SqlCase> cases;
  {
    TQueryDesign d = OrdersAndCustomers();
    d.Links = {Link("o", "cid", "c", "id")};
    cases.push_back({"five-line inner join", d, {},
                     "SELECT o.id\r\n"
                     "     , c.name AS cname\r\n"
                     "FROM orders o\r\n"
                     "     , customers c\r\n"
                     " WHERE  o.cid=c.id\r\n"});
    cases.push_back({"AS off", d, {false, 0},
                     "SELECT o.id\r\n"
                     "     , c.name cname\r\n"
                     "FROM orders o\r\n"
                     "     , customers c\r\n"
                     " WHERE  o.cid=c.id\r\n"});
  }
  {
    TQueryDesign d;
    d.Tables = {Table("t", "t")};
    d.Rows.Fields = {{"a", "t.a"}, {"b", "t.b"}};
    d.Distinct = true;
    // The output names a and b equal the columns' own names, so no AS is expected. DISTINCT stands
    // once, on the first column's line.
    cases.push_back({"distinct, columns named as themselves", d, {},
                     "SELECT DISTINCT t.a\r\n"
                     "     , t.b\r\n"
                     "FROM t t\r\n"});
  }
  {
    TQueryDesign d;
    // The name with a blank is quoted as a whole. main.items has a dot and no blank, so it stays
    // unquoted and is read as a table in schema main.
    d.Tables = {Table("order lines", "ol"), Table("main.items", "items")};
    d.Rows.Fields = {{"qty", "ol.qty"}};
    cases.push_back({"a blank in a table name", d, {},
                     "SELECT ol.qty\r\n"
                     "FROM \"order lines\" ol\r\n"
                     "     , main.items items\r\n"});
    // The link pulls both tables into one FROM entry, and inside that text the name is written
    // without quotes.
    d.Links = {Link("ol", "item", "items", "id", kSql92OuterJoin, kOuterLeft)};
    cases.push_back({"a blank in a name inside a join text", d, {},
                     "SELECT ol.qty\r\n"
                     "FROM order lines ol LEFT OUTER JOIN main.items items ON ol.item=items.id\r\n", kRunsNowhere});
  }
  {
    TQueryDesign d;
    d.Tables = {Table("t", "t")};
    // A row holds column, output name, function and expression. A named function wraps the column
    // and is written in capitals, so max gives MAX(t.amount). EXPRESSION or an empty function
    // writes the expression instead: the last row gives 1 and its column t.x does not appear.
    d.Rows.Calcs = {{"t.amount", "avg1", "AVG", ""},
                    {"t.amount", "m", "max", ""},
                    {"", "s", "EXPRESSION", "t.a+t.b"},
                    {"t.x", "e", "", "1"}};
    // t.a+t.b stands beside aggregates without a GROUP BY. SQLite accepts that and PostgreSQL
    // refuses it, hence the single bit.
    cases.push_back({"aggregates and expressions", d, {},
                     "SELECT AVG(t.amount) AS avg1\r\n"
                     "     , MAX(t.amount) AS m\r\n"
                     "     , t.a+t.b AS s\r\n"
                     "     , 1 AS e\r\n"
                     "FROM t t\r\n", kRunsOnSqlite});
  }
  {
    TQueryDesign d = OrdersAndCustomers();
    // An SQL-92 join puts its condition after ON in the FROM entry, so the statement has no WHERE
    // line.
    d.Links = {Link("o", "cid", "c", "id", kSql92OuterJoin, kOuterLeft)};
    cases.push_back({"SQL-92 left outer join", d, {},
                     "SELECT o.id\r\n"
                     "     , c.name AS cname\r\n"
                     "FROM orders o LEFT OUTER JOIN customers c ON o.cid=c.id\r\n"});
    d.Tables.push_back(Table("lines", "l"));
    // Each SQL-92 link makes a FROM entry of its own with both its tables. orders o belongs to
    // both links and so is written twice, which makes the alias ambiguous.
    d.Links = {Link("o", "cid", "c", "id", kSql92OuterJoin, kOuterRight, 5),
               Link("l", "oid", "o", "id", kSql92OuterJoin, kOuterFull)};
    cases.push_back({"a table in two SQL-92 joins", d, {},
                     "SELECT o.id\r\n"
                     "     , c.name AS cname\r\n"
                     "FROM orders o RIGHT OUTER JOIN customers c ON o.cid<>c.id\r\n"
                     "     , lines l FULL OUTER JOIN orders o ON l.oid=o.id\r\n", kRunsNowhere});
  }
  {
    TQueryDesign d = OrdersAndCustomers();
    // The (+) goes on the side that may be missing, and that side is written first: with the left
    // table kept, c.id gets the mark. The link passes operator 3, yet the expected text has =.
    d.Links = {Link("o", "cid", "c", "id", kPlusOuterJoin, kOuterLeft, 3)};
    cases.push_back({"(+) left outer join", d, {},
                     "SELECT o.id\r\n"
                     "     , c.name AS cname\r\n"
                     "FROM orders o\r\n"
                     "     , customers c\r\n"
                     " WHERE  c.id(+)=o.cid\r\n", kRunsNowhere});
    // With the right table kept, the mark moves to o.cid and the link's own order of the two sides
    // returns.
    d.Links = {Link("o", "cid", "c", "id", kPlusOuterJoin, kOuterRight)};
    cases.push_back({"(+) right outer join", d, {},
                     "SELECT o.id\r\n"
                     "     , c.name AS cname\r\n"
                     "FROM orders o\r\n"
                     "     , customers c\r\n"
                     " WHERE  o.cid(+)=c.id\r\n", kRunsNowhere});
  }
  {
    TQueryDesign d = OrdersAndCustomers();
    d.Tables.push_back(Table("lines", "l"));
    d.Links = {Link("o", "cid", "c", "id"), Link("l", "oid", "o", "id", kInnerJoin, 0, 4)};
    // The last value of a condition row joins it to the next row, so the OR of the first is
    // written and the AND of the last is dropped. A line holding just AND links the joins to the
    // conditions.
    d.Rows.Wheres = {{"o.total", ">", "100", "OR"}, {"c.name", "LIKE", "'A%'", "AND"}};
    cases.push_back({"two joins and two condition rows", d, {},
                     "SELECT o.id\r\n"
                     "     , c.name AS cname\r\n"
                     "FROM orders o\r\n"
                     "     , customers c\r\n"
                     "     , lines l\r\n"
                     " WHERE  o.cid=c.id\r\n"
                     "      AND l.oid>=o.id\r\n"
                     "      AND \r\n"
                     "     o.total > 100 OR \r\n"
                     "     c.name LIKE 'A%'\r\n"});
  }
  {
    TQueryDesign d;
    d.Tables = {Table("orders", "o")};
    d.Rows.Fields = {{"cid", "o.cid"}};
    d.Rows.Calcs = {{"o.total", "total", "SUM", ""}};
    d.Rows.Wheres = {{"o.total", ">", "0", "AND"}};
    d.Rows.Groups = {"o.cid", "o.day"};
    // The second value of a sort row is the direction: empty adds nothing, the CP936 text here
    // adds DESC. Sorting by total uses the output name of the SUM column.
    d.Rows.Sorts = {{"o.cid", ""}, {"total", "\xbd\xb5\xd0\xf2"}};
    // A single condition without joins stays on the WHERE line, and its trailing AND is dropped.
    cases.push_back({"grouping, ordering and a condition", d, {},
                     "SELECT o.cid\r\n"
                     "     , SUM(o.total) AS total\r\n"
                     "FROM orders o\r\n"
                     " WHERE o.total > 0\r\n"
                     " GROUP BY o.cid\r\n"
                     "     , o.day\r\n"
                     " ORDER BY o.cid\r\n"
                     "     , total DESC\r\n"});
  }
  {
    // Names in CP936 whose trail bytes fall among the ASCII letters: 丄 is
    // 81 41 ("A"), 乤 is 81 61 ("a").
    const std::string upperTrail = "\x81\x41", lowerTrail = "\x81\x61";
    TQueryDesign d;
    d.Tables = {Table(("Kunden" + upperTrail).c_str(), "K")};
    d.Rows.Fields = {{"Name" + lowerTrail, "K.Name" + lowerTrail}};
    // The quoted value takes part in the case change like the rest of the statement: 'ABC becomes
    // 'abc in the lower-case text below.
    d.Rows.Wheres = {{"K.City", "=", "'ABC" + upperTrail + lowerTrail + "'", ""}};
    cases.push_back({"lower case leaves double-byte characters", d, {true, 2},
                     "select k.name" + lowerTrail + "\r\n"
                     "from kunden" + upperTrail + " k\r\n"
                     " where k.city = 'abc" + upperTrail + lowerTrail + "'\r\n"});
    cases.push_back({"upper case leaves double-byte characters", d, {true, 1},
                     "SELECT K.NAME" + lowerTrail + "\r\n"
                     "FROM KUNDEN" + upperTrail + " K\r\n"
                     " WHERE K.CITY = 'ABC" + upperTrail + lowerTrail + "'\r\n"});
  }
  {
    TQueryDesign d;
    d.Tables = {Table("t", "t")};
    // Stored as it is: the database reports the error when the source runs.
    cases.push_back({"no columns: the text begins with FROM", d, {}, "FROM t t\r\n", kRunsNowhere});
    // An empty design gives an empty string, without even a line end.
    cases.push_back({"nothing at all", TQueryDesign(), {}, "", kRunsNowhere});
  }
  return cases;
}

TEST(SqlText, DesignsGiveTheirExactStatement) {
  for (const SqlCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BuildSqlText(c.Design, c.Options), c.Expected);
  }
}

TEST(SqlText, ThePiecesOfABuildAreKept) {
  TQueryDesign d = OrdersAndCustomers();
  d.Links = {Link("o", "cid", "c", "id", kSql92OuterJoin, kOuterLeft)};
  // The builder object is kept, unlike in BuildSqlText's use above, so its parts can be read after
  // Build.
  TOstraSQL sql;
  std::vector<AnsiString> lines = sql.Build(d, {});
  // Two column lines and one FROM line: the joined pair counts as a single table entry. Its alias
  // is empty, since o and c already stand inside the join text.
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(sql.Tables.size(), 1u);
  EXPECT_EQ(sql.TableAliases, std::vector<AnsiString>{""});
  EXPECT_TRUE(sql.Wheres.empty());
}

// A damaged design's numbers outside the tables give a join with "=" and a
// left outer join rather than reading past a table.
TEST(SqlText, NumbersOutsideTheTablesStayInside) {
  TQueryDesign d = OrdersAndCustomers();
  // Operators 99 and -1 lie above and below the range and both give =. Side 7 gives LEFT OUTER.
  // The inner link still adds its WHERE line although the second link has moved both tables into a
  // join.
  d.Links = {Link("o", "cid", "c", "id", kInnerJoin, 0, 99), Link("c", "x", "o", "y", kSql92OuterJoin, 7, -1)};
  AnsiString text = BuildSqlText(d, {});
  EXPECT_NE(text.find(" WHERE  o.cid=c.id\r\n"), AnsiString::npos) << text;
  EXPECT_NE(text.find("customers c LEFT OUTER JOIN orders o ON c.x=o.y"), AnsiString::npos) << text;
}

// Every statement meant to be valid runs on the SQLite ODBC driver and, when
// a test server is up, on PostgreSQL, over tables of the names and columns
// the designs use.
void MakeCaseTables(TADOConnection& db, bool postgres) {
  // The names must match what the statements say, including the double-byte ones. The blank after
  // each \x41 and \x61 also ends the hex escape, which would otherwise take in any hex digit that
  // follows.
  const char* tables[] = {
      "orders (id INTEGER, cid INTEGER, total REAL, day TEXT, a INTEGER, b INTEGER)",
      "customers (id INTEGER, name TEXT)",
      "lines (oid INTEGER)",
      "t (a INTEGER, b INTEGER, amount REAL, x INTEGER)",
      "\"order lines\" (qty INTEGER, item INTEGER)",
      "Kunden\x81\x41 (Name\x81\x61 TEXT, City TEXT)",
  };
  for (const char* t : tables) db.Execute(AnsiString("CREATE TABLE ") + t);
  // SQLite already calls its primary database main, so main.items resolves there without a schema
  // being made.
  if (postgres) db.Execute("CREATE SCHEMA main");
  db.Execute("CREATE TABLE main.items (id INTEGER)");
}

void RunCases(TADOConnection& db, unsigned where) {
  for (const SqlCase& c : Cases()) {
    // where is a single bit of the enum. kRunsNowhere is 0 and so is skipped for either database.
    if (!(c.RunsOn & where)) continue;
    SCOPED_TRACE(c.Name);
    TADOQuery q;
    q.SetConnection(&db);
    q.SetSQL(BuildSqlText(c.Design, c.Options));
    // The tables are empty, so this checks that the database accepts the statement, not what it
    // returns. A failure is recorded and the loop goes on to the next case.
    EXPECT_NO_THROW({
      q.Open();
      q.Close();
    });
  }
}

TEST(SqlText, TheStatementsRunOnSqlite) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char tmpl[] = "/tmp/vessa-sqltext-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  {
    // The inner block ends the connection's life before the folder under its database file is
    // removed.
    TADOConnection db;
    db.SetConnectionString(std::string("Driver=SQLite3;Database=") + tmpl + "/t.db");
    MakeCaseTables(db, false);
    RunCases(db, kRunsOnSqlite);
  }
  std::filesystem::remove_all(tmpl);
}

TEST(SqlText, TheStatementsRunOnPostgres) {
  const char* cs = std::getenv("VESSA_TEST_PG");
  if (!cs || !*cs) {
    const char* ci = std::getenv("CI");
    // A missing server is a failure under CI and a skip elsewhere, so CI cannot pass without
    // running these statements.
    if (ci && std::string(ci) == "true") FAIL() << "VESSA_TEST_PG is not set under CI";
    GTEST_SKIP() << "VESSA_TEST_PG is not set: start a server with scripts/postgres-test-server";
  }
  TADOConnection db;
  db.SetConnectionString(cs);
  // A run that broke off may have left its schemas behind, and CREATE SCHEMA would then fail. This
  // removes any schema main on the server with all it holds.
  db.Execute("DROP SCHEMA IF EXISTS qb_text CASCADE");
  db.Execute("DROP SCHEMA IF EXISTS main CASCADE");
  db.Execute("CREATE SCHEMA qb_text");
  // Unqualified names are now created and looked up in qb_text. The setting belongs to the
  // session, so the tables and the cases must use this same connection.
  db.Execute("SET search_path TO qb_text");
  MakeCaseTables(db, true);
  RunCases(db, kRunsOnPostgres);
  db.Execute("DROP SCHEMA qb_text CASCADE");
  db.Execute("DROP SCHEMA main CASCADE");
}

}  // namespace
}  // namespace vr
