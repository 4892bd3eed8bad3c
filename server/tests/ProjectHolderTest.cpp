// The project holder: paths, the reload rule by file time, and pages on two
// threads that keep the document they started with while the holder loads
// a newer one.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "platform/data/TADOConnection.h"
#include "server/TEngine.h"
#include "server/TOstraReportEngine.h"
#include "server/TVessaReportsGlobal.h"
#include "server/tests/ServerFixture.h"

namespace vr {
namespace {

using namespace testing_server;

// Moves a file's time on, as a later save would (file systems date writes
// in steps of milliseconds, so two saves in a row may share one time).
void Touch(const std::string& file, int seconds = 2) {
  const auto t = std::filesystem::last_write_time(file);
  std::filesystem::last_write_time(file, t + std::chrono::seconds(seconds));
}

TEST(ProjectHolder, PathsAndPlainValues) {
  TVessaReportsGlobal holder;
  holder.setReportProject("/srv/app", "Sales");
  holder.setDataBasePath("/srv/app/db");
  holder.setServerPath("/srv/www");
  holder.setIISName("/reports");
  holder.setViewerVer("2,1,0,90");
  EXPECT_EQ(holder.ProjectFileName(), "/srv/app/Sales.ldr");
  EXPECT_EQ(holder.ConnectionFileName(), "/srv/app/db/VessaDataBaseConnectioin.xml");
  EXPECT_EQ(holder.ServerFolder(), "/srv/www/bin/");
  AnsiString iis;
  holder.getIISName(iis);
  EXPECT_EQ(iis, "/reports");
  bool instanc = true;
  holder.getInstanc(instanc);
  EXPECT_FALSE(instanc);
  int32_t handle = 0;
  holder.getInstance(handle);
  EXPECT_NE(handle, 0);
  auto doc = FindProjectDocument(handle);
  ASSERT_NE(doc, nullptr);  // an empty document before any load
  EXPECT_EQ(doc->FindReportNode("Sales"), nullptr);
  EXPECT_EQ(FindProjectDocument(handle + 1000), nullptr);
}

TEST(ProjectHolder, ReadsEachFileOnlyWhenItsTimeChanges) {
  TServerFolder folder("reload");
  folder.AddReport("Sales", 1, {});
  folder.SaveProject();
  folder.WriteConnections("<c><x DataBaseName=\"default\"><ConnectionString>DSN=a</ConnectionString></x></c>");
  TVessaReportsGlobal holder;
  holder.setReportProject(folder.Path(), "Project");
  holder.setDataBasePath(folder.Path());
  holder.loadReportConfig();
  holder.loadReportConfig();
  EXPECT_EQ(holder.ProjectLoads(), 1);
  EXPECT_EQ(holder.ConnectionLoads(), 1);
  auto first = holder.Current();
  ASSERT_NE(first.Project->FindReportNode("sales"), nullptr);
  ASSERT_NE(first.Connections, nullptr);

  Touch(folder.ProjectFile());
  holder.loadReportConfig();
  EXPECT_EQ(holder.ProjectLoads(), 2);
  EXPECT_EQ(holder.ConnectionLoads(), 1);
  EXPECT_NE(holder.Current().Project, first.Project);  // a new document, the old one untouched
  EXPECT_NE(first.Project->FindReportNode("sales"), nullptr);

  // A damaged project keeps the document that was loaded; it is not read
  // again until it changes. A damaged connection file leaves no connection data.
  std::ofstream(folder.ProjectFile(), std::ios::binary) << "<<< no project";
  Touch(folder.ProjectFile(), 4);
  folder.WriteConnections("<c><unclosed");
  Touch(folder.Path() + "/VessaDataBaseConnectioin.xml");
  const auto before = holder.Current().Project;
  holder.loadReportConfig();
  holder.loadReportConfig();
  EXPECT_EQ(holder.ProjectLoads(), 3);
  EXPECT_EQ(holder.Current().Project, before);
  EXPECT_EQ(holder.Current().Connections, nullptr);

  // A missing file counts as unchanged.
  std::filesystem::remove(folder.ProjectFile());
  holder.loadReportConfig();
  EXPECT_EQ(holder.ProjectLoads(), 3);
  EXPECT_EQ(holder.Current().Project, before);
}

// Two pages on two threads: the first starts on the old project and keeps
// building from it after the second, started once the file changed, has
// seen the new one.
TEST(ProjectHolder, APageOnAnotherThreadKeepsItsDocumentThroughAReload) {
  TServerFolder folder("threads");
  folder.AddReport("Old", 0, {});
  folder.WriteTemplate("Old", "old template");
  folder.WriteTemplate("New", "new template");
  folder.SaveProject();
  auto holder = HolderOn(folder);

  std::barrier step(2);
  std::string runningPackage, laterPackage;
  std::thread running([&] {
    TEngine page;
    page.StartWith(*holder, "localhost", 80);
    page.InsertReport("Old");
    step.arrive_and_wait();  // the project changes; another page starts and builds
    step.arrive_and_wait();
    page.InsertReport("New");  // not in the project this page started with
    runningPackage = page.BuildPackageText();
  });
  std::thread later([&] {
    step.arrive_and_wait();
    folder.RemoveReport("Old");
    TServerFolder::Rewrite(folder, [](TServerFolder& f) { f.AddReport("New", 0, {}); });
    Touch(folder.ProjectFile());
    TEngine page;
    page.StartWith(*holder, "localhost", 80);
    page.InsertReport("Old");
    page.InsertReport("New");
    laterPackage = page.BuildPackageText();
    step.arrive_and_wait();
  });
  running.join();
  later.join();
  const auto kept = ReadReportPackage(runningPackage);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Name, "Old.lrf");
  EXPECT_NE(kept[1].Data.find("<Report Name=\"Old\""), std::string::npos);
  EXPECT_EQ(kept[1].Data.find("<Report Name=\"New\""), std::string::npos);
  const auto fresh = ReadReportPackage(laterPackage);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0].Name, "New.lrf");
  EXPECT_EQ(fresh[1].Data.find("<Report Name=\"Old\""), std::string::npos);
  EXPECT_EQ(holder->ProjectLoads(), 2);
}

// Many pages at once on one holder while the project changes under them:
// every page gets a whole package of the project it started with.
TEST(ProjectHolder, ConcurrentPagesDuringReloads) {
  TServerFolder folder("many");
  // Each page also runs a query over one SQLite database, on its own connection.
  const std::string db = folder.Path() + "/many.db";
  {
    TADOConnection conn;
    conn.SetConnectionString("Driver=SQLite3;Database=" + db);
    conn.Execute("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    conn.Execute("INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')");
  }
  folder.WriteConnections("<c><x DataBaseName=\"default\"><ConnectionString>Driver=SQLite3;Database=" + db +
                          "</ConnectionString></x></c>");
  folder.AddDataSource("Rows", 0, "SELECT id, name FROM t WHERE name <> :Skip ORDER BY id");
  folder.AddReport("A", 0, {"Rows"});
  folder.WriteTemplate("A", "a");
  folder.WriteTemplate("B", "b");
  folder.SaveProject();
  auto holder = HolderOn(folder);
  std::atomic<int> whole{0};
  std::vector<std::thread> pages;
  for (int t = 0; t < 6; ++t)
    pages.emplace_back([&] {
      for (int i = 0; i < 30; ++i) {
        TEngine page;
        page.StartWith(*holder, "localhost", 80);
        page.InsertReport("A");
        page.InsertReport("B");
        page.SetReportParam("Skip", "two");
        const auto entries = ReadReportPackage(page.BuildPackageText());
        const std::string rows = EntryOf(entries, "rows.xml");
        if (entries.back().Data.find("ServerError=\"False\"") != std::string::npos &&
            rows.find("name=\"three\"") != std::string::npos && rows.find("name=\"two\"") == std::string::npos)
          ++whole;
      }
    });
  for (int i = 0; i < 5; ++i) {
    TServerFolder::Rewrite(folder, [&](TServerFolder& f) { f.AddReport(i % 2 ? "A" : "B", 0, {}); });
    Touch(folder.ProjectFile(), 2 + i);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (auto& p : pages) p.join();
  EXPECT_EQ(whole.load(), 6 * 30);
}

}  // namespace
}  // namespace vr
