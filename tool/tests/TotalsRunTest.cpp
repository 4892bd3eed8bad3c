// Totals of pages that hold more than one data band of a level, through the
// main job: templates written by our own writer and read back by vessa-run,
// over queries of a real SQLite database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ShellRun.h"
#include "samples/SampleObjects.h"
#include "tool/tests/TemplateRunSupport.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

class Totals : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vr::testing::StartRunFolder("totals");
    ASSERT_FALSE(dir_.empty());
    db_ = dir_ + "/totals.db";
    ASSERT_EQ(vr::testing::ExecuteSql(db_,
                                      "CREATE TABLE a (id INTEGER, amount REAL);"
                                      "INSERT INTO a VALUES (1, 1.5), (2, 2.5), (3, 4.25);"
                                      "CREATE TABLE b (id INTEGER, amount REAL);"
                                      "INSERT INTO b VALUES (1, 10.5), (2, 20.25);"),
              "");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the template over the queries A and B; the lines of its text
  // export that hold a "|" (the test's own lines), from their first
  // letter on.
  std::vector<std::string> Run(TvrReport& r) {
    const std::string file = dir_ + "/totals.lrf";
    r.SaveToFile(FromDiskPath(file));
    const std::string out = dir_ + "/out";
    const vr::testing::TShellRun run = vr::testing::Shell(
        vr::testing::ShellQuoted(VESSA_RUN) + " --format txt " + vr::testing::ShellQuoted(file) + " " +
        vr::testing::ShellQuoted("Driver=SQLite3;Database=" + db_) + " " + vr::testing::ShellQuoted(out) +
        " 'A=SELECT id, amount FROM a ORDER BY id' 'B=SELECT id, amount FROM b ORDER BY id'");
    EXPECT_EQ(run.Status, 0) << run.Out;
    std::vector<std::string> lines;
    std::istringstream in(Cp936ToUtf8Lossy(ReadFileBytes(FromDiskPath(out + "/totals.txt"))));
    for (std::string line; std::getline(in, line);) {
      if (line.find('|') == std::string::npos) continue;
      line.erase(0, line.find_first_not_of(' '));
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  std::string dir_, db_;
};

TvrBandView* NamedBand(TvrPage& p, int type, int top, const char* source, const char* name) {
  TvrBandView* b = samples::Band(p, type, top, 22, source);
  b->Name = name;
  return b;
}

// Two master data bands on one page, each over its own data set: A of 3
// records, B of 2. What each text must show, step by step:
//  - the bands pair: each master footer with the data band just before it
//    (MasterFooter1 with MasterData1, MasterFooter2 with MasterData2); the
//    page is built band after band, MasterData1 over A's 3 records, then
//    MasterData2 over B's 2, each followed by its footer;
//  - the aggregates are registered with every master data band that has a
//    data set of its own, a call without a band name in a master footer
//    totalling the data band that footer belongs to, a call that names a
//    band that band: so MasterFooter1's SUM([A."amount"]) is 1.5 + 2.5 +
//    4.25 = 8.25 over 3 records, MasterFooter2's SUM([B."amount"]) 10.5 +
//    20.25 = 30.75 over 2;
//  - COUNT(MasterData1) and COUNT(MasterData2) in the summary count each
//    band's records, 3 and 2; SUM(x, MasterData2) there totals B, 30.75;
//    a SUM without a band name in the summary totals the page's master data
//    band, the first, 8.25;
//  - a field name without a data set reads the data set of the data band
//    whose records its band shows: [amount] in MasterData2 and its footer is
//    B's, in MasterData1 and its footer A's.
TEST_F(Totals, TwoMasterBandsEachTotalTheirOwnRecords) {
  TvrReport r(nullptr);
  TvrPage& p = r.Pages.Add();
  NamedBand(p, btMasterData, 20, "A", "MasterData1");
  samples::Text(p, 0, 20, 700, 20, "A|[A.\"id\"]|[amount]");
  NamedBand(p, btMasterFooter, 50, "", "MasterFooter1");
  samples::Text(p, 0, 50, 700, 20, "F1|[SUM([A.\"amount\"]) #N#0.00]|[COUNT(MasterData1)]|[SUM([amount]) #N#0.00]");
  NamedBand(p, btMasterData, 80, "B", "MasterData2");
  samples::Text(p, 0, 80, 700, 20, "B|[B.\"id\"]|[amount]");
  NamedBand(p, btMasterFooter, 110, "", "MasterFooter2");
  samples::Text(p, 0, 110, 700, 20, "F2|[SUM([B.\"amount\"]) #N#0.00]|[COUNT(MasterData2)]|[SUM([amount]) #N#0.00]");
  NamedBand(p, btReportSummary, 140, "", "Summary1");
  samples::Text(p, 0, 140, 700, 20,
                "S|[COUNT(MasterData1)]|[COUNT(MasterData2)]|[SUM([B.\"amount\"], MasterData2) #N#0.00]|"
                "[SUM([A.\"amount\"]) #N#0.00]");
  const std::vector<std::string> expected = {"A|1|1.5",  "A|2|2.5",   "A|3|4.25",         "F1|8.25|3|8.25",
                                             "B|1|10.5", "B|2|20.25", "F2|30.75|2|30.75", "S|3|2|30.75|8.25"};
  EXPECT_EQ(Run(r), expected);
}

// A group in each master band (each header names its master band): each
// group footer totals the records of its own group. Group headers pair
// with footers from the innermost out (the last header with the first
// footer), so GroupFooter2 closes A's groups and GroupFooter1 B's; both
// show the same texts. A's groups by id > 1: {1}, {2, 3}; B's: {1}, {2}.
TEST_F(Totals, GroupFootersOfTwoMasterBandsTotalTheirOwnGroups) {
  TvrReport r(nullptr);
  TvrPage& p = r.Pages.Add();
  NamedBand(p, btGroupHeader, 10, "[A.\"id\"] > 1", "GroupHeader1")->Master = "MasterData1";
  NamedBand(p, btMasterData, 40, "A", "MasterData1");
  samples::Text(p, 0, 40, 700, 20, "A|[A.\"id\"]");
  NamedBand(p, btGroupFooter, 70, "", "GroupFooter1");
  samples::Text(p, 0, 70, 700, 20, "G|[SUM([amount]) #N#0.00]");
  NamedBand(p, btGroupHeader, 100, "[B.\"id\"] > 1", "GroupHeader2")->Master = "MasterData2";
  NamedBand(p, btMasterData, 130, "B", "MasterData2");
  samples::Text(p, 0, 130, 700, 20, "B|[B.\"id\"]");
  NamedBand(p, btGroupFooter, 160, "", "GroupFooter2");
  samples::Text(p, 0, 160, 700, 20, "G|[SUM([amount]) #N#0.00]");
  const std::vector<std::string> expected = {"A|1", "G|1.50", "A|2", "A|3", "G|6.75",
                                             "B|1", "G|10.50", "B|2", "G|20.25"};
  EXPECT_EQ(Run(r), expected);
}

}  // namespace
