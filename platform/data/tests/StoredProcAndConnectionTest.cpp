// Stored procedures with parameter directions (PostgreSQL), connections that
// cannot be made, and connection strings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DataSetBackends.h"
#include "platform/data/ConnectionString.h"
#include "platform/rtl/tests/BoundedRead.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/rtl/TStringList.h"

namespace vr::test {
namespace {

// A folder of the test's own in the temporary folder, removed with what it
// holds when the test ends.
struct TTestFolder {
  explicit TTestFolder(const std::string& name)
      : Own(("/tmp/vessa-" + name + "-XXXXXX").c_str()), Path(Own.Path()) {}
  // The connection string of the SQLite database `file` in the folder.
  std::string Sqlite(const char* file = "t.db") const { return "Driver=SQLite3;Database=" + (Path / file).string(); }
  vr::testing::TTempFolder Own;  // made before Path names it
  const std::filesystem::path Path;
};

class PostgresProc : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string skip;
    bool mustRun = false;
    backend_ = MakeBackend("postgresql", skip, mustRun);
    if (!backend_ && mustRun) GTEST_FAIL() << skip;
    if (!backend_) GTEST_SKIP() << skip;
    conn_ = backend_->Connection();
    conn_->Execute(
        "CREATE FUNCTION add_tax(amount NUMERIC, rate NUMERIC, OUT total NUMERIC, OUT label TEXT) AS $$ "
        "SELECT amount * (1 + rate), 'total of ' || amount::text $$ LANGUAGE SQL");
    conn_->Execute(
        "CREATE FUNCTION part_count(item INTEGER) RETURNS INTEGER AS $$ "
        "SELECT count(*)::integer FROM parts WHERE item_id = item $$ LANGUAGE SQL");
  }
  std::unique_ptr<Backend> backend_;
  TADOConnection* conn_ = nullptr;
};

TEST_F(PostgresProc, InputAndOutputParameters) {
  TADOStoredProc proc(&backend_->Owner);
  proc.SetConnection(conn_);
  proc.ProcedureName = "add_tax";
  proc.Parameters().CreateParameter("amount", ftFloat, pdInput, 0, Variant(100.0));
  proc.Parameters().CreateParameter("rate", ftFloat, pdInput, 0, Variant(0.25));
  proc.Parameters().CreateParameter("total", ftFloat, pdOutput, 0, Variant());
  proc.Parameters().CreateParameter("label", ftString, pdOutput, 50, Variant());
  proc.ExecProc();
  EXPECT_DOUBLE_EQ(proc.Parameters().ParamByName("total").Value.AsFloat(), 125.0);
  EXPECT_EQ(proc.Parameters().ParamByName("label").Value.AsString(), "total of 100");
}

TEST_F(PostgresProc, ReturnValueAndGroupNumberSuffix) {
  TADOStoredProc proc(&backend_->Owner);
  proc.SetConnection(conn_);
  proc.ProcedureName = "part_count;1";
  proc.Parameters().CreateParameter("RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant());
  proc.Parameters().CreateParameter("item", ftInteger, pdInput, 0, Variant(1));
  proc.ExecProc();
  EXPECT_EQ(proc.Parameters().ParamByName("RETURN_VALUE").Value.AsInteger(), 3);
}

TEST_F(PostgresProc, SchemaListsProceduresAndTheirParameters) {
  TStringList names;
  conn_->GetProcedureNames(names);
  EXPECT_GE(names.IndexOf("add_tax"), 0);
  TClientDataSet params;
  conn_->OpenSchema(siProcedureParameters, {Variant(), Variant(), Variant("add_tax")}, params);
  std::vector<std::string> got;
  for (params.First(); !params.Eof(); params.Next()) got.push_back(params.FieldByName("PARAMETER_NAME")->AsString());
  EXPECT_NE(std::find(got.begin(), got.end(), "amount"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "total"), got.end());
}

TEST(ObjectNames, OnlyNamesPassIntoCommands) {
  EXPECT_EQ(CheckedObjectName("dbo.Orders"), "dbo.Orders");
  EXPECT_EQ(CheckedObjectName("\"my table\".[x y]"), "\"my table\".[x y]");
  for (const char* bad : {"", "a;drop table x", "a.", ".a", "a b", "\"open", "x--", "a)(b"})
    EXPECT_THROW(CheckedObjectName(bad), EDatabaseError) << bad;
}

// ---- connections ------------------------------------------------------------

TEST(Connection, FailureNamesTheConnectionWithoutItsPassword) {
  struct Case {
    std::string cs;
    bool needsPostgres;
  } cases[] = {
      {"Driver=NoSuchDriver;Server=db.example;UID=sa;PWD=Secr3tPass", false},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Jet OLEDB:Database Password=Secr3tPass", false},
      {"", true},  // filled below: the test server with a wrong password
  };
  std::string pg = PostgresConnectionString();
  if (!pg.empty()) {
    std::vector<TConnectionItem> items = ParseConnectionString(pg);
    for (auto& it : items)
      if (SameText(it.Key, "PWD")) it.Value = "Secr3tPass";
    cases[2].cs = BuildConnectionString(items);
  }
  for (const Case& c : cases) {
    if (c.cs.empty()) continue;
    TADOConnection conn;
    conn.SetConnectionString(c.cs);
    try {
      conn.Open();
      ADD_FAILURE() << "connected with " << MaskConnectionString(c.cs);
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message().find("Secr3tPass"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("Cannot connect to"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("***"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(conn.DisplayName().find("Secr3tPass"), std::string::npos);
  }
}

// A connection that only reads refuses an SQLite file that is not there (or
// is a folder) before the driver can create it, naming the file; one that
// is there opens; other drivers and in-memory databases are not looked at.
TEST(Connection, ExistingDatabaseOnlyRefusesAMissingSqliteFile) {
  TTestFolder dir("missing");
  std::filesystem::create_directories(dir.Path / "folder.db");
  const std::string missing = (dir.Path / "sales.db").string();
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"Driver=SQLite3;Database=" + missing, missing + " does not exist"},
      {"Driver={SQLite3 ODBC Driver};Database=" + missing, "does not exist"},
      {"Driver=SQLite3;Database=" + (dir.Path / "folder.db").string(), "folder.db is a folder"},
  };
  for (const Case& c : cases) {
    TADOConnection conn;
    conn.SetConnectionString(c.text);
    conn.ExistingDatabaseOnly = true;
    try {
      conn.Open();
      ADD_FAILURE() << c.text << " opened";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_FALSE(conn.Connected());
    EXPECT_FALSE(std::filesystem::exists(missing)) << "the driver created it";
  }
  EXPECT_EQ(SQLiteDatabaseProblem("Driver=SQLite3;Database=:memory:"), "");
  EXPECT_EQ(SQLiteDatabaseProblem("Driver=PostgreSQL Unicode;Database=" + missing), "");
  std::ofstream(missing).put('\0').flush();
  std::filesystem::resize_file(missing, 0);  // an empty file is an empty database
  TADOConnection there;
  there.SetConnectionString("Driver=SQLite3;Database=" + missing);
  there.ExistingDatabaseOnly = true;
  EXPECT_NO_THROW(there.Open());
  there.Close();
}

// A transaction over SQLite: a rollback drops what it changed, a commit
// keeps it, closing keeps nothing of an open one, and a query inside reads
// its whole result.
TEST(Connection, SqliteTransactionsRollBackAndCommit) {
  TTestFolder dir("trans");
  TADOConnection conn;
  conn.SetConnectionString(dir.Sqlite());
  conn.Execute("CREATE TABLE t (a INTEGER)");
  auto count = [&conn] {
    TADOQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("SELECT a FROM t");
    q.Open();
    return q.RecordCount();
  };
  conn.BeginTrans();
  EXPECT_TRUE(conn.InTransaction());
  conn.Execute("INSERT INTO t VALUES (1)");
  conn.Execute("INSERT INTO t VALUES (2)");
  EXPECT_EQ(count(), 2);
  conn.RollbackTrans();
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_EQ(count(), 0);
  conn.BeginTrans();
  conn.Execute("INSERT INTO t VALUES (3)");
  conn.CommitTrans();
  EXPECT_EQ(count(), 1);
  // Closing with a transaction open keeps nothing of it.
  conn.BeginTrans();
  conn.Execute("INSERT INTO t VALUES (4)");
  conn.Close();
  EXPECT_EQ(count(), 1);
  conn.Close();
}

// The SQLite driver steps through results when the string asks (StepAPI);
// its transactions then are savepoints. Either way a transaction's query
// reads its whole result (long texts too), a statement run for its effect
// runs whole, a rollback drops what the transaction changed and a commit
// keeps it.
TEST(Connection, SqliteTransactionsWithAndWithoutStepping) {
  TTestFolder dir("steps");
  const std::string db = dir.Sqlite();
  {
    TADOConnection make;
    make.SetConnectionString(db);
    make.Execute("CREATE TABLE t (a INTEGER, b TEXT)");
  }
  const std::string tail(400, 'y');
  for (const char* option : {"", ";StepAPI=0", ";StepAPI=yes"}) {
    TADOConnection conn;
    conn.SetConnectionString(db + option);
    auto rows = [&conn, &tail](int& last) {
      TADOQuery q(nullptr);
      q.SetConnection(&conn);
      q.SetSQL("SELECT a, b FROM t ORDER BY a");
      q.Open();
      last = 0;
      for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName("b")->AsString(), "row " + std::to_string(q.FieldByName("a")->AsInteger()) + tail);
        last = q.FieldByName("a")->AsInteger();
      }
      return q.RecordCount();
    };
    const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                             "INSERT INTO t SELECT i, 'row ' || i || '" + tail + "' FROM n";
    int last = 0;
    conn.BeginTrans();
    conn.Execute(fill);
    EXPECT_EQ(rows(last), 3000) << option;
    EXPECT_EQ(last, 3000) << option;
    conn.RollbackTrans();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(rows(last), 0) << option;
    conn.BeginTrans();
    conn.Execute(fill);
    conn.CommitTrans();
    EXPECT_EQ(rows(last), 3000) << option;
    // A statement run for its effect runs whole, one that starts with WITH too.
    TADOQuery drop(nullptr);
    drop.SetConnection(&conn);
    drop.SetSQL("WITH n(i) AS (SELECT 3000) DELETE FROM t WHERE a IN (SELECT i FROM n)");
    drop.ExecSQL();
    EXPECT_EQ(rows(last), 2999) << option;
    EXPECT_EQ(last, 2999) << option;
    conn.BeginTrans();
    conn.Execute("DELETE FROM t");
    conn.Close();
    EXPECT_EQ(rows(last), 2999) << option;
    conn.Execute("DELETE FROM t");
  }
}

// Threads that connect at once, each on connections of its own, all get
// their rows: making and ending connections never tangles the driver's own
// list of them (which once left every thread spinning in the next connect).
TEST(Connection, SqliteConnectionsOnEightThreadsAtOnce) {
  TTestFolder dir("threads");
  const std::string db = dir.Sqlite();
  {
    TADOConnection setup;
    setup.SetConnectionString(db);
    setup.Execute("CREATE TABLE t (a INTEGER)");
    for (int i = 0; i < 25; ++i) setup.Execute("INSERT INTO t VALUES (" + std::to_string(i) + ")");
  }
  constexpr int kThreads = 8, kRounds = 300;
  std::atomic<int> finished{0}, wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        try {
          TADOConnection conn;
          conn.ExistingDatabaseOnly = true;
          conn.SetConnectionString(db);
          TADOQuery q(nullptr);
          q.SetConnection(&conn);
          q.SetSQL("SELECT a FROM t");
          q.Open();
          if (q.RecordCount() != 25) ++wrong;
        } catch (const std::exception&) {
          ++wrong;
        }
        // Pauses of differing length: now and then no connection of the
        // process is open, and the driver manager lets the driver go.
        std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 7)));
      }
      ++finished;
    });
  // A tangled driver never returns: the test then ends the process with
  // its failure rather than waiting for the runner's time limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (finished < kThreads && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (finished < kThreads) {
    std::fprintf(stderr, "FAILED: %d of %d threads still connecting after 120 s\n", kThreads - finished.load(), kThreads);
    std::_Exit(1);
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Each thread connects in an environment of its own: a connection opened
// on a thread that has ended since is still used and closed on another.
TEST(Connection, AConnectionOutlivesTheThreadThatOpenedIt) {
  TTestFolder dir("outlive");
  TADOConnection conn;
  conn.SetConnectionString(dir.Sqlite());
  std::thread([&] {
    conn.Open();
    conn.Execute("CREATE TABLE t (a INTEGER)");
  }).join();
  ASSERT_TRUE(conn.Connected());
  conn.Execute("INSERT INTO t VALUES (1)");
  TADOQuery q(nullptr);
  q.SetConnection(&conn);
  q.SetSQL("SELECT a FROM t");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  q.Close();
  conn.Close();
  EXPECT_FALSE(conn.Connected());
  // And connecting again takes this thread's environment.
  conn.Open();
  EXPECT_TRUE(conn.Connected());
  conn.Close();
}

TEST(Connection, SqliteStringFromDataLinkFile) {
  TTestFolder dir("udl");
  std::string inner = "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=SQLite3;Database=" +
                      (dir.Path / "x.db").string() + "\"";
  // UTF-16 text with its byte-order mark, as data-link files are written.
  std::string udl = "\xFF\xFE";
  std::string text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + inner + "\r\n";
  for (char ch : text) {
    udl += ch;
    udl += '\0';
  }
  std::ofstream(dir.Path / "db.udl", std::ios::binary) << udl;
  TADOConnection conn;
  conn.BaseFolder = dir.Path.string();
  conn.SetConnectionString("FILE NAME=db.udl");
  conn.Open();
  conn.Execute("CREATE TABLE t (a INTEGER)");
  TStringList tables;
  conn.GetTableNames(tables);
  EXPECT_EQ(tables.Text(), "t\r\n");
  conn.Close();
}

// A data-link file name that stands for a FIFO (or a device) is refused at
// once, naming the file and the reason, by every program that connects.
TEST(Connection, ADataLinkFileThatIsAFifoIsRefusedAtOnce) {
  TTestFolder dir("udl-fifo");
  const std::string fifo = (dir.Path / "db.udl").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    std::string said;
    EXPECT_TRUE(vr::testing::FinishesWithin(
        [&] {
          try {
            TranslateConnectionString("FILE NAME=" + name);
          } catch (const EDatabaseError& e) {
            said = e.what();
          }
        },
        fifo, 20))
        << "the data link's reading waited more than 20 s";
    EXPECT_NE(said.find("Cannot read the data link file " + name), std::string::npos) << said;
    EXPECT_NE(said.find(name == fifo ? "Is a FIFO" : "Is a character device"), std::string::npos) << said;
  }
}

TEST(ConnectionString, Translation) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Driver=SQLite3;Database=/tmp/a.db", "Driver=SQLite3;Database=/tmp/a.db"},
      {"DSN=Sales;UID=u;PWD=p", "DSN=Sales;UID=u;PWD=p"},
      {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=Sales;User ID=u;Password=p",
       "DSN=Sales;UID=u;PWD=p"},
      {"Provider=MSDASQL;Extended Properties=\"DSN=Sales;DATABASE=x\"", "DSN=Sales;DATABASE=x"},
      {"Provider=SQLOLEDB.1;Password=p;Persist Security Info=True;User ID=sa;Initial Catalog=Shop;Data "
       "Source=db1,1433",
       "Driver=FreeTDS;PWD=p;UID=sa;Database=Shop;Server=db1;Port=1433"},
      {"Provider=SQLNCLI10;Data Source=host\\inst;Integrated Security=SSPI;Initial Catalog=A",
       "Driver=FreeTDS;Server=host\\inst;Trusted_Connection=Yes;Database=A"},
      {"Provider=SQLOLEDB;Data Source=h;Password=\"a;b\"", "Driver=FreeTDS;Server=h;PWD={a;b}"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateConnectionString(c.in), c.out) << c.in;
  for (const char* bad : {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "Server=x;UID=u", "FILE NAME=/nonexistent/x.udl"})
    EXPECT_THROW(TranslateConnectionString(bad), EDatabaseError) << bad;
}

TEST(ConnectionString, SQLiteStepsOnlyWhenTheStringAsks) {
  struct Case {
    const char* in;
    bool steps;
  } cases[] = {
      {"Driver=SQLite3;Database=/tmp/a.db", false},
      {"Driver={libsqlite3odbc.so};Database=a.db", false},
      {"Driver=SQLite3;Database=a.db;stepapi=0", false},
      {"Driver=SQLite3;Database=a.db;StepAPI=no", false},
      {"Driver=SQLite3;Database=a.db;StepAPI=1", true},
      {"Driver=SQLite3;Database=a.db;StepAPI=Yes", true},
      {"Driver=SQLite3;Database=a.db;StepAPI=true", true},
      {"Driver=SQLite;Database=a.db;StepAPI=1", false},
      {"Driver=PostgreSQL Unicode;Server=h", false},
      {"DSN=Sales;UID=u", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SQLiteStringSteps(c.in), c.steps) << c.in;
}

TEST(ConnectionString, SteppingIsAddedOnlyWhereTheStringNamesNone) {
  const char* cases[][2] = {
      {"Driver=SQLite3;Database=/tmp/a.db", "Driver=SQLite3;Database=/tmp/a.db;StepAPI=1"},
      {"Driver=SQLite3;Database=a.db;", "Driver=SQLite3;Database=a.db;StepAPI=1"},
      {"Driver=SQLite3;Database={a;b.db}", "Driver=SQLite3;Database={a;b.db};StepAPI=1"},
      {"Driver=SQLite3;Database=a.db;stepapi=0", "Driver=SQLite3;Database=a.db;stepapi=0"},
      {"Driver=SQLite3;Database=a.db;StepAPI=1", "Driver=SQLite3;Database=a.db;StepAPI=1"},
      {"Driver=SQLite;Database=a.db", "Driver=SQLite;Database=a.db"},
      {"Driver=PostgreSQL Unicode;Server=h", "Driver=PostgreSQL Unicode;Server=h"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SQLiteSteppingString(c[0]), c[1]) << c[0];
    EXPECT_EQ(SQLiteStringSteps(SQLiteSteppingString(c[0])), SQLiteStringSteps(c[1])) << c[0];
  }
}

// A connection that prefers stepping steps where its string names no
// StepAPI. A column without a declared type is typed from the first row
// when the driver holds the result and as text when it steps, so a query
// with one does not keep its types stepping; columns of declared types do.
TEST(Connection, SteppingKeepsTheTypesOfDeclaredColumnsOnly) {
  TTestFolder dir("typed");
  const std::string db = dir.Sqlite();
  {
    TADOConnection make;
    make.SetConnectionString(db);
    make.Execute("CREATE TABLE t (id INTEGER, amount REAL, name TEXT, code VARCHAR(20), made DATE)");
    make.Execute("INSERT INTO t VALUES (1, 2.5, 'a', 'x', '2026-01-02')");
    make.Execute("CREATE TABLE loose (a, b)");
    make.Execute("INSERT INTO loose VALUES (7, 'b')");
    make.Execute("CREATE VIEW doubled AS SELECT id * 2 AS twice, amount FROM t");
  }
  struct Case {
    const char* sql;
    bool kept;
  } cases[] = {
      {"SELECT id, amount, name, code, made FROM t", true},
      {"SELECT * FROM t WHERE id = :id", true},
      {"SELECT id * 2 AS twice FROM t WHERE id = :id", false},
      {"SELECT (SELECT name FROM t) AS first FROM t", true},
      {"SELECT CAST(amount * 2 AS REAL) AS x FROM t", false},
      {"SELECT id, count(*) AS n FROM t GROUP BY id", false},
      {"SELECT a FROM loose", false},
      {"SELECT * FROM doubled", false},
      {"SELECT nothing FROM nowhere", true},  // opening it says why
  };
  for (const char* option : {"", ";StepAPI=0", ";StepAPI=1"}) {
    TADOConnection conn;
    conn.SetConnectionString(db + option);
    conn.PreferStepping = true;
    conn.Open();
    EXPECT_EQ(conn.StepsThroughResults(), std::string(option) != ";StepAPI=0") << option;
    EXPECT_EQ(conn.StepsByPreference(), std::string(option).empty()) << option;
    for (const Case& c : cases) {
      TADOQuery q(nullptr);
      q.SetConnection(&conn);
      q.SetSQL(c.sql);
      EXPECT_EQ(q.TypesKeptStepping(), c.kept || std::string(option) == ";StepAPI=0") << c.sql << option;
    }
    // What the check is for: the expression's amount is a number only over
    // the held result; stepping, it is the driver's text of it.
    TADOQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("SELECT CAST(amount * 2 AS REAL) AS x FROM t");
    q.Open();
    const bool held = std::string(option) == ";StepAPI=0";
    EXPECT_EQ(IsFloatFieldType(q.FieldByName("x")->DataType()), held) << option;
    EXPECT_EQ(q.FieldByName("x")->AsString(), held ? "5" : "5.0") << option;
  }
}

TEST(ConnectionString, MaskingAndParsing) {
  EXPECT_EQ(MaskConnectionString("Driver=X;UID=u;PWD=s3;Password='x;y'"), "Driver=X;UID=u;PWD=***;Password=***");
  EXPECT_EQ(MaskConnectionString("Provider=MSDASQL;Extended Properties=\"DSN=a;PWD=s\""),
            "Provider=MSDASQL;Extended Properties={DSN=a;PWD=***}");
  auto items = ParseConnectionString(" a = 1 ;b={x;}}};c=\"q\"\"d\";;flag;");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].Value, "x;}");
  EXPECT_EQ(items[2].Value, "q\"d");
  EXPECT_EQ(items[3].Key, "flag");
  // A bare word (a file name given for a connection string) is written
  // back without an "=" it never had; an empty value written with one keeps it.
  EXPECT_EQ(BuildConnectionString(ParseConnectionString("sales.db")), "sales.db");
  EXPECT_EQ(MaskConnectionString("sales.db;Password=s"), "sales.db;Password=***");
  EXPECT_EQ(BuildConnectionString(ParseConnectionString("a=;b")), "a=;b");
  EXPECT_EQ(ReadUdlText("[oledb]\n; comment\n\nDriver=SQLite3;Database=a\n"), "Driver=SQLite3;Database=a");
  EXPECT_THROW(ReadUdlText("\xFF\xFE"), EDatabaseError);
}

}  // namespace
}  // namespace vr::test
