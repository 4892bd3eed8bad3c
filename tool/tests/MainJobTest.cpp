// The main job (vessa-run) as a user runs it: a template written with our
// own template writer, a small SQLite database, the program started as a
// separate process, and the text export it writes read back.
#include <gtest/gtest.h>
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
#include "engine/tests/BuildTestSupport.h"
#include "engine/TvrEMFPages.h"
#include "engine/ValueFormatting.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "tool/tests/TemplateRunSupport.h"

namespace vr {
namespace {

class MainJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = vr::testing::MakeScratchFolder("main-job");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { DeleteDirectoryTree(dir, true); }

  void Sql(const char* statements) { EXPECT_EQ(vr::testing::ExecuteSql(dir + "/data.db", statements), ""); }
  // Runs vessa-run on the template over the database; the text export.
  std::string Run(const std::string& query) {
    const std::string command = std::string("'") + VESSA_RUN + "' --format lhp,txt '" + dir + "/report.lrf' 'Driver=SQLite3;Database=" +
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
  TvrMemoView* m = testing::TemplateText(page, Bounds(left, top, 220, 20), text, "Memo" + IntToStr(page.ObjectList.Count()));
  m->FormatCode = format;
  return m;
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
    testing::TemplateBand(page, btMasterData, Bounds(0, 40, 718, 24), "Band1", "Amounts");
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

// Check boxes over a number field and a Boolean field of a database, with
// a shape and a rounded rectangle beside them: each value is stored in the
// prepared pages as a whole number (2.7 as 2, 0.9 as 0, a Null as 0), the
// text export shows X for the boxes that are checked, and a text that is no
// number stops the run with its reason.
TEST_F(MainJobTest, CheckBoxesOverNumberAndBooleanFields) {
  Sql("CREATE TABLE flags (id INTEGER, v REAL, b BOOLEAN, t TEXT);"
      "INSERT INTO flags VALUES (1, 0, 0, '1'), (2, 1, 1, '1'), (3, -1, 1, '1'), (4, 2.7, 1, '1'),"
      " (5, 0.9, 0, '1'), (6, NULL, NULL, 'yes');");
  InstallObjectKinds();
  StartEngine();
  auto write = [this](const char* field) {
    TvrReport report(nullptr);
    TvrPage& page = report.Pages.Add();
    testing::TemplateBand(page, btMasterData, Bounds(0, 40, 718, 24), "Band1", "Flags");
    Text(page, 0, 42, "row [Flags.\"id\"]");
    auto* number = new TvrCheckBoxView;
    number->SetBounds(300, 42, 20, 20);
    number->Memo.Add(std::string("[Flags.\"") + field + "\"]");
    number->Name = "Check1";
    page.AddObject(std::unique_ptr<TvrView>(number));
    auto* boolean = new TvrCheckBoxView;
    boolean->SetBounds(500, 42, 20, 20);
    boolean->CheckStyle = csCheck;
    boolean->Memo.Add("[Flags.\"b\"]");
    boolean->Name = "Check2";
    page.AddObject(std::unique_ptr<TvrView>(boolean));
    auto* shape = new TvrShapeView;
    shape->SetBounds(600, 42, 20, 20);
    shape->ShapeType = skEllipse;
    shape->Name = "Shape1";
    page.AddObject(std::unique_ptr<TvrView>(shape));
    auto* rr = new TvrRoundRectView;
    rr->SetBounds(640, 42, 70, 22);
    rr->Memo.Add("rr [Flags.\"id\"]");
    rr->Name = "RoundRect1";
    page.AddObject(std::unique_ptr<TvrView>(rr));
    report.SaveToFile(dir + "/report.lrf");
  };
  write("v");
  const std::string text = Run("Flags=SELECT id, v, b, t FROM flags ORDER BY id");
  std::istringstream lines(text);
  std::vector<std::string> marks;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("row ") == std::string::npos) continue;
    EXPECT_NE(line.find("rr "), std::string::npos) << line;  // the rounded rectangle's text
    const size_t first = line.find('X'), second = first == std::string::npos ? first : line.find('X', first + 1);
    marks.push_back(first == std::string::npos ? "" : second == std::string::npos ? "X" : "XX");
  }
  // Rows 2 to 4 check both boxes; rows 1, 5 and 6 neither.
  EXPECT_EQ(marks, (std::vector<std::string>{"", "XX", "XX", "XX", "", ""})) << text;
  TvrReport prepared(nullptr);
  prepared.LoadPreparedReport(dir + "/out/report.lhp");
  std::vector<AnsiString> stored;
  for (int p = 0; p < prepared.EMFPages->Count(); ++p) {
    prepared.EMFPages->BuildPage(p);
    for (auto& v : prepared.EMFPages->Pages(p).Page->Objects)
      if (v->Name == "Check1") stored.push_back(v->Memo.Count() ? v->Memo[0] : "");
  }
  EXPECT_EQ(stored, (std::vector<AnsiString>{"0", "1", "-1", "2", "0", "0"}));

  // A text field whose last value is no number: the run fails and says why.
  write("t");
  const std::string command = std::string("'") + VESSA_RUN + "' '" + dir + "/report.lrf' 'Driver=SQLite3;Database=" +
                              dir + "/data.db' '" + dir + "/bad' 'Flags=SELECT id, v, b, t FROM flags ORDER BY id' > '" +
                              dir + "/log' 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
  std::ifstream log(dir + "/log");
  std::stringstream why;
  why << log.rdbuf();
  EXPECT_NE(why.str().find("Check1"), std::string::npos) << why.str();
  EXPECT_FALSE(FileExists(dir + "/bad/report.lhp"));
}

}  // namespace
}  // namespace vr
