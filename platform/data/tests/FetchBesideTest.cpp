// A query fetched beside its walk: over SQLite stepping through its result,
// the walk sees every row in order, as a query fetched whole does (Nulls
// and long texts among short ones, in rows whose room the fetch reuses); whatever
// needs every row waits for the rest; another command on the connection,
// closing, and a second query all find the connection free.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"

namespace vr::test {
namespace {

class FetchBeside : public ::testing::Test {
 protected:
  static constexpr int kRows = 5000;  // some batches of the fetch
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vessa-beside-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    db_ = "Driver=SQLite3;Database=" + (dir_ / "t.db").string() + ";StepAPI=1";
    TADOConnection make;
    make.SetConnectionString(db_);
    make.Execute("CREATE TABLE t (a INTEGER, b TEXT, c REAL)");
    make.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
                 ") INSERT INTO t SELECT i, CASE WHEN i % 7 = 0 THEN NULL WHEN i % 11 = 0 THEN 'a long row ' || "
                 "printf('%0300d', i) ELSE 'row ' || i END, CASE WHEN i % 13 = 0 THEN NULL ELSE i * 0.5 END FROM n");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Prepare(TADOQuery& q, TADOConnection& conn, bool beside, const char* sql = "SELECT a, b, c FROM t ORDER BY a") {
    q.SetConnection(&conn);
    q.SetSQL(sql);
    q.FetchBeside = beside;
  }
  std::filesystem::path dir_;
  std::string db_;
};

// The current row's fields a, b and c as one text.
std::string RowText(TADOQuery& q) {
  return q.FieldByName("a")->AsString() + "|" + q.FieldByName("b")->AsString() + "|" + q.FieldByName("c")->AsString();
}

TEST_F(FetchBeside, TheWalkSeesWhatAWholeFetchHolds) {
  TADOConnection conn;
  conn.SetConnectionString(db_);
  TADOQuery whole(nullptr), beside(nullptr);
  Prepare(whole, conn, false);
  whole.Open();
  std::vector<std::string> expected;
  for (whole.First(); !whole.Eof(); whole.Next()) expected.push_back(RowText(whole));
  whole.Close();
  ASSERT_EQ(expected.size(), size_t{kRows});

  Prepare(beside, conn, true);
  beside.Open();
  EXPECT_FALSE(beside.IsEmpty());
  EXPECT_EQ(beside.FieldByName("c")->DataType(), whole.FieldDefs()[2].DataType);
  std::vector<std::string> walked;
  for (beside.First(); !beside.Eof(); beside.Next()) walked.push_back(RowText(beside));
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(beside.RecordCount(), kRows);
  // Walked again from the first row, as a second pass does.
  beside.First();
  EXPECT_EQ(beside.FieldByName("a")->AsInteger(), 1);
  beside.Last();
  EXPECT_EQ(beside.FieldByName("a")->AsInteger(), kRows);
}

TEST_F(FetchBeside, WhatNeedsEveryRowWaitsForThem) {
  struct TCase {
    const char* What;
    std::function<void(TADOQuery&, TADOConnection&)> Do;
    int Count;  // rows the data set then shows
  };
  const TCase cases[] = {
      {"a count", [](TADOQuery&, TADOConnection&) {}, kRows},
      {"the last row", [](TADOQuery& q, TADOConnection&) { q.Last(); }, kRows},
      {"a filter", [](TADOQuery& q, TADOConnection&) {
         q.SetFilter("a > 4990");
         q.SetFiltered(true);
       }, 10},
      {"an index", [](TADOQuery& q, TADOConnection&) { q.SetIndexFieldNames("b"); }, kRows},
      {"another command on the connection",
       [](TADOQuery&, TADOConnection& c) { c.Execute("CREATE TABLE u (x INTEGER)"); }, kRows},
      {"a second query",
       [](TADOQuery&, TADOConnection& c) {
         TADOQuery other(nullptr);
         other.SetConnection(&c);
         other.SetSQL("SELECT COUNT(*) AS n FROM t");
         other.Open();
         EXPECT_EQ(other.FieldByName("n")->AsInteger(), kRows);
       }, kRows},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TADOConnection conn;
    conn.SetConnectionString(db_);
    TADOQuery q(nullptr);
    Prepare(q, conn, true);
    q.Open();
    q.Next();
    q.Next();
    c.Do(q, conn);
    EXPECT_EQ(q.RecordCount(), c.Count);
    // The walk goes on where it stands.
    int rows = 0;
    for (q.First(); !q.Eof(); q.Next()) ++rows;
    EXPECT_EQ(rows, c.Count);
    conn.Execute("DROP TABLE IF EXISTS u");
  }
}

TEST_F(FetchBeside, ClosingOrFreeingMidWalkStopsTheFetch) {
  TADOConnection conn;
  conn.SetConnectionString(db_);
  {
    TADOQuery q(nullptr);
    Prepare(q, conn, true);
    q.Open();
    q.Next();
    q.Close();
    EXPECT_FALSE(q.Active());
    // Opened again, it starts over.
    q.Open();
    EXPECT_EQ(q.FieldByName("a")->AsInteger(), 1);
    q.Next();
  }  // freed while rows come
  conn.Execute("CREATE TABLE after_free (x INTEGER)");
  conn.Close();
  SUCCEED();
}

TEST_F(FetchBeside, AnEmptyResultOrAFailingCommand) {
  TADOConnection conn;
  conn.SetConnectionString(db_);
  TADOQuery empty(nullptr);
  Prepare(empty, conn, true, "SELECT a, b FROM t WHERE a < 0");
  empty.Open();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.FieldCount(), 2);
  EXPECT_EQ(empty.RecordCount(), 0);

  TADOQuery bad(nullptr);
  Prepare(bad, conn, true, "SELECT nothing FROM nowhere");
  EXPECT_THROW(bad.Open(), EDatabaseError);
  EXPECT_FALSE(bad.Active());
}

}  // namespace
}  // namespace vr::test
