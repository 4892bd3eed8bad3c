// The report's own database objects (connection, table, query) as a
// template carries them: deferred binding of objects that come later in
// the stream, an unreachable database, the masked connection string,
// expression parameters at design and at run time, lookup fields, the
// parameter list of older or foreign records, and master/detail through a
// real report build over SQLite and over PostgreSQL.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrADODatabase.h"
#include "objects/TvrADOQuery.h"
#include "objects/TvrADOTable.h"
#include "objects/TvrDBLookupControl.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

// A database with customers and their orders, on SQLite or PostgreSQL.
struct SalesDatabase {
  std::string ConnectionString;
  std::string Prefix;  // schema qualifier of the table names ("" or "schema.")
  std::unique_ptr<TADOConnection> Setup;
  std::string File, Schema;

  ~SalesDatabase() {
    try {
      if (!Schema.empty()) Setup->Execute("DROP SCHEMA " + Schema + " CASCADE");
    } catch (...) {
    }
    Setup.reset();
    if (!File.empty()) std::filesystem::remove(File);
  }
};

// Makes the database of that kind; none (with the reason) without a
// PostgreSQL server. Under CI a missing server is a failure.
std::unique_ptr<SalesDatabase> MakeSalesDatabase(const std::string& kind, std::string& skip) {
  auto db = std::make_unique<SalesDatabase>();
  static int counter = 0;
  ++counter;
  if (kind == "sqlite") {
    db->File = (std::filesystem::temp_directory_path() /
                ("vessa-ado-" + std::to_string(getpid()) + "-" + std::to_string(counter) + ".db"))
                   .string();
    db->ConnectionString = "Driver=SQLite3;Database=" + db->File;
  } else {
    const char* cs = std::getenv("VESSA_TEST_PG");
    if (!cs) {
      const char* ci = std::getenv("CI");
      skip = ci && std::string(ci) == "true" ? "CI" : "VESSA_TEST_PG is not set";
      return nullptr;
    }
    db->ConnectionString = cs;
    db->Schema = "vado_" + std::to_string(getpid()) + "_" + std::to_string(counter);
    db->Prefix = db->Schema + ".";
  }
  db->Setup = std::make_unique<TADOConnection>();
  db->Setup->SetConnectionString(db->ConnectionString);
  db->Setup->Open();
  if (!db->Schema.empty()) db->Setup->Execute("CREATE SCHEMA " + db->Schema);
  const std::string p = db->Prefix;
  db->Setup->Execute("CREATE TABLE " + p + "customers (id INTEGER PRIMARY KEY, name VARCHAR(40))");
  db->Setup->Execute("CREATE TABLE " + p + "orders (id INTEGER PRIMARY KEY, customer_id INTEGER, amount INTEGER)");
  db->Setup->Execute("CREATE INDEX orders_by_customer ON " + p + "orders (customer_id)");
  db->Setup->Execute("INSERT INTO " + p + "customers VALUES (1, 'Acme'), (2, 'Bolt'), (3, 'Crane')");
  db->Setup->Execute("INSERT INTO " + p + "orders VALUES (10, 1, 100), (11, 1, 150), (12, 2, 70), (13, 3, 5)");
  return db;
}

class AdoComponentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallObjectKinds(); }
  void SetUp() override {
    testing::StartBuildEngine();
    Engine().ReportErrorHook = [this](const AnsiString& caption, const AnsiString& message, const AnsiString&,
                                      int) { errors.push_back(caption + "|" + message); };
  }

  // Writes the report, frees it (so that its parts' names on the dialog
  // host form are free again) and reads it into `read`.
  static bool RoundTrip(std::unique_ptr<TvrReport>& written, TvrReport& read) {
    TMemoryStream s;
    written->SaveToStream(s);
    written.reset();
    s.SetPosition(0);
    return read.LoadFromStream(s);
  }

  testing::TEngineGuard guard;
  std::vector<AnsiString> errors;
  TDataModule root;
};

template <class T>
T* Named(TvrPage& page, const AnsiString& name) {
  auto owned = std::make_unique<T>();
  owned->SetPropertyValue("Name", Variant(name));
  return page.AddObject(std::move(owned));
}

template <class T>
T* Find(TvrReport& r, const AnsiString& name) {
  return dynamic_cast<T*>(r.FindObject(name));
}

// A dialog page whose table comes before the connection it names, a query
// that follows the table as its master and looks each customer's name up
// in it, and a report page that prints customers with their orders.
std::unique_ptr<TvrReport> SalesReport(TComponent* owner, const SalesDatabase& db) {
  auto r = std::make_unique<TvrReport>(owner);
  r->ShowProgress = false;
  TvrPage& dialog = r->Pages.Add();
  dialog.PageType = ptDialogPage;
  // The connection is made first so that the others can bind it, but it
  // is placed last: the template names it before it exists.
  auto database = std::make_unique<TvrADODatabase>();
  database->SetPropertyValue("Name", Variant("Database1"));
  database->SetPropertyValue("DatabaseName", Variant(db.ConnectionString));
  auto* customers = Named<TvrADOTable>(dialog, "Customers");
  auto* orders = Named<TvrADOQuery>(dialog, "Orders");
  TvrADODatabase* db1 = dialog.AddObject(std::move(database));
  db1->SetPropertyValue("Connected", Variant(true));
  customers->SetPropertyValue("Database", Variant("Database1"));
  customers->SetPropertyValue("TableName", Variant(db.Prefix + "customers"));
  customers->SetPropertyValue("Active", Variant(true));
  orders->SetPropertyValue("Database", Variant("Database1"));
  orders->SetPropertyValue("SQL", Variant("SELECT id, customer_id, amount FROM " + db.Prefix +
                                          "orders WHERE customer_id = :id ORDER BY id"));
  orders->SetPropertyValue("DataSource", Variant("Customers"));
  orders->Shape.Fields = {DataField(ftInteger, "id"), DataField(ftInteger, "amount"),
                          LookupField(ftString, "cname", 40, "customer_id", "Customers", "id", "name")};
  TvrPage& page = r->Pages.Add();
  auto band = [&](int type, int top, const AnsiString& source, const AnsiString& text) {
    auto b = std::make_unique<TvrBandView>();
    b->SetBandType(type);
    b->SetBounds(0, top, 600, 20);
    b->FormatText = source;
    b->Name = "Band" + IntToStr(top);
    page.AddObject(std::move(b));
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(10, top, 400, 18);
    m->Name = "Memo" + IntToStr(top);
    m->Memo.Add(text);
    page.AddObject(std::move(m));
  };
  band(btMasterData, 100, "_Customers", "[Customers.\"name\"]");
  band(btDetailData, 140, "_Orders", "[Orders.\"id\"] [Orders.\"cname\"] [Orders.\"amount\"]");
  return r;
}

class AdoBackendTest : public AdoComponentsTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    AdoComponentsTest::SetUp();
    std::string skip;
    db = MakeSalesDatabase(GetParam(), skip);
    if (!db) {
      if (skip == "CI") FAIL() << "VESSA_TEST_PG is not set under CI: scripts/test starts the server";
      GTEST_SKIP() << skip;
    }
  }
  std::unique_ptr<SalesDatabase> db;
};

// The table names a connection that comes after it in the stream: it
// cannot open while its record is read, and opens once the report is
// loaded. The lookup field and the master link bind the same way; a build
// then walks each customer with its own orders.
TEST_P(AdoBackendTest, DeferredBindingLookupFieldsAndMasterDetailThroughABuild) {
  auto written = SalesReport(&root, *db);
  TvrReport read(&root);
  ASSERT_TRUE(RoundTrip(written, read));
  EXPECT_TRUE(errors.empty()) << errors.front();
  auto* customers = Find<TvrADOTable>(read, "Customers");
  auto* orders = Find<TvrADOQuery>(read, "Orders");
  ASSERT_TRUE(customers && orders);
  EXPECT_TRUE(customers->DataSet().Active());
  EXPECT_EQ(customers->DataSet().RecordCount(), 3);
  EXPECT_EQ(customers->GetPropertyValue("Database").AsString(), "Database1");
  EXPECT_EQ(orders->GetPropertyValue("DataSource").AsString(), "Customers");
  // The engine data set and the data source are named after the object.
  EXPECT_EQ(customers->EngineDataSet().Name(), "_Customers");
  EXPECT_EQ(customers->Source().Name(), "SCustomers");

  TvrEMFPages pages;
  ASSERT_TRUE(PrepareReport(read, pages)) << Engine().LoadErrorText;
  std::vector<AnsiString> texts;
  testing::VisitPrintedObjects(pages, [&](int, TvrView& v) {
    if (dynamic_cast<TvrMemoView*>(&v)) texts.push_back(testing::PrintedText(v));
  });
  EXPECT_EQ(texts, (std::vector<AnsiString>{"Acme", "10 Acme 100", "11 Acme 150", "Bolt", "12 Bolt 70", "Crane",
                                            "13 Crane 5"}));
}

// A table whose master is another table: through the database's index on
// its customer numbers, the rows follow the master's current record.
TEST_P(AdoBackendTest, ATableFollowsItsMasterTable) {
  auto r = std::make_unique<TvrReport>(&root);
  TvrPage& dialog = r->Pages.Add();
  dialog.PageType = ptDialogPage;
  auto* database = Named<TvrADODatabase>(dialog, "Database1");
  database->SetPropertyValue("DatabaseName", Variant(db->ConnectionString));
  auto* master = Named<TvrADOTable>(dialog, "Master");
  auto* detail = Named<TvrADOTable>(dialog, "Detail");
  master->SetPropertyValue("Database", Variant("Database1"));
  master->SetPropertyValue("TableName", Variant(db->Prefix + "customers"));
  detail->SetPropertyValue("Database", Variant("Database1"));
  detail->SetPropertyValue("TableName", Variant(db->Prefix + "orders"));
  detail->SetPropertyValue("MasterSource", Variant("Master"));
  detail->SetPropertyValue("IndexName", Variant("orders_by_customer"));
  detail->SetPropertyValue("MasterFields", Variant("id"));
  detail->SetPropertyValue("Filter", Variant("   "));  // blanks only: not filtered
  EXPECT_FALSE(detail->DataSet().Filtered());
  master->DataSet().SetIndexFieldNames("id");
  master->SetPropertyValue("Active", Variant(true));
  detail->SetPropertyValue("Active", Variant(true));
  master->CallMethod("FIRST", {}, {}, {});
  EXPECT_EQ(detail->GetPropertyValue("RecordCount").AsInteger(), 2);
  master->CallMethod("NEXT", {}, {}, {});
  EXPECT_EQ(detail->GetPropertyValue("RecordCount").AsInteger(), 1);
  EXPECT_EQ(detail->CallMethod("GETINDEXPROPERTY", Variant("FIELDS"), Variant("amount"), {}).AsInteger(), 70);
  EXPECT_EQ(detail->GetPropertyValue("MasterSource").AsString(), "Master");
  // The inspector offers the table's indexes.
  detail->ListProperties();
  TvrPropRec* index = detail->FindProperty("IndexName");
  ASSERT_TRUE(index && index->EnumNames);
  EXPECT_GE(index->EnumNames->IndexOf("orders_by_customer"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, AdoBackendTest, ::testing::Values("sqlite", "postgresql"));

// A database that cannot be reached: the template still loads, the error
// goes to the report error callback, and no text shows the password, which
// the template keeps as it was written.
TEST_F(AdoComponentsTest, AnUnreachableDatabaseLeavesTheTemplateLoadedAndItsPasswordMasked) {
  const AnsiString stored = "Driver=NoSuchDriver;UID=report;PWD=hunter2";
  auto r = std::make_unique<TvrReport>(&root);
  TvrPage& dialog = r->Pages.Add();
  dialog.PageType = ptDialogPage;
  auto* database = Named<TvrADODatabase>(dialog, "Database1");
  database->SetPropertyValue("DatabaseName", Variant(stored));
  // Stored as connected without opening: the stream says so.
  TMemoryStream s;
  r->SaveToStream(s);
  TMemoryStream patched;
  {
    // The record's last byte is the Connected flag.
    AnsiString bytes(static_cast<size_t>(s.Size()), '\0');
    s.SetPosition(0);
    s.ReadBuffer(bytes.data(), bytes.size());
    const size_t at = bytes.find(stored);
    ASSERT_NE(at, AnsiString::npos);
    bytes[at + stored.size() + 1 + 1] = 1;  // after the string's 0 byte and LoginPrompt
    patched.WriteBuffer(bytes.data(), bytes.size());
  }
  r.reset();
  TvrReport read(&root);
  patched.SetPosition(0);
  ASSERT_TRUE(read.LoadFromStream(patched));
  auto* loaded = Find<TvrADODatabase>(read, "Database1");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("hunter2"), AnsiString::npos) << errors[0];
  EXPECT_FALSE(loaded->Connection().Connected());
  EXPECT_EQ(loaded->GetPropertyValue("DatabaseName").AsString().find("hunter2"), AnsiString::npos);
  EXPECT_EQ(loaded->Connection().ConnectionString(), stored);
  // The masked form set back (an edit in the inspector) keeps the secret.
  const AnsiString shown = loaded->GetPropertyValue("DatabaseName").AsString();
  loaded->SetPropertyValue("DatabaseName", Variant(shown + ";Timeout=5"));
  EXPECT_NE(loaded->Connection().ConnectionString().find("hunter2"), AnsiString::npos);
  EXPECT_NE(loaded->Connection().ConnectionString().find("Timeout=5"), AnsiString::npos);
  loaded->SetPropertyValue("DatabaseName", Variant(stored));
  // Saved again, the template keeps the stored form and the connected flag.
  TMemoryStream again;
  read.SaveToStream(again);
  AnsiString bytes(static_cast<size_t>(again.Size()), '\0');
  again.SetPosition(0);
  again.ReadBuffer(bytes.data(), bytes.size());
  const size_t at = bytes.find(stored);
  ASSERT_NE(at, AnsiString::npos);
  EXPECT_EQ(bytes[at + stored.size() + 2], 1);
}

// Marked parameters: placeholders by type while designing, the value of the
// expression while a report runs; a failing expression names itself.
TEST_F(AdoComponentsTest, ExpressionParametersAtDesignAndAtRunTime) {
  std::string skip;
  auto db = MakeSalesDatabase("sqlite", skip);
  TvrReport report(&root);
  Engine().CurReport = &report;
  TvrPage& dialog = report.Pages.Add();
  dialog.PageType = ptDialogPage;
  auto* database = Named<TvrADODatabase>(dialog, "Database1");
  database->SetPropertyValue("DatabaseName", Variant(db->ConnectionString));
  auto* q = Named<TvrADOQuery>(dialog, "Big");
  q->SetPropertyValue("Database", Variant("Database1"));
  q->SetPropertyValue("SQL", Variant("SELECT id FROM orders WHERE amount > :minimum AND id > :since ORDER BY id"));
  TParameters& params = q->Query().Parameters();
  ASSERT_EQ(params.Count(), 2);
  params.Items(0).DataType = ftInteger;
  params.Items(1).DataType = ftInteger;
  params.Items(1).Value = Variant(7);  // an unmarked parameter keeps its value
  q->SetParamExpression(0, true);
  q->SetParamExpressionText(0, "50 + 50");
  EXPECT_TRUE(q->IsParamExpression(0));
  EXPECT_FALSE(q->IsParamExpression(1));
  EXPECT_EQ(params.Items(0).Attributes, paNullable);

  Engine().DocMode = dmDesigning;
  q->FillParams();
  EXPECT_EQ(params.Items(0).Value.AsString(), "0");
  EXPECT_EQ(params.Items(1).Value.AsInteger(), 7);
  // The day 01.01.00 and the time 00:00, as values of their type.
  for (auto [type, placeholder] : {std::pair{ftDate, EncodeDate(2000, 1, 1)}, {ftDateTime, EncodeDate(2000, 1, 1)},
                                   {ftTime, EncodeTime(0, 0, 0, 0)}}) {
    params.Items(1).DataType = type;
    q->SetParamExpression(1, true);
    q->FillParams();
    EXPECT_EQ(params.Items(1).Value.AsDateTime(), placeholder);
  }
  q->SetParamExpression(1, false);
  params.Items(1).DataType = ftInteger;
  params.Items(1).Value = Variant(7);

  Engine().DocMode = dmPrinting;
  q->SetPropertyValue("Active", Variant(true));
  EXPECT_EQ(params.Items(0).Value.AsInteger(), 100);
  ASSERT_EQ(q->DataSet().RecordCount(), 1);  // 11: 150
  EXPECT_EQ(q->DataSet().FieldByName("id")->AsInteger(), 11);
  q->SetPropertyValue("Active", Variant(false));

  // EXECSQL fills the marked parameters too, and runs the statement.
  auto* update = Named<TvrADOQuery>(dialog, "Update");
  update->SetPropertyValue("Database", Variant("Database1"));
  update->SetPropertyValue("SQL", Variant("UPDATE orders SET amount = :amount WHERE id = 13"));
  update->Query().Parameters().Items(0).DataType = ftInteger;
  update->SetParamExpression(0, true);
  update->SetParamExpressionText(0, "6 * 7");
  update->CallMethod("EXECSQL", {}, {}, {});
  q->SetPropertyValue("SQL", Variant("SELECT amount FROM orders WHERE id = 13"));
  q->CallMethod("OPEN", {}, {}, {});
  EXPECT_EQ(q->CallMethod("GETINDEXPROPERTY", Variant("FIELDS"), Variant("amount"), {}).AsInteger(), 42);
  EXPECT_EQ(q->GetPropertyValue("SQL.Count").AsInteger(), 1);
  q->CallMethod("CLOSE", {}, {}, {});
  q->SetPropertyValue("SQL", Variant("SELECT id FROM orders WHERE amount > :minimum AND id > :since ORDER BY id"));
  params.Items(0).DataType = ftInteger;
  params.Items(1).DataType = ftInteger;
  q->SetParamExpression(0, true);

  TvrView* const before = Engine().CurView;
  q->SetParamExpressionText(0, "1 +");
  EXPECT_ANY_THROW(q->FillParams());
  EXPECT_EQ(q->Memo.Text(), "1 +\r\n");
  EXPECT_EQ(Engine().CurView, q);
  Engine().CurView = before;
}

// The parameter list of a record: each entry's type index, mark and
// expression reach the parameter of the same place; entries beyond the
// SQL's parameters are read and skipped, and a type index outside the list
// leaves the type as it is.
TEST_F(AdoComponentsTest, TheParameterListOfARecordBeyondTheSqlOrTheTypeList) {
  TvrADOQuery written;
  written.SetPropertyValue("SQL", Variant("SELECT * FROM t WHERE a = :a AND b = :b"));
  TMemoryStream s;
  Engine().StreamVersion = kCurrentStreamVersion;
  written.SaveToStream(s);
  // The record ends with the parameter list: a word count and, per
  // parameter, two words and an empty string (2 + 2 + 2 + 1 bytes).
  const int64_t listStart = s.Size() - (2 + 2 * 7);
  AnsiString bytes(static_cast<size_t>(listStart), '\0');
  s.SetPosition(0);
  s.ReadBuffer(bytes.data(), bytes.size());
  TMemoryStream record;
  record.WriteBuffer(bytes.data(), bytes.size());
  WriteWord(record, 3);
  WriteWord(record, 3);  // Date
  WriteWord(record, 1);
  WriteString(record, "Edit1.Text");
  WriteWord(record, 11);  // outside the list
  WriteWord(record, 0);
  WriteString(record, "");
  WriteWord(record, 8);  // no parameter of the SQL for it
  WriteWord(record, 1);
  WriteString(record, "1");
  WriteByte(record, 0xAB);  // what follows the record
  record.SetPosition(0);
  TvrADOQuery read;
  read.LoadFromStream(record);
  EXPECT_EQ(ReadByte(record), 0xAB);
  TParameters& params = read.Query().Parameters();
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params.Items(0).DataType, ftDate);
  EXPECT_TRUE(read.IsParamExpression(0));
  EXPECT_EQ(read.GetParamExpression(0), "Edit1.Text");
  EXPECT_EQ(params.Items(1).DataType, ftUnknown);
  EXPECT_FALSE(read.IsParamExpression(1));
}

// The lookup control placed before its list source in the template finds
// it once the report is loaded; its value is the chosen row's key. Without
// a list source it offers no field names and saves an empty source name.
TEST_F(AdoComponentsTest, TheLookupControlFindsItsListSourceAfterLoading) {
  std::string skip;
  auto db = MakeSalesDatabase("sqlite", skip);
  auto r = std::make_unique<TvrReport>(&root);
  TvrPage& dialog = r->Pages.Add();
  dialog.PageType = ptDialogPage;
  auto* lookup = Named<TvrDBLookupControl>(dialog, "DBLookupComboBox1");
  auto* database = Named<TvrADODatabase>(dialog, "Database1");
  database->SetPropertyValue("DatabaseName", Variant(db->ConnectionString));
  auto* customers = Named<TvrADOQuery>(dialog, "Customers");
  customers->SetPropertyValue("Database", Variant("Database1"));
  customers->SetPropertyValue("SQL", Variant("SELECT id, name FROM customers ORDER BY name"));
  lookup->SetPropertyValue("ListSource", Variant("Customers"));
  lookup->SetPropertyValue("KeyField", Variant("id"));
  lookup->SetPropertyValue("ListField", Variant("name"));
  EXPECT_EQ(lookup->GetPropertyValue("ListSource").AsString(), "Customers");
  TvrReport read(&root);
  ASSERT_TRUE(RoundTrip(r, read));
  auto* loaded = Find<TvrDBLookupControl>(read, "DBLookupComboBox1");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetPropertyValue("ListSource").AsString(), "Customers");
  loaded->SetPropertyValue("Text", Variant(2));
  EXPECT_EQ(loaded->GetPropertyValue("Text").AsInteger(), 2);
  EXPECT_EQ(loaded->Control().Text, "Bolt");
  loaded->SetPropertyValue("Text", Variant(99));  // no such row: nothing chosen
  EXPECT_EQ(loaded->GetPropertyValue("Text").AsString(), "");
  ASSERT_EQ(loaded->Control().LookupRows().size(), 3u);
  EXPECT_EQ(loaded->Control().LookupRows()[0].second, "Acme");
  loaded->ListProperties();
  ASSERT_TRUE(loaded->FindProperty("KeyField")->EnumNames);
  EXPECT_EQ(loaded->FindProperty("KeyField")->EnumNames->Count(), 2);

  TvrDBLookupControl alone;
  alone.SetPropertyValue("ListSource", Variant("Nothing"));
  alone.ListProperties();
  EXPECT_EQ(alone.FindProperty("KeyField")->EnumNames->Count(), 0);
  TMemoryStream s;
  Engine().StreamVersion = kCurrentStreamVersion;
  alone.SaveToStream(s);
  // The record ends with three strings: an empty source, key and list field.
  s.SetPosition(s.Size() - 9);
  EXPECT_EQ(ReadString(s), "");
}

}  // namespace
}  // namespace vr
