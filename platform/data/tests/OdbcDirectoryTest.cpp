// The driver manager's lists and a connection's catalogues, through the real
// drivers: the SQLite driver (a scratch database file) and PostgreSQL (the
// test server named by VESSA_TEST_PG).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DataSetBackends.h"
#include "platform/data/OdbcDirectory.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Exceptions.h"

namespace vr::test {
namespace {

bool Has(const std::vector<AnsiString>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(OdbcDirectory, TheInstalledDriversAreListedOnceEach) {
  const std::vector<AnsiString> drivers = OdbcDriverNames();
  EXPECT_TRUE(Has(drivers, "SQLite3"));
  EXPECT_TRUE(Has(drivers, "PostgreSQL Unicode"));
  std::vector<AnsiString> sorted = drivers;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // Data sources may be none at all; the list still ends.
  const std::vector<AnsiString> sources = OdbcDataSourceNames();
  for (const AnsiString& s : sources) EXPECT_FALSE(s.empty());
}

TEST(OdbcDirectory, CataloguesOfAClosedConnectionAreRefused) {
  TADOConnection connection;
  connection.SetConnectionString("Driver=SQLite3;Database=:memory:");
  EXPECT_THROW(CatalogNames(connection), EDatabaseError);
  EXPECT_THROW(CurrentCatalog(connection), EDatabaseError);
}

TEST(OdbcDirectory, TheSqliteDriverAnswersTheCatalogueListWithoutError) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vessa-odbc-directory-" + std::to_string(::getpid()) + ".db");
  TADOConnection connection;
  connection.SetConnectionString("Driver=SQLite3;Database=" + file.string());
  connection.Open();
  connection.Execute("create table t (a integer)");
  // Whatever the driver reports, a name is never empty.
  for (const AnsiString& name : CatalogNames(connection)) EXPECT_FALSE(name.empty());
  EXPECT_NO_THROW(CurrentCatalog(connection));
  connection.Close();
  std::filesystem::remove(file);
}

TEST(OdbcDirectory, PostgresqlReportsTheDatabaseItIsConnectedTo) {
  std::string skip;
  bool mustRun = false;
  std::unique_ptr<Backend> backend = MakeBackend("postgresql", skip, mustRun);
  if (!backend && mustRun) GTEST_FAIL() << skip;
  if (!backend) GTEST_SKIP() << skip;
  TADOConnection& connection = *backend->Connection();
  const std::vector<AnsiString> names = CatalogNames(connection);
  EXPECT_TRUE(Has(names, "postgres"));
  EXPECT_EQ(CurrentCatalog(connection), "postgres");
}

}  // namespace
}  // namespace vr::test
