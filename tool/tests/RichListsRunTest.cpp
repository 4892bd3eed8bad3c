// Formatted text with bullets, numbering and a table, through the main job:
// a template whose rich object holds RTF as another writer left it (a list
// table, bullets in the symbol font, numbers in two styles, a framed table
// whose cells hold Chinese text and a data field) is run by the real
// vessa-run program over a real SQLite table into PDF. Every marker, every
// cell and every character of the data must come back from pdftotext, the
// cells side by side on their lines, and the template keeps its RTF bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrRichView.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ShellRun.h"
#include "tool/tests/TemplateRunSupport.h"

using namespace vr;

namespace {

namespace fs = std::filesystem;

// The rich text, in code page 936 (宋体 is \'cb\'ce\'cc\'e5, 名称 \'c3\'fb\'b3\'c6).
const char kRtf[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\fnil Arial;}}"
    "{\\*\\listtable{\\list\\listid9{\\listlevel\\levelnfc0}}}{\\*\\generator Another writer;}\r\n"
    "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360\\f2\\fs20 "
    "Apples\\par{\\pntext\\f1\\'b7\\tab}Pears\\par\r\n"
    "\\pard{\\*\\pn\\pnlvlbody\\pnf2\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720 First step\\par "
    "Second step\\par\r\n"
    "\\pard{\\*\\pn\\pnlvlbody\\pnf2\\pnstart3\\pnlcrm{\\pntxta )}}\\fi-360\\li720 Roman three\\par\r\n"
    "\\trowd\\trgaph80\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx1800"
    "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx5400"
    "\\pard\\intbl\\f0 \\'c3\\'fb\\'b3\\'c6\\cell\\f2 Name [Names.\"name\"]\\cell\\row\r\n"
    "\\pard\\f2 After the table\\par}";

const char* const kNames[] = {"上海客户", "Ångström"};

class RichListsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = vr::testing::StartRunFolder("rich-lists");
    ASSERT_FALSE(dir_.empty());
    std::string sql = "CREATE TABLE names (id INTEGER PRIMARY KEY, name VARCHAR(40));";
    for (int i = 0; i < 2; ++i) sql += "INSERT INTO names VALUES (" + std::to_string(i + 1) + ", '" + kNames[i] + "');";
    ASSERT_EQ(vr::testing::ExecuteSql(dir_ + "/names.db", sql), "");
    // One band a row; the rich object in it.
    TvrReport r;
    TvrPage& p = r.Pages.Add();
    vr::testing::TemplateBand(p, btMasterData, Bounds(0, 40, 718, 200), "Rows", "Names");
    auto rich = std::make_unique<TvrRichView>();
    rich->SetBounds(20, 40, 420, 190);
    rich->Name = "Rich";
    rich->LoadFromBlob(Variant(AnsiString(kRtf)));
    p.AddObject(std::move(rich));
    r.SaveToFile(dir_ + "/lists.lrf");
    const std::string out = dir_ + "/out";
    run_ = vr::testing::Shell(std::string(VESSA_RUN) + " --format pdf " + Q(dir_ + "/lists.lrf") + " " +
                              Q("Driver=SQLite3;Database=" + dir_ + "/names.db") + " " + Q(out) + " " +
                              Q("Names=SELECT id, name FROM names ORDER BY id"));
    pdf_ = out + "/lists.pdf";
    const fs::path look = fs::path(VESSA_BINARY_DIR) / "tool" / "rich-lists-run";
    fs::create_directories(look);
    if (fs::exists(pdf_)) {
      fs::copy_file(pdf_, look / "lists.pdf", fs::copy_options::overwrite_existing);
      vr::testing::Shell("pdftoppm -png -r 60 -f 1 -l 1 " + Q(pdf_) + " " + Q((look / "lists").string()));
    }
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  static std::string Q(const std::string& s) { return vr::testing::ShellQuoted(s); }

  static std::string dir_, pdf_;
  static vr::testing::TShellRun run_;
};
std::string RichListsRun::dir_, RichListsRun::pdf_;
vr::testing::TShellRun RichListsRun::run_;

TEST_F(RichListsRun, MarkersCellsAndDataComeBackFromThePdf) {
  ASSERT_EQ(run_.Status, 0) << run_.Out;
  const auto text = vr::testing::Shell("pdftotext -layout -enc UTF-8 " + Q(pdf_) + " -");
  ASSERT_EQ(text.Status, 0) << text.Out;
  const std::string& t = text.Out;
  // Each band's copy: the bullets, the numbers as the whole list counts
  // them, and the table's two cells on one line.
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::regex_search(t, std::regex("\u2022 +Apples"))) << t;
    EXPECT_TRUE(std::regex_search(t, std::regex("\u2022 +Pears"))) << t;
    EXPECT_TRUE(std::regex_search(t, std::regex("1\\. +First step"))) << t;
    EXPECT_TRUE(std::regex_search(t, std::regex("2\\. +Second step"))) << t;
    EXPECT_TRUE(std::regex_search(t, std::regex("iii\\) +Roman three"))) << t;
    EXPECT_TRUE(std::regex_search(t, std::regex(std::string("名称 +Name ") + name))) << t;
  }
  EXPECT_NE(t.find("After the table"), std::string::npos) << t;
  const auto check = vr::testing::Shell("qpdf --check " + Q(pdf_));
  EXPECT_EQ(check.Status, 0) << check.Out;
  // The table's frame: each copy's two framed cells give four rules each,
  // filled rectangles within the page.
  const auto qdf = vr::testing::Shell("qpdf --qdf --object-streams=disable " + Q(pdf_) + " -");
  ASSERT_EQ(qdf.Status, 0);
  static const std::regex rule(R"(([-0-9]+) ([-0-9]+) ([0-9]+) ([0-9]+) re f)");
  int rules = 0;
  for (auto it = std::sregex_iterator(qdf.Out.begin(), qdf.Out.end(), rule); it != std::sregex_iterator(); ++it) {
    const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), w = std::stoi((*it)[3]), h = std::stoi((*it)[4]);
    EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 595 && y + h <= 842) << (*it)[0];
    ++rules;
  }
  EXPECT_EQ(rules, 2 * 8);
}

TEST_F(RichListsRun, TheTemplateKeepsItsRtfBytes) {
  // The template file holds the RTF exactly as it was given.
  TFileStream f(dir_ + "/lists.lrf", fmOpenRead);
  const std::string bytes = f.ReadBytes(static_cast<size_t>(f.Size()));
  EXPECT_NE(bytes.find(kRtf), std::string::npos);
}

}  // namespace
