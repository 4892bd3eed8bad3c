// The run-time data-set classes: a damaged packet leaves the data set closed
// and empty without an exception, the named provider and data source, and
// SQL that calls an engine function.
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineStart.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"
#include "hosts/Ostra_CommUtil.h"

using namespace vr;

namespace {
const char kPacket[] =
    "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"name\" fieldtype=\"string\"  width=\"10\"  displayname=\"\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW name=\"ann lee\"></ROW>\r\n<ROW name=\"bob\"></ROW>\r\n"
    "</ROWDATA></DATAPACKET>";
}  // namespace

TEST(CommUtil, DamagedPacketLeavesTheDataSetClosedAndEmpty) {
  TOstraXmlDataSet ds;
  TMemoryStream good{std::string(kPacket)};
  ASSERT_TRUE(ds.TryLoadFromStream(good));
  EXPECT_EQ(ds.RecordCount(), 2);
  TMemoryStream bad{std::string(kPacket, 120)};
  EXPECT_FALSE(ds.TryLoadFromStream(bad));
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.FieldCount(), 0);
  EXPECT_NO_THROW(ds.Open());  // opening what cannot open stays quiet
  EXPECT_FALSE(ds.Active());
  EXPECT_NO_THROW(ds.Close());
}

TEST(CommUtil, ClientDataSetNamesItsProviderAndDataSource) {
  TComponent owner;
  auto* raw = new TOstraXmlDataSet(&owner);
  raw->SetName("OstraHidden__Real_Sales");
  TMemoryStream s{std::string(kPacket)};
  ASSERT_TRUE(raw->TryLoadFromStream(s));
  auto* client = new TOstraClientDataSet(&owner);
  client->SetDataSetName("Sales");
  EXPECT_EQ(owner.FindComponent("OstraHidden__Provider_Sales"), client->Provider());
  EXPECT_EQ(owner.FindComponent("OstraHidden__DataSource_Sales"), client->DataSource());
  EXPECT_EQ(client->DataSource()->DataSet(), client);
  client->Provider()->DataSet = raw;
  client->Open();
  EXPECT_EQ(client->RecordCount(), 2);
  int before = owner.ComponentCount();
  delete client;
  EXPECT_EQ(owner.ComponentCount(), before - 3);
  EXPECT_EQ(owner.FindComponent("OstraHidden__Provider_Sales"), nullptr);
}

// The owner frees its components last created first: the provider and the
// data source go before the data set, which must not free them again.
TEST(CommUtil, ClientDataSetFreedWithItsOwner) {
  auto owner = std::make_unique<TDataModule>();
  auto* raw = new TOstraXmlDataSet(owner.get());
  TMemoryStream s{std::string(kPacket)};
  ASSERT_TRUE(raw->TryLoadFromStream(s));
  auto* client = new TOstraClientDataSet(owner.get());
  client->SetDataSetName("Sales");
  client->Provider()->DataSet = raw;
  client->Open();
  owner.reset();
  SUCCEED();
}

TEST(CommUtil, QueryCallsEngineFunctionsAndKeepsBase64Sql) {
  StartEngine();
  TOstraXmlDataSet ds;
  TMemoryStream s{std::string(kPacket)};
  ASSERT_TRUE(ds.TryLoadFromStream(s));
  TOstraxQueryBase q;
  q.AddDataSet(&ds, "People");
  q.SetEncodedSql(EncodeBase64("SELECT NameCase(name) AS n FROM People WHERE length(name) > 3 ORDER BY name", 0));
  EXPECT_EQ(q.GetEncodedSql(), q.EncodedSql);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.Fields(0)->AsString(), "Ann lee");  // the engine's NameCase: the first letter upper case

  TOstraxQueryUtil empty;
  empty.SetEncodedSql("");
  EXPECT_EQ(empty.SQL, "");
  EXPECT_EQ(empty.GetEncodedSql(), "");
}

// The designer's build: a packet in its Base64 text form (as custom
// data-structure files hold it), and the query and procedure that keep
// their SQL and procedure name in Base64.
TEST(CommUtil, EncodedPacketsQueriesAndProcedureNames) {
  TOstraXmlDataSet ds;
  EXPECT_TRUE(ds.LoadFromEncodedText(EncodeBase64(kPacket)));  // in lines of 76, as files hold it
  EXPECT_EQ(ds.RecordCount(), 2);
  AnsiString reason;
  EXPECT_FALSE(ds.LoadFromEncodedText(EncodeBase64(std::string(kPacket, 120)), &reason));
  EXPECT_FALSE(ds.Active());
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(ds.LoadFromEncodedText("not base64 at all"));
  EXPECT_FALSE(ds.LoadFromEncodedText(""));

  TOstraQueryUtil query;
  const AnsiString sql = "SELECT *\r\nFROM t WHERE a = :a";
  query.SetEncodedSql(EncodeBase64(sql));
  EXPECT_EQ(Trim(query.GetSqlText()), sql);
  EXPECT_EQ(query.Parameters().Count(), 1);
  EXPECT_EQ(DecodeBase64(query.GetEncodedSql()), query.GetSqlText());
  EXPECT_EQ(query.GetEncodedSql().find('\n'), AnsiString::npos);
  query.Parameters().Items(0).Value = Variant(5);
  TParameters copy = query.GetQueryParams();
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.Items(0).Value.AsInteger(), 5);
  query.SetEncodedSql("");
  EXPECT_EQ(Trim(query.GetSqlText()), "");
  EXPECT_EQ(query.EncodedSql, "");

  TOstraStoredProcUtil proc;
  EXPECT_EQ(proc.EncodedSql, "");
  proc.SetEncodedProcName(EncodeBase64("sales.orders_by", 0));
  EXPECT_EQ(proc.ProcedureName, "sales.orders_by");
}
