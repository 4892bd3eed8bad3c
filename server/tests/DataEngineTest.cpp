// Data engines over the real ODBC layer: values bound (never spliced),
// packets that xmllint accepts and the client data set reads back, widths,
// kinds, refused field names, redefinition, and the kind 3 text form.
#include <gtest/gtest.h>

#include <cstdio>

#include "ServerDataFixture.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "server/TDataBaseConfig.h"
#include "server/TDataEngine.h"
#include "server/TOstraDataEngines.h"
#include "server/TOstraParams.h"
#include "hosts/Ostra_CommUtil.h"

namespace vr {
namespace {

using test::MakeProject;
using test::SqliteFile;
using test::XmlLint;

// The items table: texts with XML's special characters, a 55-byte escaped
// name, a Chinese name, a date-time, a decimal with a fraction, a text with
// line breaks.
class SqliteEngine : public ::testing::Test {
 protected:
  // The rows are loaded through a connection of their own that is closed again; the engine then
  // gets conn_, which has its connection string but no Open call, so RunDataSource must open it
  // itself.
  void SetUp() override {
    db_.Execute({"CREATE TABLE t (a VARCHAR(20), b INTEGER, Name VARCHAR(80), at TIMESTAMP, amount NUMERIC(10,2), "
                 "note TEXT)"});
    // Rows through bound values: the texts hold Chinese characters, quotes
    // and line breaks.
    TADOConnection c;
    c.SetConnectionString(db_.ConnectionString());
    TADOQuery ins;
    ins.SetConnection(&c);
    ins.SetSQL("INSERT INTO t VALUES (:a, :b, :name, :at, :amount, :note)");
    const Variant null = Variant::Null();
    const std::vector<std::vector<Variant>> rows = {
        {Variant("x"), Variant(5), Variant("a&b<c>"), Variant::FromDateTime(EncodeDate(2004, 5, 11) + EncodeTime(10, 20, 30, 0)),
         Variant(12.25), Variant("one\r\ntwo")},
        // 50 letters and one "&": 55 bytes once escaped
        {Variant("y"), Variant(6), Variant(AnsiString(50, 'n') + "&"), null, Variant(-0.5), null},
        {Variant(""), Variant(7), Variant("\xB1\xB1\xBE\xA9"),
         Variant::FromDateTime(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0)), Variant(3), Variant("it's")},
        {Variant("12:30"), Variant(8), Variant("quote\"d"), null, null, null},
    };
    // One type per column in the order of the INSERT. It is set with each value because a null, as
    // in at, amount and note of some rows, does not tell its own type.
    const TFieldType types[] = {ftString, ftInteger, ftString, ftDateTime, ftFloat, ftString};
    for (const auto& r : rows) {
      for (int i = 0; i < 6; ++i) {
        ins.Parameters().Items(i).DataType = types[i];
        ins.Parameters().Items(i).Value = r[static_cast<size_t>(i)];
      }
      ins.ExecSQL();
    }
    c.Close();
    // p1 is declared a string and p2 of any type; names the tests use beyond these, such as p3 or
    // missing, are undeclared.
    project_ = MakeProject({{"p1", kParamTypeString}, {"p2", kParamTypeAny}, {"code", kParamTypeString}});
    params_.SetProject(project_.get());
    conn_.SetConnectionString(db_.ConnectionString());
    engine_.SetConnection(&conn_);
  }

  // Calling this again redefines the same engine and drops its earlier result. The empty arguments
  // mean no parent source and no master or detail index.
  void Define(const std::string& sql, int32_t type = dstSql) {
    engine_.CreateNewDataEngine("default", sql, "Items", type, "", "", "", "");
  }
  // Runs the definition and reads the packet back through a client data set.
  void RunAndRead(TOstraXmlDataSet& ds) {
    engine_.RunDataSource(params_);
    const std::string packet = engine_.PacketText();
    // XmlLint gives its complaints as text, so an empty string means the packet was accepted.
    EXPECT_EQ(XmlLint(packet), "");
    TMemoryStream s(packet);
    // ASSERT_TRUE leaves this helper only: after a packet that does not load, the test is marked
    // failed but the caller still goes on. On success ds stands on the first record.
    ASSERT_TRUE(ds.TryLoadFromStream(s));
    ds.First();
  }

  // The order matters: members are destroyed from the last up, so engine_ goes before the
  // connection it points to, and params_ before its project.
  SqliteFile db_;
  std::unique_ptr<TOstraReportEngine> project_;
  TOstraParams params_;
  TADOConnection conn_;
  TDataEngine engine_;
};

TEST_F(SqliteEngine, ReferencesAreBoundWhateverTheValues) {
  struct Case {
    const char* p1;
    const char* p2;
    int rows;
  } cases[] = {
      {"x", "5", 1},              // the string and the number of the plain case
      {"x' or '1'='1", "5", 0},  // a quote stays inside the value
      {"x", "5 or 1=1", 0},       // no number: a text, which no b equals
      {"12:30", "8", 1},          // a colon inside the value is no reference
  };
  // Both ways of writing a reference, :name and @name, are used here, and both must become a plain
  // ? in the SQL sent.
  Define("select a, b from t where a = :p1 and b = @p2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p1);
    // Set as P1 but referenced as :p1, so the lookup must disregard case.
    params_.SetParam("P1", c.p1);
    params_.SetParam("p2", c.p2);
    // SqlText must still hold :p1 and @p2 after a run. If it gave the form with ? instead, the
    // second case would have no references left to bind.
    engine_.CreateNewDataEngine("default", engine_.SqlText(), "Items", dstSql, "", "", "", "");
    engine_.RunDataSource(params_);
    EXPECT_EQ(engine_.SubstitutedSql(), "select a, b from t where a = ? and b = ?");
    // Traced: 'x' with 5 finds the first row and '12:30' with 8 the last; the two altered values
    // find none, where spliced text would have matched rows.
    EXPECT_EQ(static_cast<int>(engine_.Rows().size()), c.rows);
  }
}

TEST_F(SqliteEngine, UnsetReferenceIsAnEmptyTextAndQuotedTextIsNoReference) {
  // Two things in one statement: missing is never set, and :p1 stands inside quotes, so only the
  // first becomes a ?.
  Define("select b, ':p1' as lit from t where a = :missing");
  engine_.RunDataSource(params_);
  ASSERT_EQ(engine_.Rows().size(), 1u);
  // The row with b = 7 is the one whose a is the empty text, which shows that the unset reference
  // was bound as '' and not as null. Values are kept as text, hence "7".
  EXPECT_EQ(engine_.Rows()[0].Values[0], "7");
  EXPECT_EQ(engine_.Rows()[0].Values[1], ":p1");
  EXPECT_EQ(engine_.SubstitutedSql(), "select b, ':p1' as lit from t where a = ?");
}

TEST_F(SqliteEngine, PacketPassesXmllintAndReadsBack) {
  // The order by b is needed: the checks below step through the rows as 5, 6, 7, 8.
  Define("select a, b, Name, at, amount, note from t order by b");
  TOstraXmlDataSet ds;
  RunAndRead(ds);
  ASSERT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.FieldDefs()[0].DataType, ftString);
  EXPECT_EQ(ds.FieldDefs()[1].DataType, ftInteger);
  EXPECT_EQ(ds.FieldDefs()[3].DataType, ftDateTime);
  EXPECT_EQ(ds.FieldDefs()[4].DataType, ftFloat);
  // The column is Name in the table but name in the packet, since field names are lower-cased.
  EXPECT_EQ(ds.FieldByName("name")->AsString(), "a&b<c>");
  EXPECT_EQ(DateTimeToStr(ds.FieldByName("at")->AsDateTime()), "2004-05-11 10:20:30");
  EXPECT_DOUBLE_EQ(ds.FieldByName("amount")->AsFloat(), 12.25);
  EXPECT_EQ(ds.FieldByName("note")->AsString(), "one\r\ntwo");
  ds.Next();
  // The second row's null date must come back as null, not as an empty or zero date.
  EXPECT_TRUE(ds.FieldByName("at")->IsNull());
  EXPECT_DOUBLE_EQ(ds.FieldByName("amount")->AsFloat(), -0.5);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("name")->AsString(), "\xB1\xB1\xBE\xA9");
  EXPECT_EQ(ds.FieldByName("note")->AsString(), "it's");
  ds.Next();
  EXPECT_EQ(ds.FieldByName("name")->AsString(), "quote\"d");

  const AnsiString packet = engine_.PacketText();
  // The longest name is 50 letters and one "&"; escaped as "&amp;" that is 50 + 5 = 55 bytes.
  EXPECT_NE(packet.find("<FIELD attrname=\"name\" fieldtype=\"string\"  width=\"55\" "), AnsiString::npos);
  EXPECT_NE(packet.find("<FIELD attrname=\"at\" fieldtype=\"datetime\"  displayname=\"\"/>"), AnsiString::npos);
  EXPECT_NE(packet.find(" name=\"a&amp;b&lt;c&gt;\" at=\"2004-05-11T10:20:30\""), AnsiString::npos);
  // Line breaks must travel as character references: an XML parser turns raw ones in an attribute
  // value into blanks, and note would not read back as "one\r\ntwo".
  EXPECT_NE(packet.find(" note=\"one&#13;&#10;two\""), AnsiString::npos);
}

// For b = 5 the name a&b<c> takes 16 bytes once escaped, below the minimum, so the width is 40;
// for b = 6 it takes 55, which is used as it is.
TEST_F(SqliteEngine, TextWidthIsTheLongestEscapedValueOrForty) {
  struct Case {
    const char* where;
    int width;
  } cases[] = {{"b = 6", 55}, {"b = 5", 40}};
  for (const auto& c : cases) {
    // The cast makes the column an expression, so the width cannot be taken from the table's
    // VARCHAR(80).
    Define(std::string("select cast(Name as char) as name from t where ") + c.where);
    engine_.RunDataSource(params_);
    ASSERT_EQ(engine_.Fields().size(), 1u);
    EXPECT_EQ(engine_.Fields()[0].Type, "string");
    EXPECT_EQ(engine_.Fields()[0].Width, c.width) << c.where;
  }
}

TEST_F(SqliteEngine, FieldNamesThatAreNoXmlNamesAreRefused) {
  // Field names become attribute names of the packet's rows, so each of these would spoil it:
  // parentheses, a blank, a colon (read as a namespace prefix), a leading digit, a "<".
  const char* bad[] = {"select count(*) from t", "select a as \"two words\" from t", "select a as \"x:y\" from t",
                       "select b as \"1st\" from t", "select b as \"a<b\" from t"};
  for (const char* sql : bad) {
    SCOPED_TRACE(sql);
    Define(sql);
    try {
      engine_.RunDataSource(params_);
      ADD_FAILURE() << "not refused";
    } catch (const EDatabaseError& e) {
      // The text tells this refusal from an error of the database itself, which raises the same
      // exception class.
      EXPECT_NE(std::string(e.Message()).find("data packet"), std::string::npos) << e.Message();
    }
    // The query had already run when the name was refused, so the connection was open and must be
    // closed on this path too.
    EXPECT_FALSE(conn_.Connected());
  }
  // The counterpart: digits, "-" and "_" are accepted once the name starts with a letter.
  Define("select b as \"n-1_x\" from t");
  engine_.RunDataSource(params_);
  EXPECT_EQ(engine_.Fields()[0].Name, "n-1_x");
  EXPECT_EQ(XmlLint(engine_.PacketText()), "");
}

// Chinese text in the SQL itself (a literal, an alias) reaches SQLite whole.
TEST_F(SqliteEngine, ChineseTextOfTheSqlReachesTheDatabase) {
  // The table's name was stored through a bound value, so this literal only finds it when SQL text
  // and bound values are converted alike.
  Define("select b as \"\xC3\xFB\xB3\xC6\" from t where Name = '\xB1\xB1\xBE\xA9'");  // 名称, 北京
  engine_.RunDataSource(params_);
  ASSERT_EQ(engine_.Fields().size(), 1u);
  // The alias must also come back in the same bytes it was written in.
  EXPECT_EQ(engine_.Fields()[0].Name, "\xC3\xFB\xB3\xC6");
  ASSERT_EQ(engine_.Rows().size(), 1u);
  EXPECT_EQ(engine_.Rows()[0].Values[0], "7");
}

// Names from any data set: Chinese names are XML names; two names alike
// after lower-casing are refused before anything is taken.
TEST(DataEngineFields, NamesOfAnyDataSet) {
  struct Case {
    std::vector<const char*> names;
    bool ok;
  } cases[] = {
      {{"\xC3\xFB\xB3\xC6", "id"}, true},  // 名称
      {{"Id", "ID"}, false},
      {{"\xA1\xA1x"}, false},  // starts with an ideographic blank
      {{"x\xFF"}, false},       // a byte that is no character
  };
  // Engine and data set are new for each case, so the empty Fields checked below cannot be left
  // over from another one.
  for (const auto& c : cases) {
    TDataEngine e;
    TClientDataSet ds;
    try {
      for (const char* n : c.names) ds.FieldDefs().push_back({n, ftString, 10});
      ds.CreateDataSet();
    } catch (const EDatabaseError&) {
      // the client data set refuses duplicates itself: set the names after
      ds.FieldDefs().clear();
      for (size_t k = 0; k < c.names.size(); ++k)
        ds.FieldDefs().push_back({AnsiString("f") + IntToStr(static_cast<long long>(k)), ftString, 10});
      ds.CreateDataSet();
      for (size_t k = 0; k < c.names.size(); ++k) ds.FieldDefs()[k].Name = c.names[k];
    }
    // One record with a value for each field, so that an accepted set yields exactly one row.
    ds.AppendRecord(std::vector<Variant>(c.names.size(), Variant("v")));
    ds.First();
    if (c.ok) {
      e.CollectFields(ds);
      EXPECT_EQ(e.Rows().size(), 1u);
      EXPECT_EQ(XmlLint(e.PacketText()), "");
    } else {
      EXPECT_THROW(e.CollectFields(ds), EDatabaseError) << c.names[0];
      // "Id" alone would be a good name; an engine that stored fields while checking them would
      // still hold it here.
      EXPECT_TRUE(e.Fields().empty());
    }
  }
}

TEST_F(SqliteEngine, EmptySqlNoRowsAndRedefinition) {
  // An empty SQL is not an error: the run does nothing, HasRun stays false, and the packet is a
  // complete document without fields or rows.
  Define("");
  engine_.RunDataSource(params_);
  EXPECT_FALSE(engine_.HasRun());
  EXPECT_EQ(engine_.PacketText(),
            "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
            "<METADATA><FIELDS></FIELDS><PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>");

  // Unlike the empty SQL, a query that finds nothing counts as run and still describes its fields.
  Define("select b from t where b > 100");
  engine_.RunDataSource(params_);
  EXPECT_TRUE(engine_.HasRun());
  EXPECT_EQ(engine_.PacketText(),
            "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
            "<METADATA><FIELDS><FIELD attrname=\"b\" fieldtype=\"i4\"  displayname=\"\"/></FIELDS><PARAMS/>"
            "</METADATA><ROWDATA></ROWDATA></DATAPACKET>");

  // Defining anew must clear HasRun at once, before the next run, or the old rows could pass for
  // the new query's.
  Define("select b, a from t where b = 5");
  EXPECT_FALSE(engine_.HasRun());
  engine_.RunDataSource(params_);
  EXPECT_EQ(engine_.PacketText(),
            "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
            "<METADATA><FIELDS><FIELD attrname=\"b\" fieldtype=\"i4\"  displayname=\"\"/>"
            "<FIELD attrname=\"a\" fieldtype=\"string\"  width=\"40\"  displayname=\"\"/></FIELDS><PARAMS/>"
            "</METADATA><ROWDATA><ROW b=\"5\" a=\"x\"></ROW>\r\n</ROWDATA></DATAPACKET>");
}

TEST_F(SqliteEngine, FailuresCarryTheDatabaseMessageAndCloseTheConnection) {
  // The statement fails only after the connection has been opened, so the check of Connected shows
  // that the failure path closes it.
  Define("select nothing from nowhere");
  EXPECT_THROW(engine_.RunDataSource(params_), EDatabaseError);
  EXPECT_FALSE(conn_.Connected());
  EXPECT_FALSE(engine_.HasRun());  // so the next package runs it again and reports the error again
  EXPECT_THROW(engine_.RunDataSource(params_), EDatabaseError);
  TADOConnection none;
  engine_.SetConnection(&none);  // an empty string, as for a name the connection file lacks
  // This SQL is good, so the only cause left for the failure is the connection without a string.
  Define("select b from t");
  EXPECT_THROW(engine_.RunDataSource(params_), EDatabaseError);
}

TEST_F(SqliteEngine, OverOtherSourcesTravelsAsTextWithSafeLiterals) {
  // Values are written into the text here, not bound, so each shows one rule: a quote is doubled,
  // a negative number gets parentheses, a plain number stays bare. Without the parentheses 2-:p2
  // would become 2--5, and "--" starts a SQL comment. p4 is never set and becomes ''.
  params_.SetParam("p1", "it's");
  params_.SetParam("p2", "-5");
  params_.SetParam("p3", "1.5");
  engine_.CreateNewDataEngine("default", "select * from a where x = :p1 and y = 2-:p2 and z = :p3 and w = :p4",
                              "Over", dstOverSources, "a,b", "a", "id", "aid");
  // The run must come before the description: it fills in the literals that DescribeDataSource
  // then sends.
  engine_.RunDataSource(params_);
  EXPECT_EQ(engine_.SubstitutedSql(), "select * from a where x = 'it''s' and y = 2-(-5) and z = 1.5 and w = ''");
  // This kind yields no packet, neither as text nor through WritePacket; its SQL travels in the
  // description instead.
  EXPECT_EQ(engine_.PacketText(), "");
  TMemoryStream s;
  engine_.WritePacket(s);
  EXPECT_EQ(s.Size(), 0);
  const AnsiString d = engine_.DescribeDataSource();
  // SourceName is lower-cased while SourceInstanceName keeps its case, and the SQL is in Base64,
  // so its quotes need no escaping.
  EXPECT_EQ(d, "<DataSource SourceName=\"over\" SourceInstanceName=\"Over\" Type=\"3\" ParentSourceName=\"a,b\" >"
               "<SourceDesc>" + EncodeBase64(engine_.SubstitutedSql()) +
               "</SourceDesc><MastSource MastSourceName=\"a\" MastIndexName=\"id\" DetailIndexName=\"aid\" />"
               "</DataSource>");
}

TEST(DataEngineDescription, ValuesAreEscapedAndTheDefinedSqlTravels) {
  TDataEngine e;
  // The instance name tries to close its attribute and open a Param element. Nothing is run here:
  // for this kind the description needs only the definition.
  e.CreateNewDataEngine("default", "select 1", "S\"><Param Name=\"x", dstSql, "a&b", "", "", "");
  const AnsiString d = e.DescribeDataSource();
  EXPECT_EQ(d.find("<Param"), AnsiString::npos);
  EXPECT_NE(d.find("SourceInstanceName=\"S&quot;&gt;&lt;Param Name=&quot;x\""), AnsiString::npos);
  EXPECT_NE(d.find("ParentSourceName=\"a&amp;b\""), AnsiString::npos);
  EXPECT_NE(d.find("<SourceDesc>" + EncodeBase64("select 1") + "</SourceDesc>"), AnsiString::npos);
}

TEST(DataBaseConfig, ExactNamesWithoutRegardToCase) {
  TDataBaseConfig c;
  EXPECT_EQ(c.GetConnectionString("default"), "");
  // The entries are ordered to catch loose matching: sales_test comes before sales, and the first
  // sales has no connection string, so the lookup must go on to Sales and give "two".
  ASSERT_TRUE(c.LoadFromText(
      "<?xml version=\"1.0\"?><Root>"
      "<A DataBaseName=\"sales_test\"><ConnectionString>test</ConnectionString></A>"
      "<B DataBaseName=\"default\"><ConnectionString>one</ConnectionString></B>"
      "<C DataBaseName=\"sales\"/>"
      "<D DataBaseName=\"Sales\"><ConnectionString>two</ConnectionString></D>"
      "</Root>"));
  // "sale" and "les" are parts of a listed name and must find nothing.
  struct Case {
    const char* name;
    const char* cs;
  } cases[] = {{"sales", "two"}, {"SALES", "two"}, {"sale", ""}, {"default", "one"},
               {"sales_test", "test"}, {"", ""}, {"les", ""}};
  for (const auto& k : cases) EXPECT_EQ(c.GetConnectionString(k.name), k.cs) << k.name;

  // A failed load also drops what was loaded before: default, "one" a moment ago, is now empty.
  EXPECT_FALSE(c.LoadFromText("<Root><A DataBaseName=\"x\">"));
  EXPECT_FALSE(c.Loaded());
  EXPECT_EQ(c.GetConnectionString("default"), "");
  EXPECT_FALSE(c.LoadDataBaseConfig("/nonexistent/VessaDataBaseConnectioin.xml"));
  EXPECT_FALSE(c.LastError().empty());

  // From a file, a connection string in a CDATA section (which keeps "&" and "<").
  test::SqliteFile place;  // only for a fresh temporary name
  const std::string file = place.Path() + ".xml";
  {
    TMemoryStream m(std::string("<?xml version=\"1.0\"?>\r\n<Connections>\r\n  <Item DataBaseName=\"default\">"
                                "<ConnectionString><![CDATA[Driver=SQLite3;Database=a&b<c.db]]></ConnectionString>"
                                "</Item>\r\n</Connections>"));
    m.SaveToFile(file);
  }
  // EXPECT and not ASSERT, so that the file is removed even when loading fails.
  EXPECT_TRUE(c.LoadDataBaseConfig(file));
  std::remove(file.c_str());
  EXPECT_EQ(c.GetConnectionString("Default"), "Driver=SQLite3;Database=a&b<c.db");
}

TEST(DataEngineList, LookupsByLowerCasedNameAndPosition) {
  TOstraDataEngines list;
  auto a = std::make_shared<TDataEngine>();
  auto b = std::make_shared<TDataEngine>();
  // Both names are equal once lower-cased, and both entries are kept: the name finds the first,
  // and the second is reached only by position.
  list.Add("Orders", a);
  list.Add("orders", b);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Find("ORDERS"), a);
  EXPECT_EQ(list.Find(1), b);
  EXPECT_EQ(list.Find(2), nullptr);
  EXPECT_EQ(list.Find("order"), nullptr);
  EXPECT_EQ(list.Name(0), "orders");
  EXPECT_EQ(list.Name(-1), "");
  // After a.reset() the list holds the last reference, so the engine can expire only when Clear
  // releases it.
  std::weak_ptr<TDataEngine> held = a;
  a.reset();
  list.Clear();
  EXPECT_TRUE(held.expired());
}

TEST(PageParams, FirstEntryOfANameInAnyCaseTakesTheValue) {
  auto project = MakeProject({{"Code", kParamTypeString}, {"n", 0}});
  TOstraParams p(project.get());
  // The second call replaces the value but keeps the name as first written, so two entries remain
  // after three calls.
  p.SetParam("Code", "a");
  p.SetParam("CODE", "b");
  p.SetParam("other", "c");
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p.Items(0).Name, "Code");
  EXPECT_EQ(p.Value("code"), "b");
  EXPECT_EQ(p.Value("none"), "");
  EXPECT_EQ(p.DeclaredType("code"), kParamTypeString);
  // n was never set: the declared type comes from the project, where 0 reads as any type. The
  // reverse is other, which is set but not declared.
  EXPECT_EQ(p.DeclaredType("N"), kParamTypeAny);
  EXPECT_EQ(p.DeclaredType("other"), kParamUndeclared);
}

}  // namespace
}  // namespace vr

namespace vr {
namespace {

// The server's project document completes its data sources when it loads, so
// the pages that share it only ever read it.
TEST(ServerProject, OpenProjectWritesTheDefaultConnectionOnce) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.SourceName = "Orders";
  rec.Type = dstSql;
  auto made = test::MakeProject({}, {rec});
  // The saved document has no connection name, so the "default" found later can only come from
  // OpenProject.
  ASSERT_EQ(made->FindDataSourceNode("orders")->GetAttribute("UseDataBase"), "");
  test::SqliteFile place;  // only for a fresh temporary name
  const AnsiString file = place.Path() + ".ldr";
  made->XmlParser->SaveToFile(file, true);

  TOstraReportEngine project;
  project.CurrProjectName = file;
  project.OpenProject();
  // Removed as soon as it is read; the last check opens the same name again and relies on the file
  // being gone.
  std::remove(file.c_str());
  const TOstraXMLNode2* node = project.FindDataSourceNode("ORDERS");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetAttribute("UseDataBase"), "default");

  TOstraReportEngine missing;
  missing.CurrProjectName = file;
  EXPECT_THROW(missing.OpenProject(), Exception);
}

}  // namespace
}  // namespace vr

namespace vr {
namespace {

// A SQL Server connection string of the connection file goes to the FreeTDS
// driver: with no server listening, the run fails with the driver's own
// message (not a missing driver), and the password shows nowhere.
TEST(SqlServerConnection, ReachesTheFreeTdsDriver) {
  TDataBaseConfig config;
  ASSERT_TRUE(config.LoadFromText(
      "<Root><A DataBaseName=\"mssql\"><ConnectionString>Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;"
      "Initial Catalog=sales;User ID=report;Password=Se-cret9</ConnectionString></A></Root>"));
  TADOConnection conn;
  // Bounds the wait, should the connection attempt hang instead of being refused.
  conn.ConnectionTimeout = 3;
  conn.SetConnectionString(config.GetConnectionString("MSSQL"));
  TDataEngine engine;
  engine.SetConnection(&conn);
  engine.CreateNewDataEngine("mssql", "select 1 as one", "S", dstSql, "", "", "", "");
  // No project is set; the SQL has no references, so none is needed.
  TOstraParams params;
  try {
    engine.RunDataSource(params);
    ADD_FAILURE() << "a server answered on port 1";
  } catch (const EDatabaseError& e) {
    const std::string m = e.Message();
    // The message is searched for the password first, as it is printed by the checks when they
    // fail.
    EXPECT_EQ(m.find("Se-cret9"), std::string::npos) << m;
    EXPECT_EQ(m.find("not found"), std::string::npos) << m;  // "Data source name not found": no driver
    EXPECT_NE(m.find("FreeTDS"), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace vr
