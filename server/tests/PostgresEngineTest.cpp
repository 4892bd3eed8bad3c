// Data engines over the PostgreSQL test server: a query's packet through
// xmllint and back into a client data set, "::" casts beside bound values,
// and a stored procedure with input, input-output and output parameters
// taken from the project's design of the source.
#include <gtest/gtest.h>

#include <unistd.h>

#include "ServerDataFixture.h"
#include "hosts/Ostra_CommUtil.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "server/TDataEngine.h"
#include "server/TOstraParams.h"

namespace vr {
namespace {

// Each test works in a schema of its own. admin_ builds and drops it, while conn_ serves only the
// engine, so a test can check that the engine left conn_ closed after a run.
class PostgresEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string skip;
    bool mustRun = false;
    // An empty connection string means there is no server to test against; mustRun decides whether
    // that fails the test or skips it.
    cs_ = test::PostgresOrSkip(skip, mustRun);
    if (cs_.empty()) {
      if (mustRun) FAIL() << skip;
      GTEST_SKIP() << skip;
    }
    static int counter = 0;
    // The process id keeps parallel runs apart and the counter keeps tests of one process apart:
    // process 4711 makes vs_4711_1, then vs_4711_2.
    schema_ = "vs_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    admin_.SetConnectionString(cs_);
    admin_.Execute("CREATE SCHEMA " + schema_);
    admin_.Execute("CREATE TABLE " + schema_ +
                   ".orders (id INTEGER PRIMARY KEY, customer VARCHAR(30), total NUMERIC(10,2), placed TIMESTAMP, "
                   "note TEXT)");
    // Row 1 holds characters that XML must escape, row 2 a quote and NULLs, row 3 a negative
    // number and a line feed.
    admin_.Execute("INSERT INTO " + schema_ +
                   ".orders VALUES (1, 'A & \"B\" <x>', 12.50, '2004-05-11 10:20:30', 'first'), "
                   "(2, 'O''Brien', NULL, NULL, NULL), (3, 'north', -0.25, '2020-01-31 08:00:00', 'l1' || chr(10) || 'l2')");
    // A procedure with an input, an input-output and two output parameters.
    admin_.Execute("CREATE FUNCTION " + schema_ +
                   ".items_of(code text, INOUT lim integer, OUT item text, OUT n integer) RETURNS SETOF record AS "
                   "$$ SELECT lim, code || '-' || g::text, g FROM generate_series(1, lim) g $$ LANGUAGE sql");
    conn_.SetConnectionString(cs_);
    engine_.SetConnection(&conn_);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped or failed; schema_ is still empty if no
    // server was found.
    if (schema_.empty()) return;
    try {
      // CASCADE takes the table and function along. A failed drop is swallowed so that it cannot
      // change the test's result.
      admin_.Execute("DROP SCHEMA " + schema_ + " CASCADE");
    } catch (...) {
    }
  }

  std::string cs_, schema_;
  // conn_ must stay declared before engine_, which works through its address: members are
  // destroyed in reverse order, so the connection outlives the engine.
  TADOConnection admin_, conn_;
  TDataEngine engine_;
};

TEST_F(PostgresEngine, QueryPacketPassesXmllintAndReadsBack) {
  auto project = test::MakeProject({{"who", kParamTypeString}, {"above", kParamTypeAny}});
  TOstraParams params(project.get());
  // Rows 1 and 2 pass because their customer is not north; row 3 fails that but passes id > 0, so
  // all three return only if both values arrive.
  params.SetParam("who", "north");
  params.SetParam("above", "0");
  engine_.CreateNewDataEngine("default",
                              "select id, customer, total, placed, note, id::text as label from " + schema_ +
                                  ".orders where customer <> :who or id > :above order by id",
                              "Orders", dstSql, "", "", "", "");
  engine_.RunDataSource(params);
  EXPECT_EQ(engine_.SubstitutedSql().find(":who"), AnsiString::npos);
  // The second colon of a cast must not be read as the start of a parameter named text.
  EXPECT_NE(engine_.SubstitutedSql().find("id::text"), AnsiString::npos);
  const std::string packet = engine_.PacketText();
  EXPECT_EQ(test::XmlLint(packet), "");

  TOstraXmlDataSet ds;  // the client data set the viewer loads packets into
  TMemoryStream s(packet);
  ASSERT_TRUE(ds.TryLoadFromStream(s));
  ASSERT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.FieldDefs()[0].DataType, ftInteger);
  EXPECT_EQ(ds.FieldDefs()[2].DataType, ftFloat);
  EXPECT_EQ(ds.FieldDefs()[3].DataType, ftDateTime);
  ds.First();
  EXPECT_EQ(ds.FieldByName("customer")->AsString(), "A & \"B\" <x>");
  EXPECT_DOUBLE_EQ(ds.FieldByName("total")->AsFloat(), 12.5);
  EXPECT_EQ(ds.FieldByName("label")->AsString(), "1");
  ds.Next();
  EXPECT_EQ(ds.FieldByName("customer")->AsString(), "O'Brien");
  // NULL has to come back as null, not as zero or empty text.
  EXPECT_TRUE(ds.FieldByName("total")->IsNull());
  ds.Next();
  // An XML parser turns a raw line feed in an attribute into a space, so this value survives only
  // if it was escaped.
  EXPECT_EQ(ds.FieldByName("note")->AsString(), "l1\nl2");
  EXPECT_FALSE(conn_.Connected());
}

TEST_F(PostgresEngine, ProcedureWithInputAndOutputParameters) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.SourceName = "Items";
  rec.Type = dstStoredProc;
  rec.DataParams = {
      {"Code", "", "1_129_0"},                          // input: the page's value, as set
      {"LUMO_ProcedureParamValue_1", "3", "2_3_0"},    // input-output: the value fixed in the design
      {"item", "", "3_129_0"},                          // output: no parameter
      {"n", "", "3_3_0"},
      {"junk", "", "x"},                                // no kind: no parameter
  };
  auto project = test::MakeProject({{"Code", kParamTypeString}}, {rec});
  TOstraParams params(project.get());
  // The name differs in case from the declared Code and must still match; the quote tests how the
  // value is passed.
  params.SetParam("code", "it's");
  engine_.CreateNewDataEngine("default", schema_ + ".items_of", "Items", dstStoredProc, "", "", "", "");
  engine_.RunDataSource(params);
  // Only the input-output and output parameters become columns: lim, item and n.
  ASSERT_EQ(engine_.Fields().size(), 3u);
  EXPECT_EQ(engine_.Fields()[0].Name, "lim");
  EXPECT_EQ(engine_.Fields()[1].Name, "item");
  // lim is 3, so generate_series(1, 3) gives three rows, it's-1 to it's-3.
  ASSERT_EQ(engine_.Rows().size(), 3u);
  EXPECT_EQ(engine_.Rows()[0].Values[0], "3");
  // Rows() holds text already escaped for the packet; the data set below gives the plain quote
  // back.
  EXPECT_EQ(engine_.Rows()[2].Values[1], "it&apos;s-3");
  EXPECT_EQ(engine_.Rows()[2].Values[2], "3");
  EXPECT_EQ(test::XmlLint(engine_.PacketText()), "");
  TOstraXmlDataSet ds;
  TMemoryStream s(engine_.PacketText());
  ASSERT_TRUE(ds.TryLoadFromStream(s));
  ds.First();
  EXPECT_EQ(ds.FieldByName("item")->AsString(), "it's-1");
  EXPECT_FALSE(conn_.Connected());

  // A procedure name that carries other SQL never reaches the server.
  engine_.CreateNewDataEngine("default", schema_ + ".items_of; drop schema " + schema_, "Items", dstStoredProc, "",
                              "", "", "");
  // The refusal comes when the source is run; defining the engine with such a name does not throw.
  EXPECT_THROW(engine_.RunDataSource(params), EDatabaseError);
}

}  // namespace
}  // namespace vr
