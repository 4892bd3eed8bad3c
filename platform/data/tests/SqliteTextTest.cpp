// Texts of the SQLite driver, read through a query: whatever bytes a text
// holds, it reads as the same system text whether the driver steps through
// the result or holds it whole, and as it read when the driver widened
// every text for us (which it does its own way for bytes that are no UTF-8
// and for characters past U+FFFFF). Short texts and texts longer than a
// fetch's buffer alike.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"

namespace vr::test {
namespace {

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// SQL for 中 repeated n times.
std::string Zhong(int n) { return "replace(printf('%." + std::to_string(n) + "c', 'x'), 'x', CAST(X'E4B8AD' AS TEXT))"; }

// The SQL of each stored text and the system text it reads as.
const std::vector<std::pair<std::string, std::string>>& Cases() {
  static const std::vector<std::pair<std::string, std::string>> cases = {
      {"'plain'", "plain"},
      {"''", ""},
      {"CAST(X'E4B8ADE69687' AS TEXT)", "\xD6\xD0\xCE\xC4"},                          // 中文
      {"CAST(X'E282AC75726F20C3A920C3BC' AS TEXT)", "\x80uro \xA8\xA6 \xA8\xB9"},     // €uro é ü
      {"CAST(X'F09F988020736D696C65' AS TEXT)", "\x94\x39\xFC\x36 smile"},            // U+1F600
      {"CAST(X'F0A08080' AS TEXT)", "\x95\x32\x82\x36"},                              // U+20000
      {"CAST(X'F3BFBFBF' AS TEXT)", "\xDE\x30\x98\x39"},                              // U+FFFFF
      {"CAST(X'EFBBBF41' AS TEXT)", "\x84\x31\x95\x33" "A"},                          // a byte-order mark
      {"CAST(X'EE8080' AS TEXT)", "\xAA\xA1"},                                        // U+E000
      {"CAST(X'EE9E8D' AS TEXT)", "?"},                                               // U+E78D: no system form
      // The driver's own ways with what is no UTF-8 or lies past U+FFFFF.
      {"CAST(X'F4808080' AS TEXT)", ""},                                              // U+100000
      {"CAST(X'F48FBFBF' AS TEXT)", "\x84\x31\xA4\x39"},                              // U+10FFFF as U+FFFF
      {"CAST(X'FF41' AS TEXT)", "A"},
      {"CAST(X'80' AS TEXT)", ""},
      {"CAST(X'C3' AS TEXT)", "\x81\x30\x87\x31"},
      {"CAST(X'41E29C' AS TEXT)", "A\x81\x30\x89\x39"},
      {"CAST(X'EDA080' AS TEXT)", "?"},                                               // an encoded surrogate
      {"CAST(X'C0AF' AS TEXT)", ""},                                                  // an overlong form
      {"CAST(X'E4B8AD41FF' AS TEXT)", "\xD6\xD0" "A"},
      // Other kinds in a text column read as the driver writes them.
      {"42", "42"},
      {"1.5", "1.5"},
      {"X'414243'", "X'414243'"},
      // Longer than a short text's room: at the edge, past it, and past it
      // with a byte that is no UTF-8 at the end.
      {Zhong(255), Times("\xD6\xD0", 255)},
      {Zhong(256), Times("\xD6\xD0", 256)},
      {Zhong(300) + " || CAST(X'FF' AS TEXT)", Times("\xD6\xD0", 300)},
      {Zhong(3000) + " || CAST(X'F0A08080' AS TEXT)", Times("\xD6\xD0", 3000) + "\x95\x32\x82\x36"},
  };
  return cases;
}

class SqliteText : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vessa-sqlite-text-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "t.db").string();
    TADOConnection make;
    make.SetConnectionString("Driver=SQLite3;Database=" + file_);
    make.Execute("CREATE TABLE t (k INTEGER, v TEXT)");
    int k = 0;
    for (const auto& c : Cases()) make.Execute("INSERT INTO t VALUES (" + std::to_string(++k) + ", " + c.first + ")");
    make.Execute("INSERT INTO t VALUES (" + std::to_string(++k) + ", NULL)");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string file_;
};

TEST_P(SqliteText, EveryTextReadsAsItsSystemText) {
  const bool stepping = GetParam();
  TADOConnection conn;
  conn.SetConnectionString("Driver=SQLite3;Database=" + file_ + (stepping ? ";StepAPI=1" : ""));
  TADOQuery q(nullptr);
  q.SetConnection(&conn);
  q.SetSQL("SELECT k, v FROM t ORDER BY k");
  q.Open();
  const auto& cases = Cases();
  ASSERT_EQ(q.RecordCount(), static_cast<int>(cases.size()) + 1);
  for (size_t i = 0; i < cases.size(); ++i, q.Next()) {
    SCOPED_TRACE("stored as " + cases[i].first);
    ASSERT_EQ(q.FieldByName("k")->AsInteger(), static_cast<int>(i) + 1);
    EXPECT_FALSE(q.FieldByName("v")->IsNull());
    EXPECT_EQ(q.FieldByName("v")->AsString(), cases[i].second);
  }
  EXPECT_TRUE(q.FieldByName("v")->IsNull());
}

INSTANTIATE_TEST_SUITE_P(Driver, SqliteText, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Stepping") : std::string("Whole");
                         });

}  // namespace
}  // namespace vr::test
