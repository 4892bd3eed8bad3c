// Values of the SQLite driver, read through a query, whether the driver
// steps through the result or holds it whole. Whatever bytes a text holds,
// it reads as the same system text as when the driver widened every text
// for us (which it does its own way for bytes that are no UTF-8 and for
// characters past U+FFFFF), short texts and texts longer than a fetch's
// buffer alike. Whatever an integer or a real column holds, it reads as the
// driver's own conversion to a 64-bit integer or a double gives it (the
// driver holds every value as text, a double to 15 digits).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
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

class SqliteValue : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vessa-sqlite-value-" + std::to_string(::getpid()));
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

TEST_P(SqliteValue, EveryTextReadsAsItsSystemText) {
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

// A value stored in an INTEGER and in a REAL column, and what each reads as
// (Null: the driver gives NULL).
struct NumberCase {
  const char* stored;
  bool integerNull;
  long long integer;
  bool realNull;
  double real;
};

const NumberCase kNumbers[] = {
    {"0", false, 0, false, 0},
    {"-42", false, -42, false, -42},
    {"999999999999999999", false, 999999999999999999LL, false, 1e18},
    {"-9223372036854775808", false, INT64_MIN, false, -9.22337203685478e18},
    {"9223372036854775807", false, INT64_MAX, false, 9.22337203685478e18},
    {"1.5", false, 1, false, 1.5},
    {"-2.5", false, -2, false, -2.5},
    {"1e20", false, 1, false, 1e20},
    {"1e-7", false, 1, false, 1e-7},
    {"0.1", false, 0, false, 0.1},
    {"123456789.123456789", false, 123456789, false, 123456789.123457},
    {"4.9e-324", false, 4, false, 4.9e-324},
    {"2.2250738585072014e-308", false, 2, false, 2.2250738585072e-308},
    {"1.7976931348623157e308", false, 1, false, HUGE_VAL},  // 15 digits round it up
    {"'abc'", true, 0, true, 0},
    {"''", true, 0, true, 0},
    {"'12abc'", false, 12, false, 12},
    {"' 7'", false, 7, false, 7},
    {"'+5'", false, 5, false, 5},
    {"'0x10'", false, 16, false, 16},
    {"'.5'", false, 0, false, 0.5},
    {"'1,5'", false, 1, false, 1},
    {"'Inf'", true, 0, false, HUGE_VAL},
    {"'1e400'", true, 0, false, HUGE_VAL},
    {"X'3132'", true, 0, true, 0},
    {"NULL", true, 0, true, 0},
};

TEST_P(SqliteValue, EveryNumberReadsAsTheDriverConvertsIt) {
  {
    TADOConnection make;
    make.SetConnectionString("Driver=SQLite3;Database=" + file_);
    make.Execute("CREATE TABLE n (k INTEGER, i INTEGER, r REAL, t TEXT)");
    int k = 0;
    for (const NumberCase& c : kNumbers) {
      const std::string v = c.stored;
      make.Execute("INSERT INTO n VALUES (" + std::to_string(++k) + ", " + v + ", " + v + ", 'text')");
    }
  }
  TADOConnection conn;
  conn.SetConnectionString("Driver=SQLite3;Database=" + file_ + (GetParam() ? ";StepAPI=1" : ""));
  TADOQuery q(nullptr);
  q.SetConnection(&conn);
  // With a text column beside them, as a report's rows come; and alone.
  for (const char* sql : {"SELECT i, r, t FROM n ORDER BY k", "SELECT i, r FROM n ORDER BY k"}) {
    q.Close();
    q.SetSQL(sql);
    q.Open();
    ASSERT_EQ(q.RecordCount(), static_cast<int>(std::size(kNumbers)));
    for (const NumberCase& c : kNumbers) {
      SCOPED_TRACE(std::string(sql) + ": stored as " + c.stored);
      const Variant i = q.FieldByName("i")->Value(), r = q.FieldByName("r")->Value();
      if (c.integerNull) {
        EXPECT_TRUE(i.IsNull());
      } else {
        ASSERT_EQ(i.Type(), VarType::Integer);
        EXPECT_EQ(i.AsInt64(), c.integer);
      }
      if (c.realNull) {
        EXPECT_TRUE(r.IsNull());
      } else {
        ASSERT_EQ(r.Type(), VarType::Float);
        EXPECT_EQ(r.AsFloat(), c.real);
      }
      q.Next();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Driver, SqliteValue, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Stepping") : std::string("Whole");
                         });

}  // namespace
}  // namespace vr::test
