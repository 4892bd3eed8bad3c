// The main job (vessa-run) as a user runs it: a template written with our
// own template writer, a small SQLite database, the program started as a
// separate process, and the text export it writes read back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/EngineStart.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/ValueFormatting.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"

namespace vr {
namespace {

class MainJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vessa-main-job-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override { DeleteDirectoryTree(dir, true); }

  void Sql(const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/data.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  // Runs vessa-run on the template over the database; the text export.
  std::string Run(const std::string& query) {
    const std::string command = std::string("'") + VESSA_RUN + "' '" + dir + "/report.lrf' 'Driver=SQLite3;Database=" +
                                dir + "/data.db' '" + dir + "/out' '" + query + "' > '" + dir + "/log' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(dir + "/log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_EQ(status, 0) << logText.str();
    std::ifstream in(dir + "/out/report.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Cp936ToUtf8(text.str());
  }
  std::string dir;
};

TvrMemoView* Text(TvrPage& page, int left, int top, const char* text, int32_t format = 0) {
  auto m = std::make_unique<TvrMemoView>();
  m->SetBounds(left, top, 220, 20);
  m->Memo.Add(text);
  m->FormatCode = format;
  m->Name = "Memo" + IntToStr(page.ObjectList.Count());
  return page.AddObject(std::move(m));
}

// A Null in a REAL field reads as 0 in a number format: 0.00 fixed and
// 零元整 as money text; a Null in a text field stays empty.
TEST_F(MainJobTest, ANullNumberFieldFormatsAsZero) {
  Sql("CREATE TABLE amounts (id INTEGER, amount REAL, label TEXT);"
      "INSERT INTO amounts VALUES (1, NULL, NULL), (2, 12.5, 'paid');");
  StartEngine();
  {
    TvrReport report(nullptr);
    TvrPage& page = report.Pages.Add();
    auto band = std::make_unique<TvrBandView>();
    band->SetBandType(btMasterData);
    band->SetBounds(0, 40, 718, 24);
    band->FormatText = "Amounts";
    band->Name = "Band1";
    page.AddObject(std::move(band));
    Text(page, 0, 42, "row [Amounts.\"id\"]");
    Text(page, 100, 42, "[Amounts.\"amount\"]", MakeFormatCode(kFormatCategoryNumber, kNumberFixed, 2, '.'));
    Text(page, 300, 42, "[Amounts.\"amount\"]", MakeFormatCode(kFormatCategoryNumber, kNumberMoneyText, 0, '.'));
    Text(page, 500, 42, "<[Amounts.\"label\"]>");
    report.SaveToFile(dir + "/report.lrf");
  }
  const std::string text = Run("Amounts=SELECT id, amount, label FROM amounts ORDER BY id");
  std::istringstream lines(text);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);)
    if (line.find("row ") != std::string::npos) rows.push_back(line);
  ASSERT_EQ(rows.size(), 2u) << text;
  for (const char* part : {"row 1", "0.00", "零元整", "<>"}) EXPECT_NE(rows[0].find(part), std::string::npos) << part;
  for (const char* part : {"row 2", "12.50", "壹拾贰元伍角整", "<paid>"})
    EXPECT_NE(rows[1].find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace vr
