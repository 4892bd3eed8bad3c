// The back ends of the shared data-set test table.
#include "DataSetBackends.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/Cp936.h"

namespace vr::test {

// Supplies one fixed set of item and part rows and loads it into a client data set, a SQLite file
// or a PostgreSQL schema. MakeBackend picks the store by kind. ItemValues turns an item row into
// twelve Variants in column order, and both the in-memory field list and the SQL INSERT rely on
// that order. The database stores connect first, then create and fill their tables in their
// constructors, so Items and Parts can be called at once. The connection belongs to the back end's
// Owner, and the destructors remove what was created.
std::string LongNote() {
  std::string s;
  // Each pass adds six bytes, so the text is 9000 bytes long, and the cycling digit makes lost or
  // repeated pieces show up in a comparison.
  for (int i = 0; i < 1500; ++i) s += "note" + std::to_string(i % 10) + ' ';
  return s;
}

// The table is built on the first call and lives until the program ends, so references into it
// stay valid.
const std::vector<ItemRow>& ItemRows() {
  // Item 1's bytes start with a zero byte, so its length is given explicitly; a plain literal
  // would end there. Item 4 holds a single zero byte, which is a value, while the empty strings of
  // item 5 are stored as NULL.
  static const std::vector<ItemRow> rows = {
      {1, "Apple", 3, 10000000000LL, 1.5, 12.25, 2020, 1, 31, 8, 30, 0, 1, LongNote(), std::string("\x00\x01\xff", 3)},
      {2, "\xc6\xbb\xb9\xfb", 7, -5, 2.25, 0.5, 1999, 12, 31, 23, 59, 59, 0, "\xb1\xb8\xd7\xa2", "xyz"},  // 苹果, 备注
      {3, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, "", ""},  // every column NULL but id
      {4, "Pear", 1, 42, -0.75, 100.0, 2024, 2, 29, 0, 0, 1, 1, "short", std::string(1, '\0')},
      {5, "Plum", 9, 7, 3.0, 1.1, 2001, 6, 15, 12, 0, 0, 0, "", ""},
  };
  return rows;
}

namespace {

// Kept sorted by item id and then part, because the in-memory back end appends them as they stand
// while the databases sort with ORDER BY. Items 3 and 5 have no parts.
const std::vector<std::pair<int, const char*>> kParts = {
    {1, "core"}, {1, "skin"}, {1, "stem"}, {2, "pip"}, {4, "seed"}, {4, "skin"}};

// The result has to match the columns of items one for one: twelve values, id first and the time
// of day last.
std::vector<Variant> ItemValues(const ItemRow& r) {
  // A null name marks the row that is NULL in everything but its id, so the zero date parts of
  // item 3 never reach EncodeDate.
  if (!r.name) {
    std::vector<Variant> v(12, Variant::Null());
    v[0] = Variant(r.id);
    return v;
  }
  TDateTime born = EncodeDate(r.y, r.m, r.d);
  // A date-time is whole days plus a fraction of a day, so seen is the sum of born and the time:
  // 08:30 adds 8.5 / 24, about 0.354. An empty note or data becomes Null.
  return {Variant(r.id),
          Variant(r.name),
          Variant(r.qty),
          Variant(r.big),
          Variant(r.price),
          Variant(r.amount),
          Variant::FromDateTime(born),
          Variant::FromDateTime(born + EncodeTime(r.hh, r.mi, r.ss, 0)),
          Variant(r.flag == 1),
          r.note.empty() ? Variant::Null() : Variant(AnsiString(r.note)),
          r.data.empty() ? Variant::Null() : Variant(AnsiString(r.data)),
          Variant::FromDateTime(EncodeTime(r.hh, r.mi, r.ss, 0))};
}

class MemoryBackend : public Backend {
 public:
  const char* Kind() const override { return "memory"; }
  // Every call builds a separate data set, so filters, order or position set on one do not show in
  // another.
  std::unique_ptr<TDataSet> Items() override {
    auto ds = std::make_unique<TClientDataSet>(&Owner);
    // The definitions follow the value order of ItemValues, since AppendRecord fills fields by
    // position.
    ds->FieldDefs() = {{"id", ftInteger},    {"name", ftString, 40}, {"qty", ftSmallint}, {"big", ftLargeint},
                       {"price", ftFloat},   {"amount", ftBCD, 2, 10}, {"born", ftDate},  {"seen", ftDateTime},
                       {"flag", ftBoolean},  {"note", ftMemo},       {"data", ftBlob},  {"at", ftTime}};
    ds->CreateDataSet();
    for (const auto& r : ItemRows()) ds->AppendRecord(ItemValues(r));
    // Callers read the current record straight away and expect item 1, not the row appended last.
    ds->First();
    return ds;
  }
  std::unique_ptr<TDataSet> Parts() override {
    auto ds = std::make_unique<TClientDataSet>(&Owner);
    ds->FieldDefs() = {{"item_id", ftInteger}, {"part", ftString, 20}};
    ds->CreateDataSet();
    for (const auto& [id, part] : kParts) ds->AppendRecord({Variant(id), Variant(part)});
    ds->First();
    return ds;
  }
};

class OdbcBackend : public Backend {
 public:
  // Only the pointer to kind is kept, so it must outlive the object; the derived classes pass
  // string literals.
  OdbcBackend(const char* kind, const std::string& connection) : kind_(kind) {
    conn_ = new TADOConnection(&Owner);
    conn_->SetConnectionString(connection);
    // Opened here so that the derived constructors can run statements in their own bodies.
    conn_->Open();
  }
  const char* Kind() const override { return kind_; }
  TADOConnection* Connection() override { return conn_; }

  // The binary and boolean type names are parameters because the databases spell them differently,
  // as with BLOB and BYTEA.
  void CreateTables(const char* blobType, const char* boolType) {
    conn_->Execute(std::string("CREATE TABLE items (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), qty SMALLINT, "
                               "big BIGINT, price DOUBLE PRECISION, amount NUMERIC(10,2), born DATE, seen TIMESTAMP, "
                               "flag ") + boolType + ", note TEXT, data " + blobType + ", at TIME)");
    conn_->Execute("CREATE TABLE parts (item_id INTEGER NOT NULL, part VARCHAR(40) NOT NULL)");
    TADOQuery ins(&Owner);
    ins.SetConnection(conn_);
    // No column list is given, so the parameters must follow the column order of the CREATE TABLE
    // above.
    ins.SetSQL("INSERT INTO items VALUES (:id, :name, :qty, :big, :price, :amount, :born, :seen, :flag, :note, :data, :at)");
    const TFieldType types[] = {ftInteger, ftString, ftSmallint, ftLargeint, ftFloat, ftBCD,
                                ftDate,    ftDateTime, ftBoolean, ftMemo,   ftBlob,     ftTime};
    // The types are set by position before any value, so the Nulls of item 3 are still bound with
    // their column's type.
    for (int i = 0; i < ins.Parameters().Count(); ++i) ins.Parameters().Items(i).DataType = types[i];
    for (const auto& r : ItemRows()) {
      std::vector<Variant> v = ItemValues(r);
      for (int i = 0; i < ins.Parameters().Count(); ++i) ins.Parameters().Items(i).Value = v[static_cast<size_t>(i)];
      ins.ExecSQL();
    }
    ins.SetSQL("INSERT INTO parts VALUES (:item, :part)");
    for (const auto& [id, part] : kParts) {
      ins.Parameters().ParamByName("item").Value = Variant(id);
      ins.Parameters().ParamByName("part").Value = Variant(part);
      ins.ExecSQL();
    }
  }
  std::unique_ptr<TDataSet> Query(const char* sql) {
    auto q = std::make_unique<TADOQuery>(&Owner);
    q->SetConnection(conn_);
    q->SetSQL(sql);
    q->Open();
    return q;
  }
  // SQL promises no row order without ORDER BY, and the tests rely on record n being item n.
  std::unique_ptr<TDataSet> Items() override { return Query("SELECT * FROM items ORDER BY id"); }
  std::unique_ptr<TDataSet> Parts() override { return Query("SELECT * FROM parts ORDER BY item_id, part"); }

 protected:
  const char* kind_;
  TADOConnection* conn_;
};

class SqliteBackend : public OdbcBackend {
 public:
  explicit SqliteBackend(const std::string& file)
      : OdbcBackend("sqlite", "Driver=SQLite3;Database=" + file), file_(file) {
    CreateTables("BLOB", "BOOLEAN");
  }
  ~SqliteBackend() override {
    // Owner is a base class member and would outlive this body, so the connection is destroyed
    // here, before its file is removed. Data sets from Items and Parts share that Owner and must
    // be gone by now.
    Owner.DestroyComponents();
    std::filesystem::remove(file_);
  }

 private:
  std::string file_;
};

class PostgresBackend : public OdbcBackend {
 public:
  explicit PostgresBackend(const std::string& cs) : OdbcBackend("postgresql", cs) {
    static int counter = 0;
    // The process id and a counter keep schemas apart, both between processes and within one:
    // process 4711 makes vt_4711_1, then vt_4711_2.
    schema_ = "vt_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    conn_->Execute("CREATE SCHEMA " + schema_);
    // Unqualified names such as items now resolve to the new schema, so this must come before
    // CreateTables.
    conn_->Execute("SET search_path TO " + schema_);
    CreateTables("BYTEA", "BOOLEAN");
  }
  ~PostgresBackend() override {
    try {
      // CASCADE also drops tables that a test added to the schema. An exception leaving a
      // destructor would end the program, so a failure here is swallowed.
      conn_->Execute("DROP SCHEMA " + schema_ + " CASCADE");
    } catch (...) {
    }
  }
  const std::string& Schema() const { return schema_; }

 private:
  std::string schema_;
};

}  // namespace

std::string PostgresConnectionString() {
  const char* cs = std::getenv("VESSA_TEST_PG");
  // An unset variable and an empty one give the same result, and a null pointer never reaches the
  // string.
  return cs ? cs : "";
}

// Any kind other than memory and sqlite is taken as PostgreSQL. mustRun is only ever set to true
// here, so the caller has to start it at false.
std::unique_ptr<Backend> MakeBackend(const std::string& kind, std::string& skip, bool& mustRun) {
  if (kind == "memory") return std::make_unique<MemoryBackend>();
  if (kind == "sqlite") {
    static int counter = 0;
    // Each call gets a new file name, so CreateTables does not meet tables of another back end in
    // this process or one running beside it.
    std::string file = (std::filesystem::temp_directory_path() /
                        ("vessa-data-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".db"))
                           .string();
    return std::make_unique<SqliteBackend>(file);
  }
  std::string cs = PostgresConnectionString();
  if (cs.empty()) {
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts as CI; any other value leads to a skip.
    if (ci && std::string(ci) == "true") {
      skip = "VESSA_TEST_PG is not set under CI: scripts/test starts the PostgreSQL test server";
      mustRun = true;
    } else {
      skip = "VESSA_TEST_PG is not set: start a server with scripts/postgres-test-server and export its string";
    }
    return nullptr;
  }
  return std::make_unique<PostgresBackend>(cs);
}

}  // namespace vr::test
