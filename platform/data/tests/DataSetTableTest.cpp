// The shared data-set test table: the same behaviour over the in-memory data
// set, SQLite through ODBC and PostgreSQL through ODBC.
#include <gtest/gtest.h>

#include <cmath>

#include "DataSetBackends.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"

namespace vr::test {
namespace {

// Runs one set of data-set expectations against each back end named at the end. SetUp builds a new
// back end for every test, and the bodies open data sets on it through Items and Parts, or run
// their own SQL through Connection. Tests that need SQL skip themselves when Connection returns
// null. Expected values come from ItemRows or are written out from the same rows, so a change to
// that table has to be carried into the lists of ids, counts and parts here.
class DataSetTable : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string skip;
    bool mustRun = false;
    backend_ = MakeBackend(GetParam(), skip, mustRun);
    // The CI case is checked first, because the skip below would otherwise hide a missing server.
    // After a fatal failure or a skip in SetUp, googletest does not run the body, so tests may use
    // backend_ without a null check.
    if (!backend_ && mustRun) GTEST_FAIL() << skip;
    if (!backend_) GTEST_SKIP() << skip;
  }
  // Destroyed with the fixture, after the locals of the test body, so data sets are gone before
  // their connection and Owner.
  std::unique_ptr<Backend> backend_;
};

// Rewinds first, so the result does not depend on the current position. The data set is left at
// Eof, on its last visible record.
std::vector<int> Ids(TDataSet& ds) {
  std::vector<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName("id")->AsInteger());
  return ids;
}

TEST_P(DataSetTable, WalksForwardAndBackWithEofAndBof) {
  auto ds = backend_->Items();
  EXPECT_TRUE(ds->Active());
  EXPECT_EQ(ds->RecordCount(), 5);
  EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 2, 3, 4, 5}));
  // Ids has just walked off the end, and that is what this line and the next one look at.
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->RecNo(), 5);  // Next at the last record stays on it
  ds->Last();
  std::vector<int> back;
  // Bof turns true only when Prior is called on the first record, not on arriving there, so item 1
  // is still collected.
  while (!ds->Bof()) {
    back.push_back(ds->FieldByName("id")->AsInteger());
    ds->Prior();
  }
  EXPECT_EQ(back, (std::vector<int>{5, 4, 3, 2, 1}));
  ds->First();
  EXPECT_TRUE(ds->Bof());
  EXPECT_FALSE(ds->Eof());
  // MoveBy returns the distance really moved: from record 1 of 5, a request for 10 goes 4 records.
  EXPECT_EQ(ds->MoveBy(10), 4);
  EXPECT_EQ(ds->RecNo(), 5);
  ds->Close();
  EXPECT_FALSE(ds->Active());
  ds->Open();
  // Reopening starts at the first record rather than at the position held before Close.
  EXPECT_EQ(ds->RecNo(), 1);
}

TEST_P(DataSetTable, BookmarksReturnToTheRecordAcrossReordering) {
  auto ds = backend_->Items();
  ds->SetRecNo(4);
  TBookmark b = ds->GetBookmark();
  // The comma operator moves to item 1 first and then takes the bookmark there.
  TBookmark other = (ds->First(), ds->GetBookmark());
  EXPECT_FALSE(b == other);
  // By price the order is 3, 4, 1, 2, 5, so item 4 moves from record 4 to record 2. A bookmark
  // that held a record number would now lead to item 2.
  ds->SetIndexFieldNames("price");  // a new order keeps the bookmark meaning the record
  ds->GotoBookmark(b);
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 4);
  EXPECT_TRUE(ds->GetBookmark() == b);
  // A default-made bookmark names no record, so it must raise instead of moving somewhere.
  EXPECT_THROW(ds->GotoBookmark(TBookmark{}), EDatabaseError);
}

TEST_P(DataSetTable, FieldsByNameWithoutRegardToCase) {
  auto ds = backend_->Items();
  EXPECT_EQ(ds->FieldCount(), 12);
  // The column was declared as name, so finding NAME shows that case is ignored. FindField answers
  // an absent field with null, while FieldByName raises.
  EXPECT_NE(ds->FindField("NAME"), nullptr);
  EXPECT_EQ(ds->FindField("missing"), nullptr);
  try {
    ds->FieldByName("missing");
    FAIL() << "FieldByName of an absent field must raise";
  } catch (const EDatabaseError& e) {
    // The message has to contain the requested name, so that a failed lookup can be traced.
    EXPECT_NE(e.Message().find("missing"), std::string::npos);
  }
  TField* name = ds->FieldByName("name");
  // Until a label is set, the field's own name serves as the label.
  EXPECT_EQ(name->DisplayLabel(), "name");
  name->SetDisplayLabel("Name of item");
  EXPECT_EQ(name->DisplayLabel(), "Name of item");
  EXPECT_GT(name->DisplayWidth(), 0);
}

TEST_P(DataSetTable, EveryKindReadsBack) {
  auto ds = backend_->Items();
  const ItemRow& r = ItemRows()[0];
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 1);
  EXPECT_EQ(ds->FieldByName("name")->AsString(), r.name);
  EXPECT_EQ(ds->FieldByName("qty")->AsInteger(), r.qty);
  EXPECT_EQ(ds->FieldByName("big")->AsLargeInt(), r.big);
  EXPECT_DOUBLE_EQ(ds->FieldByName("price")->AsFloat(), r.price);
  // The amount may pass through a decimal or a floating column depending on the back end, so a
  // small tolerance replaces exact equality.
  EXPECT_NEAR(ds->FieldByName("amount")->AsFloat(), r.amount, 1e-9);
  EXPECT_DOUBLE_EQ(ds->FieldByName("born")->AsDateTime(), EncodeDate(2020, 1, 31));
  // The unit is days, so 1e-8 allows a little under one millisecond.
  EXPECT_NEAR(ds->FieldByName("seen")->AsDateTime(), EncodeDate(2020, 1, 31) + EncodeTime(8, 30, 0, 0), 1e-8);
  EXPECT_TRUE(ds->FieldByName("flag")->AsBoolean());
  // The note is 9000 bytes, so this passes only when all its chunks are joined in order.
  EXPECT_EQ(ds->FieldByName("note")->AsString(), LongNote());
  EXPECT_EQ(ds->FieldByName("data")->AsString(), r.data);
  EXPECT_NEAR(ds->FieldByName("at")->AsDateTime(), EncodeTime(8, 30, 0, 0), 1e-8);
  EXPECT_EQ(ds->FieldByName("at")->AsString(), "08:30:00");
  TMemoryStream blob;
  ds->FieldByName("data")->SaveToStream(blob);
  // The bytes begin with a zero, so a size of 3 shows that the stream is not cut at the first zero
  // byte.
  EXPECT_EQ(blob.GetSize(), 3);
  // Chinese text comes back as the same CP936 bytes.
  ds->Next();
  EXPECT_EQ(ds->FieldByName("name")->AsString(), ItemRows()[1].name);
  EXPECT_EQ(ds->FieldByName("note")->AsString(), ItemRows()[1].note);
  EXPECT_FALSE(ds->FieldByName("flag")->AsBoolean());
  // One second before midnight: rounding up would move the value to the next day and year.
  EXPECT_DOUBLE_EQ(ds->FieldByName("seen")->AsDateTime(), EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0));
}

TEST_P(DataSetTable, FieldKindsMatchTheColumns) {
  auto ds = backend_->Items();
  std::string kind = backend_->Kind();
  // Text columns: the wide-character driver reports varchar as wide text.
  TFieldType text = kind == "postgresql" ? ftWideString : ftString;
  struct Row {
    const char* field;
    std::vector<TFieldType> accepted;
  } table[] = {
      {"id", {ftInteger}},        {"name", {text}},          {"qty", {ftSmallint}},
      {"big", {ftLargeint}},      {"price", {ftFloat}},
      {"amount", {kind == "sqlite" ? ftFloat : ftBCD}},  // SQLite keeps no decimal kind
      {"born", {ftDate}},         {"seen", {ftDateTime}},    {"flag", {ftBoolean}},
      {"note", {ftMemo}},         {"data", {ftBlob}},        {"at", {ftTime}},
  };
  for (const Row& row : table) {
    TFieldType t = ds->FieldByName(row.field)->DataType();
    // The list of accepted kinds lets a row allow more than one; at present each row names exactly
    // one for the back end under test.
    EXPECT_NE(std::find(row.accepted.begin(), row.accepted.end(), t), row.accepted.end())
        << row.field << " is " << FieldTypeName(t) << " over " << kind;
  }
  EXPECT_TRUE(ds->FieldByName("data")->IsBlob());
  // A memo counts as a blob although it holds text, while the bounded name column does not.
  EXPECT_TRUE(ds->FieldByName("note")->IsBlob());
  EXPECT_FALSE(ds->FieldByName("name")->IsBlob());
}

TEST_P(DataSetTable, NullsReadAsNullAndAsEmptyTypedValues) {
  auto ds = backend_->Items();
  ds->SetRecNo(3);
  // Asserted rather than expected, since the checks below mean nothing on any other row.
  ASSERT_EQ(ds->FieldByName("id")->AsInteger(), 3);
  // id is left out because it is the key and the one column with a value in this row.
  for (const char* f : {"name", "qty", "big", "price", "amount", "born", "seen", "flag", "note", "data", "at"}) {
    TField* field = ds->FieldByName(f);
    EXPECT_TRUE(field->IsNull()) << f;
    EXPECT_TRUE(field->Value().IsNull()) << f;
    EXPECT_EQ(field->AsString(), "") << f;
  }
  // Typed reads of a Null give the zero of their type, so only IsNull tells a NULL qty from a
  // stored 0.
  EXPECT_EQ(ds->FieldByName("qty")->AsInteger(), 0);
  EXPECT_EQ(ds->FieldByName("price")->AsFloat(), 0.0);
  EXPECT_FALSE(ds->FieldByName("flag")->AsBoolean());
  EXPECT_FALSE(ds->FieldByName("id")->IsNull());
}

TEST_P(DataSetTable, FiltersAndIndexOrder) {
  auto ds = backend_->Items();
  // Quantities above 2 belong to items 1, 2 and 5, and the name test drops 5. Item 3 has a NULL
  // qty, which does not satisfy the comparison.
  ds->SetFilter("qty > 2 and name <> 'Plum'");
  EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 2, 3, 4, 5}));  // not filtered until Filtered is set
  ds->SetFiltered(true);
  EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 2}));
  // Filtered is still on, so the new text applies at once: Pear and Plum match the pattern and
  // item 3 matches the null test.
  ds->SetFilter("name like 'P%' or name is null");
  EXPECT_EQ(Ids(*ds), (std::vector<int>{3, 4, 5}));
  // The handler rejects only item 4. It is set while the old filter text is active, so the ids are
  // read after that text is blanked.
  ds->OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("id")->AsInteger() != 4; };
  ds->SetFilter("   ");  // blanks only: the text does not filter, the handler still does
  EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 2, 3, 5}));
  ds->SetFiltered(false);
  ds->SetIndexFieldNames("price");
  EXPECT_EQ(Ids(*ds), (std::vector<int>{3, 4, 1, 2, 5}));  // NULL first
  // The text is parsed when it is set: the error comes although Filtered is off.
  EXPECT_THROW(ds->SetFilter("qty >"), EDatabaseError);
}

TEST_P(DataSetTable, MasterDetailFollowsTheMaster) {
  auto master = backend_->Items();
  auto detail = backend_->Parts();
  TDataSource source(&backend_->Owner);
  source.SetDataSet(master.get());
  // The index field and the master field are paired: the detail shows the parts whose item_id
  // equals the master's current id.
  detail->SetIndexFieldNames("item_id");
  detail->SetMasterFields("id");
  detail->SetMasterSource(&source);
  // Rewinds and reads the detail as it stands. It never touches the master, so a change in the
  // result comes from the link alone.
  auto parts = [&] {
    std::vector<std::string> out;
    for (detail->First(); !detail->Eof(); detail->Next()) out.push_back(detail->FieldByName("part")->AsString());
    return out;
  };
  EXPECT_EQ(parts(), (std::vector<std::string>{"core", "skin", "stem"}));
  master->Next();
  EXPECT_EQ(parts(), (std::vector<std::string>{"pip"}));
  master->Next();  // item 3 has no parts
  EXPECT_TRUE(detail->IsEmpty());
  EXPECT_TRUE(detail->Eof());
  // While controls are disabled the detail does not follow; enabling catches up.
  master->DisableControls();
  // The master is now on item 4, but the detail still shows the empty set of item 3.
  master->Next();
  EXPECT_TRUE(detail->IsEmpty());
  master->EnableControls();
  EXPECT_EQ(parts(), (std::vector<std::string>{"seed", "skin"}));
  // The source going away releases the detail.
  detail->SetMasterSource(nullptr);
  // Without a master the restriction is lifted and all six parts are visible again.
  EXPECT_EQ(detail->RecordCount(), 6);
}

TEST_P(DataSetTable, QueryParametersFollowTheMaster) {
  TADOConnection* conn = backend_->Connection();
  if (!conn) GTEST_SKIP() << "the in-memory data set runs no SQL";
  auto master = backend_->Items();
  TDataSource source(&backend_->Owner);
  source.SetDataSet(master.get());
  TADOQuery detail(&backend_->Owner);
  detail.SetConnection(conn);
  // The parameter carries the name of a master field, and that is how its value is found.
  detail.SetSQL("SELECT part FROM parts WHERE item_id = :id ORDER BY part");
  // Linked before Open, so the first run already uses item 1 and gives its three parts.
  detail.SetDataSource(&source);
  detail.Open();
  EXPECT_EQ(detail.RecordCount(), 3);
  master->Next();
  // The test neither sets the parameter nor reopens the detail; moving the master has to do both.
  EXPECT_EQ(detail.RecordCount(), 1);
  EXPECT_EQ(detail.FieldByName("part")->AsString(), "pip");
  master->Next();  // item 3: no parts
  EXPECT_TRUE(detail.IsEmpty());
}

TEST_P(DataSetTable, TableByNameOnly) {
  TADOConnection* conn = backend_->Connection();
  if (!conn) GTEST_SKIP() << "the in-memory data set has no tables";
  TADOTable table(&backend_->Owner);
  table.SetConnection(conn);
  table.TableName = "parts";
  table.Open();
  EXPECT_EQ(table.RecordCount(), 6);
  table.Close();
  // TableName has to be a plain name. Text holding more than that must make Open raise before any
  // of it runs as SQL.
  table.TableName = "parts; DROP TABLE items";
  EXPECT_THROW(table.Open(), EDatabaseError);
  EXPECT_FALSE(table.Active());
  // Read through a newly opened data set, so it shows that the items table still exists with its
  // five rows.
  EXPECT_EQ(backend_->Items()->RecordCount(), 5);
}

TEST_P(DataSetTable, OpenAndCloseNotifications) {
  auto ds = backend_->Items();
  std::vector<std::string> events;
  ds->BeforeClose = [&](TDataSet&) { events.push_back("before close"); };
  ds->AfterClose = [&](TDataSet&) { events.push_back("after close"); };
  ds->BeforeOpen = [&](TDataSet&) { events.push_back("before open"); };
  ds->AfterOpen = [&](TDataSet&) { events.push_back("after open"); };
  TDataSource source;
  int changes = 0, states = 0;
  source.OnDataChange = [&](TDataSource&) { ++changes; };
  source.OnStateChange = [&](TDataSource&) { ++states; };
  source.SetDataSet(ds.get());
  // Attaching the data set may already have raised notifications, so the counters restart and
  // cover only the close and open below.
  changes = states = 0;
  ds->Close();
  ds->Open();
  EXPECT_EQ(events, (std::vector<std::string>{"before close", "after close", "before open", "after open"}));
  // One state change for closing and one for opening.
  EXPECT_EQ(states, 2);
  changes = 0;
  ds->Next();
  // A single move must give exactly one data change, neither none nor a repeat.
  EXPECT_EQ(changes, 1);
}

TEST_P(DataSetTable, ParameterHoldingSqlIsBoundAsAValue) {
  TADOConnection* conn = backend_->Connection();
  if (!conn) GTEST_SKIP() << "the in-memory data set runs no SQL";
  const char* hostile = "'; DROP TABLE parts; --";
  TADOQuery ins(&backend_->Owner);
  ins.SetConnection(conn);
  ins.SetSQL("INSERT INTO parts (item_id, part) VALUES (:id, :part)");
  ins.Parameters().ParamByName("id").Value = Variant(9);
  ins.Parameters().ParamByName("part").Value = Variant(hostile);
  // ExecSQL returns the number of rows affected.
  EXPECT_EQ(ins.ExecSQL(), 1);
  TADOQuery q(&backend_->Owner);
  q.SetConnection(conn);
  q.SetSQL("SELECT part FROM parts WHERE part = :p AND item_id = :id -- :notaparam\n");
  // Only :p and :id count. The name after the two dashes is inside a comment, which the newline in
  // the text ends.
  ASSERT_EQ(q.Parameters().Count(), 2);
  q.Parameters().ParamByName("p").Value = Variant(hostile);
  q.Parameters().ParamByName("id").Value = Variant(9);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("part")->AsString(), hostile);
  // The table is still there with all its rows.
  auto parts = backend_->Parts();
  // The six original parts plus the row inserted above.
  EXPECT_EQ(parts->RecordCount(), 7);
  // A ':name' inside a quoted text is text, not a parameter.
  q.SetSQL("SELECT ':x' AS t, part FROM parts WHERE item_id = :id");
  // Setting new SQL rebuilds the parameter list: p is gone and only id remains.
  ASSERT_EQ(q.Parameters().Count(), 1);
  q.Parameters().Items(0).Value = Variant(2);
  q.Open();
  EXPECT_EQ(q.FieldByName("t")->AsString(), ":x");
}

TEST_P(DataSetTable, TextBeyondCp936IsKeptBothWays) {
  TADOConnection* conn = backend_->Connection();
  if (!conn) GTEST_SKIP() << "the in-memory data set keeps its bytes as they are";
  TADOQuery q(&backend_->Owner);
  q.SetConnection(conn);
  // U+1F600 lies beyond the basic plane and U+00E3 outside CP936: both come
  // back as their four-byte forms; U+4E2D (中) keeps its CP936 bytes.
  q.SetSQL(std::string(backend_->Kind()) == "sqlite" ? "SELECT char(128512) || char(20013) || char(227) || 'x' AS t"
                                                     : "SELECT chr(128512) || chr(20013) || chr(227) || 'x' AS t");
  q.Open();
  // Four characters in 4 + 2 + 4 + 1 = 11 bytes. The literal is split by character, which makes
  // the differing lengths visible.
  const AnsiString expected = "\x94\x39\xFC\x36" "\xD6\xD0" "\x81\x30\x8A\x30" "x";
  EXPECT_EQ(q.FieldByName("t")->AsString(), expected);
  // A parameter goes the other way unchanged, and the database sees the
  // characters: four of them.
  q.Close();
  // PostgreSQL gets casts so that the parameter has a definite text type; SQLite takes it as it
  // is.
  q.SetSQL(std::string(backend_->Kind()) == "sqlite" ? "SELECT :p AS t, length(:p) AS n"
                                                     : "SELECT CAST(:p AS text) AS t, length(CAST(:p AS text)) AS n");
  // The name p occurs twice in the text, so the loop fills however many entries the list holds for
  // it.
  for (int i = 0; i < q.Parameters().Count(); ++i) q.Parameters().Items(i).Value = Variant(expected);
  q.Open();
  EXPECT_EQ(q.FieldByName("t")->AsString(), expected);
  // A result of 4 means the database received characters; counting the bytes of the text would
  // give 11.
  EXPECT_EQ(q.FieldByName("n")->AsInteger(), 4);
}

// Characters beyond the basic plane written into the SQL text itself (an
// emoji and a CJK character of plane 2, as literals and in a comment) reach
// the database as the characters they are, as they do as values.
TEST_P(DataSetTable, FourByteCharactersInTheSqlText) {
  TADOConnection* conn = backend_->Connection();
  if (!conn) GTEST_SKIP() << "the in-memory data set runs no SQL";
  // The second and fourth bytes, 39 and 36 hex, are also the ASCII digits 9 and 6, so code that
  // goes byte by byte could take half of a character for a character of its own.
  const AnsiString emoji = "\x94\x39\xFC\x36";  // U+1F600 in the system's text
  const AnsiString plane2 = "\x95\x32\x82\x36";  // U+20000
  TADOQuery q(&backend_->Owner);
  q.SetConnection(conn);
  const bool sqlite = std::string(backend_->Kind()) == "sqlite";
  // For SQLite the text reads SELECT 'E' || 'P' AS t, length('EP') AS n -- E, with E and P
  // standing for the two characters. The last newline closes the comment.
  q.SetSQL("SELECT '" + emoji + "' || '" + plane2 + "' AS t, " +
           (sqlite ? "length('" : "length(CAST('") + emoji + plane2 + (sqlite ? "')" : "' AS text))") +
           " AS n -- " + emoji + "\n");
  q.Open();
  EXPECT_EQ(q.FieldByName("t")->AsString(), emoji + plane2);
  // Two characters, although they take eight bytes in the SQL text.
  EXPECT_EQ(q.FieldByName("n")->AsInteger(), 2);
  // A statement run by the connection alike.
  EXPECT_NO_THROW(conn->Execute("CREATE TABLE marks (t VARCHAR(20))"));
  // Execute returns the affected row count. The table goes away with the back end's file or
  // schema, so the test drops nothing.
  EXPECT_EQ(conn->Execute("INSERT INTO marks (t) VALUES ('" + plane2 + emoji + "')"), 1);
  q.Close();
  // The row is found only if the literal is converted the same way in the INSERT and in this
  // query.
  q.SetSQL("SELECT t FROM marks WHERE t = '" + plane2 + emoji + "'");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("t")->AsString(), plane2 + emoji);
}

TEST_P(DataSetTable, SchemaLists) {
  TADOConnection* conn = backend_->Connection();
  if (!conn) GTEST_SKIP() << "the in-memory data set has no schema";
  TStringList tables;
  conn->GetTableNames(tables);
  // IndexOf gives -1 for an absent name. Only presence is checked, so other tables in the list do
  // no harm.
  EXPECT_GE(tables.IndexOf("items"), 0);
  EXPECT_GE(tables.IndexOf("parts"), 0);
  TStringList fields;
  conn->GetFieldNames("parts", fields);
  // The names come in column order, and Text ends each one, the last included, with a carriage
  // return and line feed.
  EXPECT_EQ(fields.Text(), "item_id\r\npart\r\n");
  TClientDataSet columns;
  // Restrictions go by position: catalog, schema, table. Empty Variants leave the first two open,
  // and the third limits the result to the twelve columns of items.
  conn->OpenSchema(siColumns, {Variant(), Variant(), Variant("items")}, columns);
  EXPECT_EQ(columns.RecordCount(), 12);
  EXPECT_NE(columns.FindField("TABLE_SCHEMA"), nullptr);
  EXPECT_NE(columns.FindField("COLUMN_NAME"), nullptr);
  TClientDataSet all;
  // With no restrictions given, the check is only that the expected columns exist, since the rows
  // depend on the database.
  conn->OpenSchema(siTables, {}, all);
  EXPECT_NE(all.FindField("TABLE_CATALOG"), nullptr);
  EXPECT_NE(all.FindField("TABLE_TYPE"), nullptr);
}

// A result of many blocks of rows: texts longer than a bound buffer and
// Nulls fall anywhere in a block, and every row arrives whole and in order.
TEST_P(DataSetTable, ManyRowsArriveWholeInOrder) {
  TADOConnection* conn = backend_->Connection();
  if (!conn) GTEST_SKIP() << "the in-memory data set runs no query";
  constexpr int kRows = 1300;
  // With the prefix and number, a long text is over 300 bytes, against under ten for the short
  // ones.
  const std::string tail(300, 'x');
  TADOQuery q(nullptr);
  q.SetConnection(conn);
  // Row 50 is NULL, row 97 is long and row 98 reads 'row 98'. Up to 1300 that makes 26 NULLs and
  // 13 long texts. No number in the range is a multiple of both 50 and 97, so the order of the two
  // tests does not matter.
  q.SetSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
           ") SELECT i AS id, CASE WHEN i % 50 = 0 THEN NULL WHEN i % 97 = 0 THEN 'long ' || i || '" + tail +
           "' ELSE 'row ' || i END AS t, i * 2 AS twice FROM n ORDER BY i");
  q.Open();
  ASSERT_EQ(q.RecordCount(), kRows);
  int expected = 1;
  // The counter advances together with the cursor, so a lost, repeated or swapped row stops the
  // test at the first mismatch.
  for (q.First(); !q.Eof(); q.Next(), ++expected) {
    ASSERT_EQ(q.FieldByName("id")->AsInteger(), expected);
    EXPECT_EQ(q.FieldByName("twice")->AsInteger(), 2 * expected);
    TField* t = q.FieldByName("t");
    if (expected % 50 == 0)
      EXPECT_TRUE(t->IsNull()) << expected;
    else if (expected % 97 == 0)
      EXPECT_EQ(t->AsString(), "long " + std::to_string(expected) + tail);
    else
      EXPECT_EQ(t->AsString(), "row " + std::to_string(expected));
  }
  // The counter stands one past the last row only if the walk visited exactly 1300 rows.
  EXPECT_EQ(expected, kRows + 1);
}

// The lambda uses the kind as the suffix of the test name. Googletest requires suffixes to be
// unique and made of letters, digits or underscores, so a new kind must keep to that.
INSTANTIATE_TEST_SUITE_P(Backends, DataSetTable, ::testing::Values("memory", "sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vr::test
