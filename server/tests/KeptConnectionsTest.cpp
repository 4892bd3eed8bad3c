// Connections a thread keeps from page to page: the real page engine over a
// project whose data source reads an SQLite file. The pages of one thread
// share one open connection; a database file replaced under its name, or a
// run that failed, makes the next page connect afresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/data/TADOConnection.h"
#include "platform/zip/TReportPackageText.h"
#include "server/TEngine.h"
#include "server/TKeptConnections.h"
#include "server/TVessaReportsGlobal.h"
#include "server/tests/ServerFixture.h"

namespace vr {
namespace {

using namespace testing_server;
namespace fs = std::filesystem;

// A database file of that name with rows 1..n in table t.
void WriteDatabase(const fs::path& file, int rows) {
  fs::remove(file);
  TADOConnection c;
  c.SetConnectionString("Driver=SQLite3;Database=" + file.string());
  c.Execute("CREATE TABLE t (a INTEGER)");
  for (int i = 1; i <= rows; ++i) c.Execute("INSERT INTO t VALUES (" + std::to_string(i) + ")");
}

class KeptConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.AddDataSource("s", 0, "SELECT a FROM t");
    folder_.AddReport("R", 1, {"s"});
    folder_.SaveProject();
    database_ = fs::path(folder_.Path()) / "data.db";
    connectionString_ = "Driver=SQLite3;Database=" + database_.string();
    folder_.WriteConnections("<?xml version=\"1.0\" encoding=\"GB2312\"?><Connections><Connection DataBaseName=\"default\">"
                             "<ConnectionString>" + connectionString_ + "</ConnectionString></Connection></Connections>");
    holder_->setReportProject(folder_.Path(), "Project");
    holder_->setDataBasePath(folder_.Path());
  }

  // The rows of the page's packet; -1 for the error form.
  int PageRows() {
    TEngine page;
    page.StartWith(*holder_, "localhost", 80);
    page.InsertReport("R");
    const auto entries = ReadReportPackage(page.BuildPackageText());
    if (entries.back().Data.find("ServerError=\"True\"") != std::string::npos) return -1;
    int rows = 0;
    for (const auto& e : entries)
      if (e.Name == "s.xml")
        for (size_t at = e.Data.find("<ROW "); at != std::string::npos; at = e.Data.find("<ROW ", at + 1)) ++rows;
    return rows;
  }

  TServerFolder folder_{"kept"};
  std::shared_ptr<TVessaReportsGlobal> holder_ = std::make_shared<TVessaReportsGlobal>();
  fs::path database_;
  std::string connectionString_;
};

TEST_F(KeptConnections, PagesOfOneThreadShareOneOpenConnection) {
  WriteDatabase(database_, 2);
  TKeepConnectionsScope scope;
  ASSERT_EQ(TKeptConnections::Current(), &scope.Connections());
  EXPECT_EQ(PageRows(), 2);
  ASSERT_EQ(scope.Connections().Count(), 1u);
  TADOConnection* first = &scope.Connections().For(connectionString_);
  EXPECT_TRUE(first->Connected());
  EXPECT_EQ(PageRows(), 2);
  EXPECT_EQ(scope.Connections().Count(), 1u);
  EXPECT_EQ(&scope.Connections().For(connectionString_), first);
  EXPECT_TRUE(first->Connected());
}

TEST_F(KeptConnections, WithoutAScopeEveryRunConnectsAndCloses) {
  WriteDatabase(database_, 3);
  ASSERT_EQ(TKeptConnections::Current(), nullptr);
  EXPECT_EQ(PageRows(), 3);
  // The file can go at once: nothing holds it open.
  WriteDatabase(database_, 1);
  EXPECT_EQ(PageRows(), 1);
}

TEST_F(KeptConnections, AFileReplacedUnderItsNameIsReadAfresh) {
  WriteDatabase(database_, 2);
  TKeepConnectionsScope scope;
  EXPECT_EQ(PageRows(), 2);
  // Another file moved over the name: the kept connection still reads the
  // one it opened, the next page must not.
  const fs::path other = database_.string() + ".new";
  WriteDatabase(other, 5);
  fs::rename(other, database_);
  EXPECT_EQ(PageRows(), 5);
  EXPECT_EQ(scope.Connections().Count(), 1u);
}

TEST_F(KeptConnections, ARunThatFailedConnectsAfreshOnTheNextPage) {
  WriteDatabase(database_, 2);
  TKeepConnectionsScope scope;
  EXPECT_EQ(PageRows(), 2);
  // The table goes: the page gets the error form, the connection is closed.
  {
    TADOConnection c;
    c.SetConnectionString(connectionString_);
    c.Execute("DROP TABLE t");
  }
  EXPECT_EQ(PageRows(), -1);
  EXPECT_FALSE(scope.Connections().For(connectionString_).Connected());
  {
    TADOConnection c;
    c.SetConnectionString(connectionString_);
    c.Execute("CREATE TABLE t (a INTEGER)");
    c.Execute("INSERT INTO t VALUES (7)");
  }
  EXPECT_EQ(PageRows(), 1);
}

// A thread keeps a bounded number: the one used longest ago goes first.
TEST(KeptConnectionsSet, TheLeastRecentlyUsedGoesWhenTheSetIsFull) {
  TKeepConnectionsScope scope;
  TKeptConnections& kept = scope.Connections();
  std::vector<TADOConnection*> made;
  for (size_t i = 0; i < TKeptConnections::kMaxKept; ++i)
    made.push_back(&kept.For("Driver=SQLite3;Database=:memory:;Tag=" + std::to_string(i)));
  EXPECT_EQ(kept.Count(), TKeptConnections::kMaxKept);
  EXPECT_EQ(&kept.For("Driver=SQLite3;Database=:memory:;Tag=0"), made[0]);  // now the latest
  kept.For("Driver=SQLite3;Database=:memory:;Tag=new");
  EXPECT_EQ(kept.Count(), TKeptConnections::kMaxKept);
  // Tag=0, used again before the new one came, stayed (Tag=1 went).
  EXPECT_EQ(&kept.For("Driver=SQLite3;Database=:memory:;Tag=0"), made[0]);
}

}  // namespace
}  // namespace vr
