// XML data packets: packets written by an outside script load with their
// types, Nulls and Chinese text; our writer's exact bytes; master/detail over
// two packets; a provider by name; damaged packets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/data/TClientDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

// The two packets of tests/data/make_packets.py, written once per run.
class OutsidePackets : public ::testing::Test {
 protected:
  // Runs once before the fixture's first test, so the folder and the outcome are static and shared
  // by its tests.
  static void SetUpTestSuite() {
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array.
    char tmpl[] = "/tmp/vessa-packets-XXXXXX";
    folder_ = ::mkdtemp(tmpl);
    std::string cmd = "python3 " VESSA_TEST_DATA "/make_packets.py " + folder_;
    made_ = std::system(cmd.c_str()) == 0;
  }
  static void TearDownTestSuite() { std::system(("rm -rf " + folder_).c_str()); }
  void SetUp() override {
    // Reached when python3 is missing or the script fails. Skipping in SetUp keeps gtest from
    // running the test body, which would look for files that were not written.
    if (!made_) GTEST_SKIP() << "python3 could not write the packets";
  }
  static std::string folder_;
  static bool made_;
};
std::string OutsidePackets::folder_;
bool OutsidePackets::made_ = false;

TEST_F(OutsidePackets, LoadWithTypesNullsAndChineseText) {
  TClientDataSet ds;
  ds.LoadFromFile(folder_ + "/orders.xml");
  ASSERT_TRUE(ds.Active());
  ASSERT_EQ(ds.FieldCount(), 5);
  EXPECT_EQ(ds.FieldDefs()[0].DataType, ftInteger);
  EXPECT_EQ(ds.FieldDefs()[1].DataType, ftString);
  EXPECT_EQ(ds.FieldDefs()[1].Size, 20);
  EXPECT_EQ(ds.FieldDefs()[2].DataType, ftFloat);
  EXPECT_EQ(ds.FieldDefs()[3].DataType, ftDateTime);
  EXPECT_EQ(ds.FieldDefs()[4].DataType, ftDate);
  EXPECT_EQ(ds.RecordCount(), 3);

  ds.First();
  EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 1);
  EXPECT_EQ(ds.FieldByName("customer")->AsString(), "\xB1\xB1\xBE\xA9\xB9\xAB\xCB\xBE");  // 北京公司
  EXPECT_DOUBLE_EQ(ds.FieldByName("total")->AsFloat(), 12.5);
  EXPECT_EQ(DateTimeToStr(ds.FieldByName("placed")->AsDateTime()), "2004-05-11 10:20:30");
  EXPECT_EQ(DateToStr(ds.FieldByName("due")->AsDateTime()), "2004-06-01");
  ds.Next();
  // The second row pairs a customer whose escaped characters must come back decoded with Nulls of
  // the float, datetime and date kinds.
  EXPECT_EQ(ds.FieldByName("customer")->AsString(), "A & \"B\" <x>");
  EXPECT_TRUE(ds.FieldByName("total")->IsNull());
  EXPECT_TRUE(ds.FieldByName("placed")->IsNull());
  EXPECT_TRUE(ds.FieldByName("due")->IsNull());
  ds.Next();
  EXPECT_EQ(ds.FieldByName("customer")->AsString(), "");
  EXPECT_DOUBLE_EQ(ds.FieldByName("total")->AsFloat(), -0.25);
}

TEST_F(OutsidePackets, MasterDetailOverTwoPackets) {
  TComponent owner;
  auto* orders = new TClientDataSet(&owner);
  auto* lines = new TClientDataSet(&owner);
  orders->LoadFromFile(folder_ + "/orders.xml");
  lines->LoadFromFile(folder_ + "/lines.xml");
  TDataSource source(&owner);
  source.SetDataSet(orders);
  // order_id comes first because the master's id is matched against the leading index field; qty
  // is listed again as the descending one, so it orders the lines within an order.
  lines->IndexDefs() = {{"byOrder", "order_id;qty", "qty", 0}};
  lines->SetIndexName("byOrder");
  lines->SetMasterFields("id");
  lines->SetMasterSource(&source);
  auto products = [&] {
    std::string out;
    for (lines->First(); !lines->Eof(); lines->Next()) out += lines->FieldByName("product")->AsString() + ",";
    return out;
  };
  orders->First();
  EXPECT_EQ(products(), "\xC4\xAB,\xB1\xCA,");  // 墨 (7) before 笔 (3): qty descending
  orders->Next();
  EXPECT_EQ(products(), "\xD6\xBD,");  // 纸
  orders->Next();
  EXPECT_EQ(products(), "it's,");
}

TEST_F(OutsidePackets, OurWriterReadsBackTheSameRows) {
  TClientDataSet a, b;
  a.LoadFromFile(folder_ + "/orders.xml");
  TMemoryStream s;
  a.SaveToStream(s);
  s.SetPosition(0);
  b.LoadFromStream(s);
  // The loop below stops on the end of a alone, so the row count of b is settled first.
  ASSERT_EQ(b.RecordCount(), 3);
  for (a.First(), b.First(); !a.Eof(); a.Next(), b.Next())
    for (int i = 0; i < a.FieldCount(); ++i)
      EXPECT_EQ(a.Fields(i)->AsString(), b.Fields(i)->AsString()) << a.Fields(i)->FieldName();
}

TEST(DataPacket, WriterBytes) {
  TClientDataSet ds;
  ds.FieldDefs() = {{"ID", ftInteger}, {"Name", ftString, 3}, {"Amount", ftFloat}, {"At", ftDateTime}};
  ds.CreateDataSet();
  ds.AppendRecord({Variant(7), Variant("a<'b'>&\""), Variant(1.5), Variant::FromDateTime(EncodeDate(2004, 5, 11) + EncodeTime(10, 20, 30, 0))});
  // Null and empty text are written alike, as an empty attribute, so the packet itself does not
  // tell them apart.
  ds.AppendRecord({Variant::Null(), Variant(""), Variant::Null(), Variant::Null()});
  TMemoryStream s;
  ds.SaveToStream(s);
  // Compared byte for byte, so the lower-case names, the double spaces, the empty displayname and
  // the line break after each row are part of the expected format.
  EXPECT_EQ(s.Bytes(),
            "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
            "<METADATA><FIELDS>"
            "<FIELD attrname=\"id\" fieldtype=\"i4\"  displayname=\"\"/>"
            "<FIELD attrname=\"name\" fieldtype=\"string\"  width=\"33\"  displayname=\"\"/>"
            "<FIELD attrname=\"amount\" fieldtype=\"r8\"  displayname=\"\"/>"
            "<FIELD attrname=\"at\" fieldtype=\"datetime\"  displayname=\"\"/>"
            "</FIELDS><PARAMS/></METADATA><ROWDATA>"
            "<ROW id=\"7\" name=\"a&lt;&apos;b&apos;&gt;&amp;&quot;\" amount=\"1.5\" at=\"2004-05-11T10:20:30\"></ROW>\r\n"
            "<ROW id=\"\" name=\"\" amount=\"\" at=\"\"></ROW>\r\n"
            "</ROWDATA></DATAPACKET>");
}

TEST(DataPacket, ProviderByName) {
  TComponent owner;
  auto* raw = new TClientDataSet(&owner);
  raw->FieldDefs() = {{"n", ftInteger}};
  raw->CreateDataSet();
  raw->AppendRecord({Variant(1)});
  raw->AppendRecord({Variant(2)});
  auto* provider = new TDataSetProvider(&owner);
  provider->SetName("OstraHidden__Provider_Sales");
  provider->DataSet = raw;
  auto* client = new TClientDataSet(&owner);
  // The same name in lower case: the lookup has to ignore case. Opening then brings over the two
  // rows of raw.
  client->ProviderName = "ostrahidden__provider_sales";
  client->Open();
  EXPECT_EQ(client->RecordCount(), 2);
  TClientDataSet lonely;
  lonely.ProviderName = "Nobody";
  EXPECT_THROW(lonely.Open(), EDatabaseError);
  EXPECT_FALSE(lonely.Active());
}

TEST(DataPacket, DamagedPacketsRaiseAndLeaveTheDataSetAsItWas) {
  // Baseline of the same shape as the damaged texts; it has to read, so that the refusals below
  // can be put down to the damage.
  const std::string good =
      "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"n\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW n=\"1\"/></ROWDATA></DATAPACKET>";
  ASSERT_EQ(ReadDataPacket(good).Rows.size(), 1u);
  const char* damaged[] = {
      "",
      "not xml at all",
      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/>",  // truncated
      "<DATAPACKET><METADATA><FIELDS></FIELDS></METADATA><ROWDATA></ROWDATA></DATAPACKET>",     // no fields
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"blob\"/></FIELDS></METADATA></DATAPACKET>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/></FIELDS></METADATA>"
      "<ROWDATA><ROW n=\"x\"/></ROWDATA></DATAPACKET>",  // no number
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/></FIELDS></METADATA>"
      "<ROWDATA><ROW m=\"1\"/></ROWDATA></DATAPACKET>",  // unknown field
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"string\" width=\"-4\"/></FIELDS></METADATA></DATAPACKET>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
      "</FIELDS></METADATA></DATAPACKET>",  // a name twice
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n&bogus;\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/></FIELDS></METADATA>"
      "<ROWDATA><ROW n=\"1></ROWDATA></DATAPACKET>",  // unterminated value
  };
  for (const char* bad : damaged) {
    TClientDataSet ds;
    ds.FieldDefs() = {{"keep", ftInteger}};
    ds.CreateDataSet();
    ds.AppendRecord({Variant(5)});
    // The braces matter: with parentheses this would declare a function named s taking a
    // std::string.
    TMemoryStream s{std::string(bad)};
    // The load must fail before it touches the old definitions and rows; a load that emptied the
    // data set first would fail the checks that follow.
    EXPECT_THROW(ds.LoadFromStream(s), EDatabaseError) << bad;
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.FieldByName("keep")->AsInteger(), 5);
  }
}

TEST(DataPacket, CharacterReferencesAndUtf8Packets) {
  // Three spellings in one value: raw UTF-8 bytes, a hexadecimal reference (6587) and a decimal
  // one (65). They must end up in the same encoding. The capitalised WIDTH has to be read as well.
  TDataPacket p = ReadDataPacket(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET><METADATA><FIELDS>"
      "<FIELD attrname=\"t\" fieldtype=\"string\" WIDTH=\"8\"/></FIELDS></METADATA><ROWDATA>"
      "<ROW t=\"\xE4\xB8\xAD&#x6587;&#65;\"/></ROWDATA></DATAPACKET>");
  ASSERT_EQ(p.Rows.size(), 1u);
  // The literal is split before A because a hex escape takes in as many hex digits as follow, and
  // A is one.
  EXPECT_EQ(p.Rows[0][0].AsString(), "\xD6\xD0\xCE\xC4" "A");  // 中文A in CP936
  EXPECT_EQ(p.Fields[0].Size, 8);
}

}  // namespace
}  // namespace vr

namespace vr {
namespace {

// Puts the process's packet budget back when a test ends.
struct TBudgetScope {
  // Member initialisers run before the constructor body, so this records the old budget before the
  // new one is set.
  int64_t kept = DataPacketBudget();
  explicit TBudgetScope(int64_t bytes) { SetDataPacketBudget(bytes); }
  // Runs as well when a failed ASSERT returns early, so a small budget does not leak into later
  // tests.
  ~TBudgetScope() { SetDataPacketBudget(kept); }
};

std::string PacketOf(const std::string& fields, const std::string& rows) {
  return "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
         "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// A packet that reads gives "(read)", which contains none of the searched fragments, so a missing
// refusal fails the test. Exceptions of unrelated types pass through.
std::string MessageOf(const std::string& packet) {
  try {
    ReadDataPacket(packet);
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "(read)";
}

TEST(DataPacketBudget, TheDefaultIsAQuarterGigabyte) {
  EXPECT_EQ(kDefaultDataPacketBudget, int64_t{256} << 20);
  // The budget in force is checked only when the environment does not set it; the constant is
  // checked either way.
  if (!std::getenv(kDataPacketBudgetVariable)) {
    TBudgetScope keep(DataPacketBudget());
    EXPECT_GE(DataPacketBudget(), 1);
  }
}

// The text beyond the budget is refused before it is read; so are rows that
// a small text expands into (many fields, few bytes per row); a packet
// within the budget reads whole.
TEST(DataPacketBudget, TextAndRowsAreHeldToIt) {
  // 65,536 bytes. The scope lasts to the end of the test, so the final load runs under it too.
  TBudgetScope budget(64 << 10);
  std::string fields;
  for (int i = 0; i < 200; ++i) fields += "<FIELD attrname=\"f" + std::to_string(i) + "\" fieldtype=\"i4\"/>";
  // 200 fields by 100 empty rows make 20,000 values from roughly 8 KB of text; a budget of 65,536
  // bytes leaves about 3 bytes per value.
  std::string rows;
  for (int i = 0; i < 100; ++i) rows += "<ROW/>";
  const std::string expanding = PacketOf(fields, rows);
  // Well under the budget as text, so the refusal has to come from the rows.
  ASSERT_LT(expanding.size(), 16u << 10);
  // 65,536 bytes is 0.0625 MB, shown with one decimal as 0.1.
  EXPECT_NE(MessageOf(expanding).find("more than the 0.1 MB"), std::string::npos) << MessageOf(expanding);
  EXPECT_NE(MessageOf(expanding).find(kDataPacketBudgetVariable), std::string::npos);

  // One value of 70 << 10, or 71,680, characters puts the text itself over 65,536 bytes.
  const std::string big = PacketOf("<FIELD attrname=\"s\" fieldtype=\"string\" width=\"10\"/>",
                                   "<ROW s=\"" + std::string(70 << 10, 'x') + "\"/>");
  EXPECT_NE(MessageOf(big).find("more than the"), std::string::npos) << MessageOf(big);

  // The same 200 fields with a single row stay within the budget, so the field count alone is not
  // what is refused.
  const std::string fits = PacketOf(fields, "<ROW f0=\"1\" f199=\"2\"/>");
  const TDataPacket p = ReadDataPacket(fits);
  ASSERT_EQ(p.Rows.size(), 1u);
  EXPECT_EQ(p.Rows[0][199].AsInteger(), 2);

  // The data set that fails keeps what it had.
  TClientDataSet ds;
  ds.FieldDefs() = {{"keep", ftInteger}};
  ds.CreateDataSet();
  ds.AppendRecord({Variant(5)});
  TMemoryStream s{expanding};
  EXPECT_THROW(ds.LoadFromStream(s), EDatabaseError);
  EXPECT_EQ(ds.FieldByName("keep")->AsInteger(), 5);
}

// A value its field cannot hold names the row (from 1), the field and its
// type; a long value is cut without splitting a character.
TEST(DataPacketBudget, ABadValueNamesItsFieldAndRow) {
  const std::string fields = "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"on\" fieldtype=\"date\"/>"
                             "<FIELD attrname=\"ok\" fieldtype=\"boolean\"/>";
  // The expected text is searched for as a fragment, so the wording around it may vary. Rows
  // without attributes still count: a bad value after one empty row is reported in row 2.
  struct Case {
    // The last case puts 59 nines before a two-byte character: a cut at 60 bytes would keep half
    // of it, so the text is expected to end after the nines.
    std::string rows, expected;
  } cases[] = {
      {"<ROW id=\"1\"/><ROW id=\"2\"/><ROW id=\"abc\"/>", "row 3, field id: \"abc\" is no value of the type i4"},
      {"<ROW id=\"1.5\"/>", "row 1, field id: \"1.5\""},
      {"<ROW/><ROW id=\"1.3e95\"/>", "row 2, field id: \"1.3e95\" is no value of the type i4"},  // beyond 64 bits
      {"<ROW on=\"2004-13-45\"/>", "row 1, field on: \"2004-13-45\" is no value of the type date"},
      {"<ROW/><ROW ok=\"maybe\"/>", "row 2, field ok: \"maybe\" is no value of the type boolean"},
      {"<ROW id=\"" + std::string(59, '9') + "\xD6\xD0" + std::string(50, '9') + "\"/>",
       "\"" + std::string(59, '9') + "...\""},
  };
  for (const Case& c : cases)
    EXPECT_NE(MessageOf(PacketOf(fields, c.rows)).find(c.expected), std::string::npos)
        << MessageOf(PacketOf(fields, c.rows));
}

}  // namespace
}  // namespace vr
