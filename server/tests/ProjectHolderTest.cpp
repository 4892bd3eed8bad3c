// The project holder: paths, the reload rule by file time, and pages on two
// threads that keep the document they started with while the holder loads
// a newer one.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "server/TOstraReportEngine.h"
#include "server/TVessaReportsGlobal.h"
#include "server/tests/ServerFixture.h"

namespace vr {
namespace {

using testing_server::TServerFolder;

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

TEST(ProjectHolder, APageOnAnotherThreadKeepsItsDocumentThroughAReload) {
  TServerFolder folder("threads");
  folder.AddReport("Old", 1, {});
  folder.SaveProject();
  TVessaReportsGlobal holder;
  holder.setReportProject(folder.Path(), "Project");

  std::barrier step(2);
  std::shared_ptr<const TOstraReportEngine> seenByRunning, seenByLater;
  const TOstraXMLNode2* runningElement = nullptr;
  bool runningStillReads = false;
  std::thread running([&] {
    auto page = holder.StartPage();  // the page starts on the old project
    seenByRunning = page.Project;
    runningElement = page.Project->FindReportNode("old");
    step.arrive_and_wait();  // the project changes and another page starts
    step.arrive_and_wait();
    runningStillReads = page.Project->FindReportNode("old") == runningElement && runningElement &&
                        runningElement->GetAttribute("Name") == "Old";
  });
  std::thread later([&] {
    step.arrive_and_wait();
    TServerFolder::Rewrite(folder, [](TServerFolder& f) { f.AddReport("New", 1, {}); });
    Touch(folder.ProjectFile());
    seenByLater = holder.StartPage().Project;
    step.arrive_and_wait();
  });
  running.join();
  later.join();
  ASSERT_NE(seenByRunning, nullptr);
  ASSERT_NE(seenByLater, nullptr);
  EXPECT_NE(seenByRunning, seenByLater);
  EXPECT_TRUE(runningStillReads);
  EXPECT_NE(seenByLater->FindReportNode("new"), nullptr);
  EXPECT_EQ(seenByRunning->FindReportNode("new"), nullptr);
}

}  // namespace
}  // namespace vr
