// The back ends that the shared data-set test table runs over: the
// in-memory data set, SQLite through ODBC and PostgreSQL through ODBC.
//
// Each builds the same two tables, "items" (one column of each kind) and
// "parts" (details of items), and opens data sets over them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TADOStoredProc.h"
#include "platform/data/TADOTable.h"
#include "platform/data/TClientDataSet.h"

namespace vr::test {

// The item rows every back end holds (id order).
struct ItemRow {
  int id;
  const char* name;  // CP936; nullptr: NULL
  int qty;
  long long big;
  double price;
  double amount;
  int y, m, d;       // born (0: NULL)
  int hh, mi, ss;    // seen time, on the born date
  int flag;          // 0, 1, -1 NULL
  std::string note;
  std::string data;  // bytes
};
const std::vector<ItemRow>& ItemRows();
// The long note of item 1 (longer than one fetch chunk).
std::string LongNote();

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Kind() const = 0;  // "memory", "sqlite", "postgresql"
  // A data set over items ordered by id.
  virtual std::unique_ptr<TDataSet> Items() = 0;
  // A data set over parts ordered by item_id, part.
  virtual std::unique_ptr<TDataSet> Parts() = 0;
  // The connection of database back ends, else nullptr.
  virtual TADOConnection* Connection() { return nullptr; }
  TComponent Owner;
};

// The connection string of the test PostgreSQL server, or "" when the
// environment names none.
std::string PostgresConnectionString();

// Creates the back end by kind. Without a PostgreSQL server it answers
// nothing with the reason in `skip`; `mustRun` is then set under CI, where
// the caller fails instead of skipping.
std::unique_ptr<Backend> MakeBackend(const std::string& kind, std::string& skip, bool& mustRun);

}  // namespace vr::test
